// The story window's display and input: its controls, dialogue lines with portraits, narration,
// scenes, choices, the scene objects it releases, and the player's taps.
#include <any>
#include <array>
#include <string>
#include <utility>

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/object_manager.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/config/img_const.h"
#include "game/model/text_util.h"
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/sys/game_shell.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/save_and_load_sys.h"
#include "game/sys/script_sys.h"
#include "game/ui/plot_gate.h"
#include "game/ui/plot_wnd.h"

namespace GameData::Scripts::UIWnd {
namespace {

using Model::EventType;
using Model::PlotItem;
using Model::PlotType;
using NoltFramework::UIFram::ParaList;
using NoltFramework::Util::NoltLog;
using NoltFramework::Util::TextUtil;
using Sys::PlotSys;

/// The sprite at folder + name (png) on image; a sprite that does not load leaves it without one.
void ShowSprite(Service::ResSvc* res, engine::Image* image, const char* folder, const std::string& name) {
  if (!image) return;
  image->sprite = res ? res->LoadSprite(folder + name, Config::Enum::ImgType::png) : nullptr;
}

}  // namespace

bool PlotWnd::ChoiceOffered(const Model::Select& choice) {
  if (!choice.GetEvents) return true;
  for (const Model::GetEvent& event : choice.GetEvents->GetEventList) {
    switch (ExamineGateEvent(event).finding) {
      case GateFinding::PropertyEnough:
      case GateFinding::SwitchMatch:
        return true;
      case GateFinding::PropertyShort:
        NoltLog::LogWarn("属性值不够...");
        break;
      case GateFinding::PropertyUnset:
      case GateFinding::SwitchUnset:
      case GateFinding::SwitchMismatch:
        break;
    }
  }
  return false;
}

namespace {

/// The missing-payload error: the item cannot be shown.
std::string NoPayload(const PlotItem& item, const char* kind) {
  return "PlotWnd: the " + std::string(kind) + " item " + item.PlotId + " has no " + kind +
         " payload; back to the start menu";
}

}  // namespace

void PlotWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  btnDialogue = GetBtn("btnDialogue");
  btnNarrator = GetBtn("btnNarrator");
  textDialog = GetText("btnDialogue/dialog/textDialog");
  textNarrator = GetText("btnNarrator/narrator/txtNarrator");
  btnNpc = GetBtn("Scene/btnNpc");
  option = GetGo("btnDialogue/Option");
  btnSelect1 = GetBtn("btnDialogue/Option/btnSelect1");
  btnSelect2 = GetBtn("btnDialogue/Option/btnSelect2");
  btnSelect3 = GetBtn("btnDialogue/Option/btnSelect3");
  txtLeftName = GetText("btnDialogue/imgProfileLeft/name/txtName");
  txtRightName = GetText("btnDialogue/imgProfileRight/name/txtName");
  imgProfileLeft = GetImg("btnDialogue/imgProfileLeft");
  imgProfileRight = GetImg("btnDialogue/imgProfileRight");
  imgScene = GetImg("Scene/imgBg");
  txtSceneName = GetText("TopInfo/txtScenceName");
  txtDate = GetText("TopInfo/txtDate");
  txtSet = GetText("TopInfo/txtSet");
  uiSceneTrs = GetGo("Scene/SceneTrs");
  uiRecyclePoolTrs = GetGo("Scene/RecyclePoolTrs");
  if (Sys::ScriptSys* scripts = Sys::ScriptSys::Instance()) {
    scripts->sceneTrs = uiSceneTrs;
    scripts->uiRecyclePoolTrs = uiRecyclePoolTrs;
  } else {
    NoltLog::LogError("PlotWnd: the scene has no ScriptSys; scene scripts and set pieces will not run");
  }

  OnClick(txtSet ? txtSet->GetSceneObject() : nullptr, [this](const std::any&) { ClickTxtSet(); });
  OnClick(btnNpc.Get(), [this](const std::any&) { ClickBtnNpc(); });
  OnClick(btnDialogue.Get(), [this](const std::any&) { ClickBtnDialogue(); });
  OnClick(btnNarrator.Get(), [this](const std::any&) { ClickBtnNarrator(); });
  const std::array<engine::Button*, 3> choices{btnSelect1.Get(), btnSelect2.Get(), btnSelect3.Get()};
  for (int32_t index = 0; index < 3; ++index) {
    OnClick(choices[index], [this, index](const std::any&) { OnClickBtnSelect(index); });
  }

  NoltFramework::ResFram::Manager::ObjectManager::Instance()->Init(uiRecyclePoolTrs.Get(), uiSceneTrs.Get());
  SetActive(btnNpc.Get(), GameShell::EditorTestOn());
}

void PlotWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  SetActive(btnDialogue.Get(), false);
  if (paraList.empty()) return;
  const bool* loadFlag = std::any_cast<bool>(&paraList[0]);
  if (!loadFlag) {
    NoltLog::LogError("PlotWnd: shown with a first parameter that is not a load flag; the story does not go on");
    return;
  }
  isLoadGame = *loadFlag;
  if (!isLoadGame) {
    LoadPlot();
    return;
  }
  sceneGo = paraList.size() > 1 ? NoltFramework::UIFram::ParaToText(paraList[1]) : "";
}

void PlotWnd::OnClose() {
  WndBase::OnClose();
  ClearUiSceneTrs();
  Service::ResSvc* res = resSvc.Get();
  engine::SceneObject* home = res ? res->ResetObjectNodes() : nullptr;
  // The idle objects keep their own placement: they come back into a scene by it, and kept by
  // their place on the canvas instead they would shrink by the canvas's scale with every close.
  if (engine::SceneObject* recycle = uiRecyclePoolTrs.Get(); recycle && home) {
    for (engine::SceneObject* idle : recycle->Children()) idle->SetParent(home, false);
  }
  if (Sys::ScriptSys* scripts = Sys::ScriptSys::Instance(); scripts && scripts->sceneTrs == uiSceneTrs.Get()) {
    scripts->sceneTrs.Reset();
    scripts->uiRecyclePoolTrs.Reset();
  }
}

void PlotWnd::ClickBtnDialogue() {
  if (Sys::SaveAndLoadSys* saves = Sys::SaveAndLoadSys::Instance()) {
    saves->Autosave();
  } else {
    NoltLog::LogError("PlotWnd: the scene has no SaveAndLoadSys; the autosave was skipped");
  }
  const engine::Button* box = btnDialogue.Get();
  if (!box || !box->interactable) return;
  PlotSys* plot = PlotSys::Instance();
  if (!plot) return;
  plot->lastDialoguePlotId = plot->currentPlotId;
  ClearTarget();
  LeaveItem(nullptr);
}

void PlotWnd::ClickBtnNarrator() {
  engine::Ref<engine::Button> narrator = btnNarrator;
  LeaveItem([this, narrator] { SetActive(narrator.Get(), false); });
}

void PlotWnd::LeaveItem(std::function<void()> before) {
  PlotSys* plot = PlotSys::Instance();
  const PlotItem* item = plot ? plot->CurrentPlot() : nullptr;
  if (!item) {
    Abandon("PlotWnd: a tap left \"" + (plot ? plot->currentPlotId : std::string()) +
            "\", which names no item; back to the start menu");
    return;
  }
  const float hide = item->Hide;
  auto advance = [self = engine::Ref<PlotWnd>(this), before = std::move(before)] {
    PlotWnd* wnd = self.Get();
    if (!wnd) return;
    if (before) before();
    PlotSys* current = PlotSys::Instance();
    const PlotItem* left = current ? current->CurrentPlot() : nullptr;
    if (!left) {
      Abandon("PlotWnd: the item left behind the fade is gone; back to the start menu");
      return;
    }
    wnd->GoTo(std::string(left->NextPlotId));
  };
  GameShell* root = GameShell::Current();
  if (hide == 0 || !root) {
    advance();
  } else {
    root->DurationHideWnd(std::move(advance), hide);
  }
}

void PlotWnd::OnClickBtnSelect(int32_t index) {
  PlotSys* plot = PlotSys::Instance();
  const PlotItem* item = plot ? plot->CurrentPlot() : nullptr;
  if (!item || !item->Option) {
    NoltLog::LogError("PlotWnd: a choice was taken while no option is shown; it is ignored");
    return;
  }
  const auto& list = item->Option->SelectList;
  const Model::Select* picked = nullptr;
  if (index == kHiddenChoice) {
    if (!list.empty()) picked = &list.back();
  } else if (index >= 0 && static_cast<size_t>(index) < list.size()) {
    picked = &list[static_cast<size_t>(index)];
  }
  if (!picked) {
    NoltLog::LogError("PlotWnd: the option " + item->PlotId + " has no choice " + std::to_string(index) +
                      "; it is ignored");
    return;
  }
  const Model::Select choice = *picked;
  SetActive(option.Get(), false);
  ChangeDialogueActive(true);
  plot->currentPlotId = choice.NextPlotId;
  if (choice.SetEvents) ApplySetEvents(*choice.SetEvents);
  LoadPlot();
}

void PlotWnd::ClickTxtSet() {
  NoltFramework::UIFram::UIManager::Instance()->ShowWnd(NoltFramework::UIFram::UIWndType::SetWnd, true);
}

