#pragma once
// Where the story runtime meets the systems built after it: the save slots (SaveAndLoadSys) and
// the settings window (SetWnd). Each seam is one small interface; the later system implements it
// and installs itself. Until then the default writes one info line with what it was asked and
// does nothing else.
#include <cstdint>
#include <string>

namespace GameData::Scripts::Sys {

/// SaveAndLoadSys's side of the story: the autosave on every dialogue tap, and loopUi, the path of
/// the interface sound that plays in a loop (kept here until that system holds it).
class SaveAndLoadSysSeam {
 public:
  virtual ~SaveAndLoadSysSeam() = default;

  /// SaveAndLoadSys.Save(slot): saves the live state into the slot; returns the saved scene name.
  /// The default logs the call and returns "".
  virtual std::string Save(int32_t slot);
  /// SaveAndLoadSys.loopUi ("" for none).
  virtual const std::string& LoopUi() const { return loopUi_; }
  virtual void SetLoopUi(std::string path) { loopUi_ = std::move(path); }

  /// The installed implementation, or the default.
  static SaveAndLoadSysSeam& Get();
  /// Installs impl (not owned; it must uninstall itself before it goes); null restores the default.
  static void Install(SaveAndLoadSysSeam* impl);
  /// Test-only: clears the default's loopUi, as at process start.
  static void ResetForTests();

 private:
  std::string loopUi_;
};

/// SetWnd's side of the story: the settings window opened from the story window's settings label.
class SetWndSeam {
 public:
  virtual ~SetWndSeam() = default;

  /// UIManager.ShowWnd(SetWnd, bTop = true): the settings window over the story. The default logs
  /// the call.
  virtual void ShowSetWnd();

  /// The installed implementation, or the default.
  static SetWndSeam& Get();
  /// Installs impl (not owned; it must uninstall itself before it goes); null restores the default.
  static void Install(SetWndSeam* impl);
};

}  // namespace GameData::Scripts::Sys
