#pragma once
// Broken content the run has met: an asset index or bundle that does not open, a plot table or
// character table that does not read, a window's or a scripted object's template that does not
// load (the boot checks every template the game and the story's scene scripts make, so a set
// piece never waits for an object that cannot come). Each fault is logged
// as an error and told to the player in the tip, and the front ends exit non-zero when the run
// met any (headless and screenshot runs included), naming the first.
//
// One tip per fault, the first of a frame: later faults of the same frame follow from it (no
// asset index, so no plot table and no start menu) and are only logged. Faults met before the
// window manager is up are shown when the boot calls ShowPending. The tip is shown by the teller
// the composition root installs (the tip window, which puts a plain tip built in code in place of
// a template that does not load, so the player still learns what failed).
// The faults belong to the runtime (a Singleton): each run, or test, starts with none. Main
// thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/ui_manager.h"
#include "framework/util/singleton.h"

namespace GameData::Scripts::Service {

class ContentFaults : public NoltFramework::Util::Singleton<ContentFaults> {
 public:
  /// Logs tip as an error, remembers it and shows it in the tip (see above).
  static void Report(const std::string& tip);
  /// Report of a window whose template does not load: "打开窗口失败：" + its template path.
  static void ReportWindow(NoltFramework::UIFram::UIWndType type);
  /// Shows the fault that waits for the window manager, once it is up.
  static void ShowPending();
  /// What shows a fault's tip to the player (installed by the root at boot).
  using Teller = std::function<void(const std::string& tip)>;
  static void SetTeller(Teller teller) { Instance()->teller_ = std::move(teller); }
  /// Loads the template at path once and gives it back to the cache: nothing when it loads, else
  /// what is wrong with it for a tip ("（找不到）" when the game's assets lack it, else
  /// "（内容无法读取）").
  static std::optional<std::string> TemplateProblem(const std::string& path);

  /// What is wrong with a content file, for a tip: "（找不到）" when there is no file at path,
  /// else "（内容无法读取）".
  static std::string FileProblem(const std::string& path);
  /// The same for a table ConfigerManager could not load, from the reason it gave.
  static std::string TableProblem(const std::string& loadError);

  /// Every fault reported so far in this run, each once, in report order.
  static const std::vector<std::string>& All() { return Instance()->faults_; }

 private:
  /// Shows the pending tip when the window manager is up; clears it once shown.
  void TryShow();

  std::vector<std::string> faults_;
  Teller teller_;
  std::string pending_;
  std::string shownText_;
  int64_t shownFrame_ = -1;
};

}  // namespace GameData::Scripts::Service
