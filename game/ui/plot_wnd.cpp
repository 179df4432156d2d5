// The story window's stepping: arriving at plot ids, gates, sounds, set-events, scripts, the
// developer keys, hidden events and the redisplay after a load.
#include "game/ui/plot_wnd.h"

#include <string>
#include <utility>

#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/model/text_util.h"
#include "game/service/audio_svc.h"
#include "game/sys/game_shell.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/save_and_load_sys.h"
#include "game/sys/script_sys.h"
#include "game/ui/plot_gate.h"

namespace GameData::Scripts::UIWnd {
namespace {

using Model::AudioType;
using Model::EventType;
using Model::PlayerData;
using Model::PlotItem;
using Model::PlotType;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;
using NoltFramework::Util::TextUtil;
using Sys::PlotSys;

/// Counts one nested LoadPlot for as long as it runs.
class StepDepth {
 public:
  explicit StepDepth(int& depth) : depth_(depth) { ++depth_; }
  ~StepDepth() { --depth_; }
  StepDepth(const StepDepth&) = delete;
  StepDepth& operator=(const StepDepth&) = delete;

 private:
  int& depth_;
};

}  // namespace

void PlotWnd::LoadPlot(const std::optional<std::string>& lastDialoguePlotId) {
  PlotSys* plot = PlotSys::Instance();
  if (!plot) {
    NoltLog::LogError("PlotWnd: the scene has no PlotSys; there is no story to step through");
    return;
  }
  const std::string id = plot->currentPlotId;
  if (id == "end") {
    NoltLog::LogWarn("游戏结束");
    UIManager::Instance()->ShowWndAndCloseOtherWnd(UIWndType::StartMenuWnd, true);
    return;
  }
  if (id.starts_with("next-")) {
    NoltLog::Log("此章节结束，加载下一章节");
    if (!nextChapterCallback_) {
      nextChapterCallback_ = [] {
        if (PlotSys* current = PlotSys::Instance()) current->LoadNextChapter();
      };
    }
    if (GameShell* root = GameShell::Current()) {
      root->DurationHideWnd(nextChapterCallback_, 2);
    } else {
      nextChapterCallback_();
    }
    return;
  }
  const PlotItem* found = plot->FindPlot(id);
  if (!found) {
    Abandon("PlotWnd: the plot id \"" + id + "\" names no item of " + plot->currentChapterId +
            "; back to the start menu");
    return;
  }
  if (stepDepth_ >= kMaxStepDepth) {
    Abandon("PlotWnd: " + std::to_string(kMaxStepDepth) + " steps nested at " + id +
            " (the plot ids run in a circle); back to the start menu");
    return;
  }
  StepDepth depth(stepDepth_);
  // A copy: nested steps may rebuild the chapter's index.
  const PlotItem item = *found;

  if (item.Show != 0) {
    if (GameShell* root = GameShell::Current()) root->DurationShowWnd(item.Show);
  }
  if (!MatchGetEvents(item)) return;
  plot->NotifyPlotShown(item.PlotId);
  Sounds(item);
  if (item.SetEvents && item.SetEvents->Type != EventType::SpecialHide) ApplySetEvents(*item.SetEvents);
  if (!item.Script.empty()) ScriptMethod("Script", TextUtil::Trim(item.Script));
  if (!item.ScriptId.empty()) ScriptMethod("Script_" + plot->currentChapterId + "_" + item.ScriptId, "");

  switch (item.PlotType) {
    case PlotType::Dialog:
      LoadDialog(item, false);
      break;
    case PlotType::Scene:
      LoadScene(item);
      break;
    case PlotType::Narrator:
      LoadNarrator(item);
      break;
    case PlotType::Option:
      if (lastDialoguePlotId) {
        if (const PlotItem* dialogue = plot->FindPlot(*lastDialoguePlotId)) LoadDialog(PlotItem(*dialogue), false);
      }
      LoadOption(item);
      break;
    case PlotType::Book:
      break;
  }
}

bool PlotWnd::MatchGetEvents(const PlotItem& item) {
  std::optional<std::string> elsewhere = WalkGate(item, StepGateRule);
  if (!elsewhere) return true;
  GoTo(*elsewhere);
  return false;
}

void PlotWnd::Sounds(const PlotItem& item) {
  Service::AudioSvc* audio = audioSvc.Get();
  if (!audio) {
    if (!item.AudioPath.empty()) NoltLog::LogError("PlotWnd: no AudioSvc; " + item.AudioPath + " is not played");
    return;
  }
  Sys::SaveAndLoadSys* saves = Sys::SaveAndLoadSys::Instance();
  if (!saves || saves->loopUi.empty()) audio->StopUIAudio();
  if (item.AudioType == AudioType::StopLoopUi) {
    if (saves) saves->loopUi.clear();
    audio->StopUIAudio();
  }
  if (item.AudioPath.empty()) return;
  switch (item.AudioType) {
    case AudioType::Ui:
      audio->PlayUIAudio(item.AudioPath, false);
      break;
    case AudioType::LoopUi:
      if (saves) saves->loopUi = item.AudioPath;
      audio->PlayUIAudio(item.AudioPath, true);
      break;
    case AudioType::Bgm:
      audio->PlayBgmMusic(item.AudioPath, true);
      break;
    case AudioType::StopLoopUi:
      break;
  }
}

void PlotWnd::ScriptMethod(const std::string& methodName, const std::string& script) {
  Sys::ScriptSys* scripts = Sys::ScriptSys::Instance();
  Sys::ScriptSys::Method method = scripts ? scripts->GetMethod(methodName) : nullptr;
  if (!method) {
    NoltLog::LogError("加载场景动画和事件错误：调用 " + methodName + "为空...");
    return;
  }
  method(script);
}

void PlotWnd::SkipPlot() {
  PlotSys* plot = PlotSys::Instance();
  if (!plot) return;
  for (int walked = 0; walked < kMaxStepDepth; ++walked) {
    const PlotItem* item = plot->CurrentPlot();
    if (!item || item->PlotType == PlotType::Option) {
      NoltLog::LogWarn("PlotWnd: the skip has nothing to walk from " + plot->currentPlotId);
      return;
    }
    std::optional<std::string> next = SkipStep(PlotItem(*item));
    if (!next) return;
    plot->currentPlotId = *next;
  }
  Abandon("PlotWnd: the skip walked " + std::to_string(kMaxStepDepth) +
          " items without reaching a scene, an option or the end; back to the start menu");
}

std::optional<std::string> PlotWnd::SkipStep(const PlotItem& item) {
  // The end of the walk: the current item is shown, with its gate and effects. A next id that
  // names no item ("end", "next-…") ends it too.
  const PlotItem* next = PlotSys::Instance()->FindPlot(item.NextPlotId);
  if (!next || next->PlotType == PlotType::Scene || next->PlotType == PlotType::Option) {
    LoadPlot();
    return std::nullopt;
  }
  if (!item.GetEvents) return item.NextPlotId;
  // When no event decides, the skip stops here showing nothing new; the next tap goes on from here.
  return WalkGate(item, SkipGateRule);
}

void PlotWnd::OnUpdate() {
  WndBase::OnUpdate();
  engine::Runtime& runtime = engine::Runtime::Get();
  const engine::Input& input = runtime.GetInput();
  // The skip passes items without their set-events and sounds, and the next autosave keeps what
  // it left: it is a developer's aid, and a player's stray right click does nothing.
  if (input.GetPointerDown(engine::PointerButton::Secondary) && GameShell::EditorTestOn()) {
    NoltLog::LogWarn("跳过剧情...");
    SkipPlot();
  }
  if (input.GetKey("c")) {
    const PlotSys* plot = PlotSys::Instance();
    const PlotItem* item = plot ? plot->CurrentPlot() : nullptr;
    if (item) runtime.GetPlatform().SetClipboardText(item->ToString());
  }
}

// A load over a running story starts from empty boxes: a narration left on screen would cover
// the restored item. A saved narration is shown again (the settings window can save during one).
void PlotWnd::LoadPlotByLoadGame(const PlotItem& item, const std::optional<std::string>& lastDialoguePlot) {
  SetActive(btnNarrator.Get(), false);
  switch (item.PlotType) {
    case PlotType::Option:
      LoadPlot(lastDialoguePlot);
      break;
    case PlotType::Dialog:
      if (engine::SceneObject* group = option.Get(); group && group->ActiveSelf()) group->SetActive(false);
      // The load deleted every timer, the one that would give a set piece's blocked box its taps
      // back included: a dialogue shown again takes taps (unless its own set piece blocks them).
      ChangeDialogueActive(true);
      LoadPlot();
      break;
    case PlotType::Narrator:
      SetActive(btnDialogue.Get(), false);
      LoadPlot();
      break;
    case PlotType::Scene:
    case PlotType::Book:
      break;
  }
}

void PlotWnd::TriggerHideEvent() {
  PlotSys* plot = PlotSys::Instance();
  const PlotItem* found = plot ? plot->CurrentPlot() : nullptr;
  if (!found) {
    NoltLog::LogWarn("PlotWnd: a hidden-event target was pressed while no plot item is shown");
    return;
  }
  const PlotItem item = *found;
  switch (item.PlotType) {
    case PlotType::Dialog:
      if (item.SetEvents && item.SetEvents->Type == EventType::SpecialHide) {
        ApplySetEvents(*item.SetEvents);
        GoTo(item.NextPlotId);
        NoltLog::LogWarn("触发隐藏事件...");
      }
      break;
    case PlotType::Option:
      if (item.Option && !item.Option->SelectList.empty() &&
          item.Option->SelectList.back().Type == EventType::SpecialHide) {
        NoltLog::LogWarn("触发隐藏事件...");
        OnClickBtnSelect(kHiddenChoice);
      }
      break;
    case PlotType::Book:
    case PlotType::Scene:
    case PlotType::Narrator:
      NoltLog::Log("该 Plot 没有隐藏事件...");
      break;
  }
}

void PlotWnd::ApplySetEvents(const Model::SetEvents& setEvents) {
  PlayerData* player = PlayerData::Instance();
  for (const Model::SetEvent& event : setEvents.SetEventList) {
    if (event.EventType == EventType::Property) {
      player->AddProperty(event.Id, event.Value);
    } else {
      player->SetSwitchEvent(event.Id, event.Value);
    }
  }
}

void PlotWnd::GoTo(const std::string& nextPlotId) {
  if (PlotSys* plot = PlotSys::Instance()) plot->currentPlotId = nextPlotId;
  LoadPlot();
}

void PlotWnd::Abandon(const std::string& reason) {
  NoltLog::LogError(reason);
  PlotSys::ReturnToStartMenu();
}

}  // namespace GameData::Scripts::UIWnd