void PlotWnd::ClickBtnNpc() {
  engine::SceneObject* scene = uiSceneTrs.Get();
  std::string text;
  if (scene) {
    for (const engine::SceneObject* child : scene->Children()) {
      const engine::Vec3 local = child->LocalPosition();
      const engine::Vec2 at = child->HasLayout() ? child->Layout().anchoredPosition : engine::Vec2{local.x, local.y};
      text += "|" + child->Name() + "," + std::to_string(static_cast<int32_t>(at.x)) + "," +
              std::to_string(static_cast<int32_t>(at.y));
      if (child->Name() == Sys::ScriptSys::POINT_TARGET) {
        const engine::Vec2 size = child->RectSize();
        text += "," + std::to_string(static_cast<int32_t>(size.x)) + "," + std::to_string(static_cast<int32_t>(size.y));
      }
    }
  }
  if (!text.empty()) text = "ins:" + text.substr(1);
  engine::Runtime::Get().GetPlatform().SetClipboardText(text);
}

void PlotWnd::RedrawPlot(const PlotItem& item) {
  SetActive(option.Get(), false);
  ChangeDialogueActive(true);
  SetActive(btnDialogue.Get(), false);
  SetActive(btnNarrator.Get(), false);
  switch (item.PlotType) {
    case PlotType::Dialog:
      LoadDialog(item, false);
      break;
    case PlotType::Narrator:
      LoadNarrator(item);
      break;
    case PlotType::Option: {
      const PlotSys* plot = PlotSys::Instance();
      if (const PlotItem* dialogue = plot ? plot->FindPlot(plot->lastDialoguePlotId) : nullptr) {
        LoadDialog(PlotItem(*dialogue), false);
      }
      LoadOption(item);
      break;
    }
    case PlotType::Scene:
      LoadScene(item);
      break;
    case PlotType::Book:
      break;
  }
}

void PlotWnd::LoadDialog(const PlotItem& item, bool hasOption) {
  if (!item.Dialog) {
    Abandon(NoPayload(item, "Dialog"));
    return;
  }
  const Model::Dialog& d = *item.Dialog;
  const std::string content = d.Content();
  SetActive(btnDialogue.Get(), true);
  if (d.PicLocation == Model::PicLocation::Left) {
    bool nextIsOption = false;
    if (item.NextPlotId != "end" && !item.NextPlotId.starts_with("next")) {
      const PlotItem* next = PlotSys::Instance()->FindPlot(item.NextPlotId);
      nextIsOption = next && next->PlotType == PlotType::Option;
    }
    SetDialogOffsets({260, 0}, {hasOption || nextIsOption ? -320.0f : -50.0f, 0});
    SetActive(imgProfileLeft.Get(), true);
    SetActive(imgProfileRight.Get(), false);
    ShowSprite(resSvc.Get(), imgProfileLeft.Get(), Config::Const::ImgConst::NPC, d.PicPath);
    SetText(txtLeftName.Get(), d.Name);
  } else {
    const size_t length = TextUtil::Utf16Length(content);
    SetDialogOffsets({length > 20 ? 50.0f : 300.0f, 0}, {-300, 0});
    SetActive(imgProfileRight.Get(), true);
    SetActive(imgProfileLeft.Get(), false);
    ShowSprite(resSvc.Get(), imgProfileRight.Get(), Config::Const::ImgConst::NPC, d.PicPath);
    SetText(txtRightName.Get(), d.Name);
  }
  std::string line = content;
  if (d.DialogType == Model::DialogType::Psychological) {
    line = TextUtil::SetTextColor(content, TextUtil::TextColor::Green);
  } else if (d.DialogType == Model::DialogType::Action) {
    line = TextUtil::SetTextColor(content, TextUtil::TextColor::Blue);
  }
  SetText(textDialog.Get(), TextUtil::SetTextColor(d.Name + "：", TextUtil::TextColor::Gray) + line);
}

void PlotWnd::SetDialogOffsets(engine::Vec2 offsetMin, engine::Vec2 offsetMax) {
  engine::Text* text = textDialog.Get();
  if (!text || !text->GetSceneObject()->HasLayout()) return;
  engine::LayoutData& layout = text->GetSceneObject()->Layout();
  // Edges relative to the anchors: offsetMin = position − size × pivot, offsetMax = offsetMin + size.
  layout.sizeDelta = {offsetMax.x - offsetMin.x, offsetMax.y - offsetMin.y};
  layout.anchoredPosition = {offsetMin.x + layout.sizeDelta.x * layout.pivot.x,
                             offsetMin.y + layout.sizeDelta.y * layout.pivot.y};
}

void PlotWnd::LoadNarrator(const PlotItem& item) {
  if (!item.Narrator) {
    Abandon(NoPayload(item, "Narrator"));
    return;
  }
  SetActive(btnNarrator.Get(), true);
  std::string text = TextUtil::Trim(item.Narrator->Content());
  std::erase(text, ' ');
  SetText(textNarrator.Get(), text);
}

