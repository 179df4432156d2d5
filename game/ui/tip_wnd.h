#pragma once
// The tip: a transient one-line notice that slides in, stays a second and goes away; while no
// other window is on screen it stays, so a tip never leaves the player before a blank screen.
// Shown with UIManager::ShowWnd(TipWnd, true, {text}).
#include <string>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/ui/wnd_base.h"

namespace GameData::Scripts::UIWnd {

class TipWnd : public NoltFramework::UIFram::WndBase {
  NOLT_COMPONENT("TipWnd")

 public:
  /// Seconds a tip stays fully shown after its slide-in.
  static constexpr float kShowSeconds = 1.0f;

  /// Takes the background (on this object) and the text, and makes both transparent.
  void InitWnd(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Shows the text form of the first parameter ("" without one).
  /// A tip only shows: keys go to the window under it.
  bool TakesKeys() const override { return false; }
  void OnShow(const NoltFramework::UIFram::ParaList& paraList) override;

  /// Slides the notice in from 70 units below and fades it in; a tip asked for while another is
  /// showing replaces it and gets its own full time.
  void ShowTip(const std::string& text);

  /// Shows text in the tip window; when the tip's template does not load (broken content), in a
  /// plain tip of the same layout built in code under the window root. False when neither can
  /// show (no window root).
  static bool ShowNotice(const std::string& text);

 private:
  /// Waits the showing time (longer while no other window is shown), then slides and fades the
  /// notice out and hides the window.
  engine::Routine Dealy();
  /// Stops the previous tip's tweens and its waiting routine.
  void StopRunningTip();
  /// Whether no window but this one is on screen.
  bool AloneOnScreen() const;
  /// Widens the notice, then gives it more lines, as far as text needs (never below its template's size).
  void FitToText(const std::string& text);

  engine::Ref<engine::Image> bgImg;
  engine::Ref<engine::Text> txtTip;
  engine::RoutineId dealyId_ = 0;
  /// The notice's size as its template lays it out.
  engine::Vec2 designed_{};
};

}  // namespace GameData::Scripts::UIWnd
