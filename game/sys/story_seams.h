#pragma once
// Where the story runtime meets the systems built after it: the scene-script system (ScriptSys),
// the save slots (SaveAndLoadSys) and the settings window (SetWnd). Each seam is one small
// interface; the later system implements it and installs itself. Until then the default writes
// one info line with what it was asked and does nothing else.
#include <cstdint>
#include <string>

namespace engine {
class SceneObject;
}

namespace GameData::Scripts::Sys {

/// ScriptSys's side of the story: its script methods, found by exact name ("Script" runs a scene
/// script, "Script_" + chapter id + "_" + name a chapter set piece), and the scene nodes it stages.
class ScriptSysSeam {
 public:
  /// Name of the tap-target object the scene scripts put down.
  static constexpr const char* POINT_TARGET = "PointTarget";

  virtual ~ScriptSysSeam() = default;

  /// Runs the script method named methodName with scriptText; false when there is none of that
  /// name. The default logs the call and answers true, so items with scripts step normally.
  virtual bool CallScriptMethod(const std::string& methodName, const std::string& scriptText);
  /// Hands over the story window's scene node and recycle node (ScriptSys.sceneTrs,
  /// ScriptSys.uiRecyclePoolTrs). The default logs the call.
  virtual void SetSceneNodes(engine::SceneObject* sceneTrs, engine::SceneObject* recyclePoolTrs);

  /// The installed implementation, or the default.
  static ScriptSysSeam& Get();
  /// Installs impl (not owned; it must uninstall itself before it goes); null restores the default.
  static void Install(ScriptSysSeam* impl);
};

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
