// The story window's display: its controls, dialogue lines with portraits, narration, scenes
// and choices as the story plays them.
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
#include "game/model/shown_text.h"
#include "game/model/text_util.h"
#include "game/service/res_svc.h"
#include "game/service/game_shell.h"
#include "game/sys/plot_sys.h"
#include "game/sys/script_sys.h"
#include "game/ui/plot_wnd.h"

namespace GameData::Scripts::UIWnd {
namespace {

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
  if (PlotSys* plot = PlotSys::Instance()) {
    plot->RegisterStoryWindow(this);
  } else {
    NoltLog::LogError("PlotWnd: the scene has no PlotSys; the window shows no story");
  }
}

void PlotWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  SetActive(btnDialogue.Get(), false);
}

void PlotWnd::OnClose() {
  WndBase::OnClose();
  if (Sys::ScriptSys* scripts = Sys::ScriptSys::Instance()) scripts->ClearStage();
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

void PlotWnd::ShowLine(const PlotItem& item, bool takesTaps) {
  SetActive(btnNarrator.Get(), false);
  SetActive(option.Get(), false);
  LoadDialog(item, false);
  ChangeDialogueActive(takesTaps);
}

void PlotWnd::ShowNarration(const PlotItem& item) {
  SetActive(option.Get(), false);
  LoadNarrator(item);
}

void PlotWnd::ShowChoices(const PlotItem& item, const std::vector<Model::OfferedChoice>& offered) {
  SetActive(btnNarrator.Get(), false);
  SetActive(btnDialogue.Get(), true);
  ChangeDialogueActive(false);
  SetActive(option.Get(), true);
  const std::array<engine::Button*, 3> buttons{btnSelect1.Get(), btnSelect2.Get(), btnSelect3.Get()};
  for (engine::Button* button : buttons) SetActive(button, false);
  if (!item.Option) return;
  for (const Model::OfferedChoice& choice : offered) {
    engine::Button* button = choice.index >= 0 && static_cast<size_t>(choice.index) < buttons.size()
                                 ? buttons[static_cast<size_t>(choice.index)]
                                 : nullptr;
    if (!button) continue;
    SetActive(button, true);
    SetText(button->GetSceneObject()->Find("Text"), choice.text);
  }
}

void PlotWnd::ShowScene(const Model::SceneState& scene) {
  SetActive(btnDialogue.Get(), false);
  SetActive(btnNarrator.Get(), false);
  SetActive(option.Get(), false);
  ChangeDialogueActive(true);
  LoadSceneImg(scene.bg, scene.place, scene.date);
}

void PlotWnd::LoadDialog(const PlotItem& item, bool hasOption) {
  if (!item.Dialog) return;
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
  SetText(textDialog.Get(), Model::LineText(d));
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
  if (!item.Narrator) return;
  SetActive(btnNarrator.Get(), true);
  SetText(textNarrator.Get(), Model::NarrationText(*item.Narrator));
}

void PlotWnd::LoadSceneImg(const std::string& sceneBgPath, const std::string& sceneName, const std::string& sceneDate) {
  ShowSprite(resSvc.Get(), imgScene.Get(), Config::Const::ImgConst::LOCATION, sceneBgPath);
  SetText(txtSceneName.Get(), sceneName);
  if (!sceneDate.empty()) SetText(txtDate.Get(), sceneDate);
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
