/*
 * Connects the title screen's buttons and keys to the game's systems. A new game takes two steps:
 * BtnStartClick fades the screen out through GameShell, and StartNewGame hands over to the plot
 * system when the fade ends. If either system is missing, the code logs it and falls back, so the
 * player is not left behind the mask. Showing the screen also tells the player when the story
 * stopped without a named ending.
 */
#include "game/ui/start_menu_wnd.h"

#include <string>

#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"
#include "game/service/audio_svc.h"
#include "game/service/game_shell.h"
#include "game/sys/plot_sys.h"
#include "game/sys/write_plot_data_xml_sys.h"

namespace GameData::Scripts::UIWnd {

using NoltFramework::UIFram::ParaList;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;

void StartMenuWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  testBtns = GetGo("TestBtns");
  OnClick(GetBtn("btnStart"), [this](const std::any&) { BtnStartClick(); });
  OnClick(GetBtn("btnLoad"), [this](const std::any&) { BtnLoadClick(); });
  using Tools = Sys::WritePlotDataXmlSys;
  // These handlers capture nothing, since RunAuthoringTool is static and finds its target at click
  // time.
  OnClick(GetBtn("TestBtns/btn1"), [](const std::any&) {
    RunAuthoringTool("ExportCurrentEventDic", [](Tools& tools) { tools.ExportCurrentEventDic(); });
  });
  OnClick(GetBtn("TestBtns/btn2"), [](const std::any&) {
    RunAuthoringTool("CleartCurrentEventDic", [](Tools& tools) { tools.CleartCurrentEventDic(); });
  });
  OnClick(GetBtn("TestBtns/btn3"), [](const std::any&) {
    RunAuthoringTool("ExportPlotData", [](Tools& tools) { tools.ExportPlotData(); });
  });
  OnClick(GetBtn("TestBtns/btn4"), [](const std::any&) {
    RunAuthoringTool("ExportAllEventDic", [](Tools& tools) { tools.ExportAllEventDic(); });
  });
  OnClick(GetBtn("TestBtns/btn5"), [](const std::any&) {
    RunAuthoringTool("ImportAllEventDic", [](Tools& tools) { tools.ImportAllEventDic(); });
  });
}

void StartMenuWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  if (Service::AudioSvc* audio = audioSvc.Get()) {
    audio->PlayBgmMusic("StartMenuBgm.mp3", true);
  } else {
    NoltLog::LogError("StartMenuWnd: no AudioSvc; the menu music does not play");
  }
  if (engine::SceneObject* group = testBtns.Get()) group->SetActive(GameShell::EditorTestOn());
  // A story that reached "end" with no ending named stops short: the tip says more is to come.
  const Sys::PlotSys* plot = Sys::PlotSys::Instance();
  // Without a plot system an empty dictionary stands in; binding the result to a const reference
  // keeps that temporary alive for the check below.
  const auto& switches = plot ? plot->State().switches : Model::OrderedDic<std::string>();
  if (plot && plot->CurrentPlotId() == "end" && !switches.Find(Model::Story::kEndingSwitch)) {
    UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {Model::UiText("tip.unfinished")});
  }
}

bool StartMenuWnd::OnKey(const std::string& key) {
  // Once a button has the focus, the key is left to the base window, so Return on the load button
  // does not start a new game.
  if ((key == "return" || key == "space") && !Focused()) {
    BtnStartClick();
    return true;
  }
  return WndBase::OnKey(key);
}

void StartMenuWnd::BtnStartClick() {
  GameShell* root = GameShell::Current();
  if (!root) {
    NoltLog::LogError("StartMenuWnd: no GameRoot to fade with; the new game starts at once");
    StartNewGame();
    return;
  }
  // The menu may be destroyed during the two seconds of fading, so self is tested before this is
  // used.
  root->DurationHideWnd([this, self = engine::Ref<StartMenuWnd>(this)] {
    if (self) StartNewGame();
  }, 2);
}

void StartMenuWnd::BtnLoadClick() { UIManager::Instance()->ShowWnd(UIWndType::SetWnd, true); }

void StartMenuWnd::StartNewGame() {
  if (Sys::PlotSys* plot = Sys::PlotSys::Instance()) {
    plot->StartGame();
  } else {
    NoltLog::LogError("StartMenuWnd: the scene has no PlotSys; a new game cannot start");
    // By now the fade may have covered the screen, and with no story to uncover it, the view is
    // brought back over half a second.
    if (GameShell* root = GameShell::Current()) root->DurationShowWnd(0.5f);
  }
}

// The operation name serves only the error line; the tool callback decides what is run.
void StartMenuWnd::RunAuthoringTool(const char* operation, const std::function<void(Sys::WritePlotDataXmlSys&)>& tool) {
  if (Sys::WritePlotDataXmlSys* tools = Sys::WritePlotDataXmlSys::Instance()) {
    tool(*tools);
  } else {
    NoltLog::LogError(std::string("StartMenuWnd: the scene has no WritePlotDataXmlSys; ") + operation + " was not run");
  }
}

}  // namespace GameData::Scripts::UIWnd
