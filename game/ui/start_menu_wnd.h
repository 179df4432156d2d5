#pragma once
// The title screen: plays the menu music, starts a new game behind a fade, opens the save-slot
// window and, in developer mode, offers the five authoring tools.
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "framework/ui/wnd_base.h"

namespace GameData::Scripts::Sys {
class WritePlotDataXmlSys;
}

namespace GameData::Scripts::UIWnd {

class StartMenuWnd : public NoltFramework::UIFram::WndBase {
  NOLT_COMPONENT("StartMenuWnd")

 public:
  /// Finds the buttons and binds their clicks.
  void InitWnd(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Asks for the menu music and shows the developer buttons exactly in developer mode.
  void OnShow(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Up and Down move the focus over the buttons and Return presses the one focused; Return or
  /// Space with nothing focused starts the game, as 开始游戏 does.
  bool OnKey(const std::string& key) override;

 private:
  /// Fades to the mask over 2 seconds, then starts a new game.
  void BtnStartClick();
  /// Opens the settings and save-slot window on top.
  void BtnLoadClick();
  /// The new game, entered once the start fade has completed.
  void StartNewGame();
  /// Runs one of the developer tools (buttons 1–5) on the WritePlotDataXmlSys singleton; an
  /// error line naming the operation when the scene has none.
  static void RunAuthoringTool(const char* operation, const std::function<void(Sys::WritePlotDataXmlSys&)>& tool);

  /// The group of the developer buttons.
  engine::Ref<engine::SceneObject> testBtns;
};

}  // namespace GameData::Scripts::UIWnd