void PlotWnd::LoadScene(const PlotItem& item) {
  if (!item.Scene) {
    Abandon(NoPayload(item, "Scene"));
    return;
  }
  const Model::Scene scene = *item.Scene;
  ClearUiSceneTrs();
  SetActive(btnDialogue.Get(), false);
  currentSceneImgPath = scene.BgPath;
  ShowSprite(resSvc.Get(), imgScene.Get(), Config::Const::ImgConst::LOCATION, scene.BgPath);
  SetText(txtSceneName.Get(), scene.SceneName);
  if (!scene.Date.empty()) SetText(txtDate.Get(), scene.Date);
  PlotSys* plot = PlotSys::Instance();
  plot->currentPlotId = item.NextPlotId;
  if (!scene.Date.empty()) {
    plot->LoadTypeWritingInfo(scene.Date + "\n\n" + scene.SceneName);
    return;
  }
  LoadPlot();
}

void PlotWnd::LoadSceneImg(const std::string& sceneBgPath, const std::string& sceneName, const std::string& sceneDate,
                           const std::string& sceneBgm) {
  ClearUiSceneTrs();
  ShowSprite(resSvc.Get(), imgScene.Get(), Config::Const::ImgConst::LOCATION, sceneBgPath);
  SetText(txtSceneName.Get(), sceneName);
  if (!sceneDate.empty()) SetText(txtDate.Get(), sceneDate);
  if (Service::AudioSvc* audio = audioSvc.Get()) {
    if (sceneBgm.empty()) {
      audio->StopBGMusic();
    } else {
      audio->PlayBgmMusic(sceneBgm, true);
    }
  } else {
    NoltLog::LogError("PlotWnd: no AudioSvc; the saved scene's music " + sceneBgm + " is not played");
  }
}

void PlotWnd::LoadOption(const PlotItem& item) {
  if (!item.Option) {
    Abandon(NoPayload(item, "Option"));
    return;
  }
  SetActive(btnDialogue.Get(), true);
  ChangeDialogueActive(false);
  SetActive(option.Get(), true);
  const std::array<engine::Button*, 3> buttons{btnSelect1.Get(), btnSelect2.Get(), btnSelect3.Get()};
  for (engine::Button* button : buttons) SetActive(button, false);
  const auto& list = item.Option->SelectList;
  for (size_t k = 0; k < list.size(); ++k) {
    const Model::Select& choice = list[k];
    if (choice.Type == EventType::SpecialHide) continue;
    if (k >= buttons.size()) {
      NoltLog::LogError("PlotWnd: the option " + item.PlotId + " has a visible choice at position " +
                        std::to_string(k + 1) + "; only the first three have buttons");
      continue;
    }
    if (!ChoiceOffered(choice)) continue;
    engine::Button* button = buttons[k];
    if (!button) continue;
    SetActive(button, true);
    SetText(button->GetSceneObject()->Find("Text"), choice.Content());
  }
}

void PlotWnd::ClearTarget() {
  engine::SceneObject* scene = uiSceneTrs.Get();
  if (!scene) return;
  std::vector<engine::SceneObject*> children = scene->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if ((*it)->Name().find("Target") != std::string::npos) ReleaseSceneObject(*it);
  }
}

void PlotWnd::ClearUiSceneTrs() {
  engine::SceneObject* scene = uiSceneTrs.Get();
  if (!scene) return;
  std::vector<engine::SceneObject*> children = scene->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) ReleaseSceneObject(*it);
}

void PlotWnd::ReleaseSceneObject(engine::SceneObject* obj) {
  NoltFramework::ResFram::Manager::ObjectManager::Instance()->ReleaseObject(obj, -1, false, true);
}

void PlotWnd::ChangeDialogueActive(bool active) {
  if (engine::Button* box = btnDialogue.Get()) box->interactable = active;
}

bool PlotWnd::DialogueTakesTaps() const {
  const engine::Button* box = btnDialogue.Get();
  return box && box->IsActiveAndEnabled() && box->interactable;
}

std::vector<std::pair<std::string, std::string>> PlotWnd::VisibleChoices() const {
  std::vector<std::pair<std::string, std::string>> shown;
  for (const engine::Button* button : {btnSelect1.Get(), btnSelect2.Get(), btnSelect3.Get()}) {
    if (!button || !button->GetSceneObject()->ActiveInHierarchy()) continue;
    const engine::SceneObject* label = button->GetSceneObject()->Find("Text");
    const engine::Text* text = label ? label->GetComponent<engine::Text>() : nullptr;
    shown.emplace_back(button->GetSceneObject()->Name(), text ? text->GetText() : "");
  }
  return shown;
}

}  // namespace GameData::Scripts::UIWnd
