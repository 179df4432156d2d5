// The story window's display: its controls, dialogue lines with portraits, narration, scenes
// and choices as the story plays them, at the player's text size and read aloud when asked.
#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas.h"
#include "framework/resource/object_manager.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/config/img_const.h"
#include "game/model/shown_text.h"
#include "game/service/story_language.h"
#include "game/model/text_fit.h"
#include "game/model/text_util.h"
#include "game/service/game_shell.h"
#include "game/service/preferences.h"
#include "game/service/res_svc.h"
#include "game/service/voice_svc.h"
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

/// Canvas units between a text's rectangle and its box's edges: the dialogue box's margin (40 each
/// side), the narration panel's (100 above, below its title band, and 50 below), a choice button's.
constexpr float kDialogueMargin = 80;
constexpr float kNarrationMargin = 150;
constexpr float kChoiceMargin = 20;
/// Room kept between the dialogue box's top and the top bar when the box grows.
constexpr float kTopBarRoom = 100;

/// The height a text needs in a box that holds `room` of it already: the cheap bound when it
/// fits, the layout's own count only when it may not (most lines never need the layout).
float Needed(const engine::Text* text, float width, float room) {
  // The cheap bound is returned as it is when it fits, so the result may be larger than the true
  // height but not larger than `room`. That does no harm because callers raise the result to the
  // designed height anyway: in a 320 box with 240 of room, a bound of 150 becomes 230 with its
  // margin and the box stays at 320.
  const float bound = Model::TextHeightAtMost(text->GetText(), width, text->fontSize);
  return bound <= room ? bound : Model::TextHeight(text->GetText(), width, text->fontSize);
}



// Dividing by 100.0 keeps the fraction for the rounding: 38 at 125 percent is 47.5 and gives 48.
int Scaled(int designed, int32_t percent) { return static_cast<int>(std::lround(designed * percent / 100.0)); }

/// The sprite at folder + name (png) on image; a sprite that does not load leaves it without one.
void ShowSprite(Service::ResSvc* res, engine::Image* image, const char* folder, const std::string& name) {
  if (!image) return;
  // The assignment happens even when nothing loads, so the previous speaker's portrait or the
  // previous background does not stay on screen under a new name.
  image->sprite = res ? res->LoadSprite(folder + name, Config::Enum::ImgType::png) : nullptr;
}

}  // namespace

void PlotWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  // These paths name nodes of the window's template, so a node renamed or moved there has to be
  // changed here too.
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
  txtHistory = GetText("TopInfo/txtHistory");
  txtAuto = GetText("TopInfo/txtAuto");
  txtSkip = GetText("TopInfo/txtSkip");
  topInfo = GetGo("TopInfo");
  narratorPanel = GetGo("btnNarrator/narrator");
  imgUnhide = GetGo("imgUnhide");
  uiSceneTrs = GetGo("Scene/SceneTrs");
  uiRecyclePoolTrs = GetGo("Scene/RecyclePoolTrs");
  if (Sys::ScriptSys* scripts = Sys::ScriptSys::Instance()) {
    scripts->sceneTrs = uiSceneTrs;
    scripts->uiRecyclePoolTrs = uiRecyclePoolTrs;
  } else {
    NoltLog::LogError("PlotWnd: the scene has no ScriptSys; scene scripts and set pieces will not run");
  }

  OnClick(txtSet ? txtSet->GetSceneObject() : nullptr, [this](const std::any&) { ClickTxtSet(); });
  OnClick(txtHistory ? txtHistory->GetSceneObject() : nullptr, [this](const std::any&) { ClickTxtHistory(); });
  OnClick(txtAuto ? txtAuto->GetSceneObject() : nullptr, [this](const std::any&) { ClickTxtAuto(); });
  OnClick(txtSkip ? txtSkip->GetSceneObject() : nullptr, [this](const std::any&) { ClickTxtSkip(); });
  OnClickDown(imgUnhide.Get(), [this](const std::any&) { SetInterfaceHidden(false); });
  // The designed sizes have to be read before ApplyTextSize below writes scaled ones into the same
  // controls. Read afterwards, the scale would compound: 38 at 150 percent is 57, and scaling that
  // again gives 86. A control that is missing leaves the default from Designed in place.
  if (engine::Text* text = textDialog.Get()) designed_.dialogue = text->fontSize;
  if (engine::Text* text = textNarrator.Get()) designed_.narration = text->fontSize;
  // The first button stands for all three: its font size and height are taken as the design of the
  // others as well.
  if (engine::SceneObject* label = btnSelect1 ? btnSelect1->GetSceneObject()->Find("Text") : nullptr) {
    if (const auto* text = label->GetComponent<engine::Text>()) designed_.choice = text->fontSize;
  }
  // The heights recorded from here on are the least that FitBoxes lets each box shrink to. They
  // must be read before any fitting, or a grown box would be taken for the designed one and never
  // come back down.
  if (btnDialogue && btnDialogue->GetSceneObject()->HasLayout()) {
    designed_.dialogueBoxHeight = btnDialogue->GetSceneObject()->Layout().sizeDelta.y;
  }
  if (narratorPanel && narratorPanel->HasLayout()) designed_.narratorPanelHeight = narratorPanel->Layout().sizeDelta.y;
  if (option && option->HasLayout()) designed_.optionHeight = option->Layout().sizeDelta.y;
  if (btnSelect1 && btnSelect1->GetSceneObject()->HasLayout()) {
    designed_.choiceHeight = btnSelect1->GetSceneObject()->Layout().sizeDelta.y;
  }
  // Place and date are recorded as a pair because FitTopBar starts both labels from these copies,
  // and it does nothing unless both have a layout.
  if (txtSceneName && txtDate && txtSceneName->GetSceneObject()->HasLayout() && txtDate->GetSceneObject()->HasLayout()) {
    designed_.place = txtSceneName->GetSceneObject()->Layout();
    designed_.date = txtDate->GetSceneObject()->Layout();
    designed_.placeFont = txtSceneName->fontSize;
    designed_.dateFont = txtDate->fontSize;
    designed_.dateAlignment = txtDate->alignment;
  }
  ApplyTextSize();
  OnClick(btnNpc.Get(), [this](const std::any&) { ClickBtnNpc(); });
  OnClick(btnDialogue.Get(), [this](const std::any&) { ClickBtnDialogue(); });
  OnClick(btnNarrator.Get(), [this](const std::any&) { ClickBtnNarrator(); });
  const std::array<engine::Button*, 3> choices{btnSelect1.Get(), btnSelect2.Get(), btnSelect3.Get()};
  // The index is captured by value, so each button's handler keeps its own number after the loop
  // variable is gone.
  for (int32_t index = 0; index < 3; ++index) {
    OnClick(choices[index], [this, index](const std::any&) { OnClickBtnSelect(index); });
  }

  NoltFramework::ResFram::Manager::ObjectManager::Instance()->Init(uiRecyclePoolTrs.Get(), uiSceneTrs.Get());
  SetActive(btnNpc.Get(), GameShell::EditorTestOn());
  // Registering comes last because PlotSys can call the Show methods from then on, and those need
  // the controls found and the designed sizes recorded.
  if (PlotSys* plot = PlotSys::Instance()) {
    plot->RegisterStoryWindow(this);
  } else {
    NoltLog::LogError("PlotWnd: the scene has no PlotSys; the window shows no story");
  }
}

void PlotWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  // The interface is brought back before the box is hidden. The other way round, showing the
  // hidden controls again could switch the dialogue box back on.
  SetInterfaceHidden(false);
  SetActive(btnDialogue.Get(), false);
}

void PlotWnd::OnClose() {
  WndBase::OnClose();
  // The stage is cleared before the idle objects are moved out below, so that whatever it puts
  // back under this window's recycle node leaves with them rather than going with the window.
  if (Sys::ScriptSys* scripts = Sys::ScriptSys::Instance()) scripts->ClearStage();
  Service::ResSvc* res = resSvc.Get();
  engine::SceneObject* home = res ? res->ResetObjectNodes() : nullptr;
  // The idle objects keep their own placement: they come back into a scene by it, and kept by
  // their place on the canvas instead they would shrink by the canvas's scale with every close.
  if (engine::SceneObject* recycle = uiRecyclePoolTrs.Get(); recycle && home) {
    for (engine::SceneObject* idle : recycle->Children()) idle->SetParent(home, false);
  }
  // The nodes are dropped only while they are still this window's. If another story window has
  // already handed its own to ScriptSys, clearing them here would leave that window's scripts
  // without a stage.
  if (Sys::ScriptSys* scripts = Sys::ScriptSys::Instance(); scripts && scripts->sceneTrs == uiSceneTrs.Get()) {
    scripts->sceneTrs.Reset();
    scripts->uiRecyclePoolTrs.Reset();
  }
}

// The order of steps matters. LoadDialog sets both the text and the rectangle it is laid out in,
// FitBoxes then measures the whole text at that width, and typing starts last, so the box has its
// full height from the first character and does not grow while the line is typed.
void PlotWnd::ShowLine(const PlotItem& item, bool takesTaps) {
  SetInterfaceHidden(false);
  SetActive(btnNarrator.Get(), false);
  // The option panel is a child of the dialogue box, so choices left on from an earlier item would
  // come back into view with the box.
  SetActive(option.Get(), false);
  LoadDialog(item, false);
  ChangeDialogueActive(takesTaps);
  FitBoxes();
  StartTyping(textDialog.Get());
  if (item.Dialog) Service::VoiceSvc::Instance()->SayLine(item.Dialog->Name, item.Dialog->Content());
}

// Follows the same order as ShowLine: text, then fit, then typing. The dialogue box itself is left
// as it was; only the choices in it are hidden.
void PlotWnd::ShowNarration(const PlotItem& item) {
  SetInterfaceHidden(false);
  SetActive(option.Get(), false);
  LoadNarrator(item);
  FitBoxes();
  StartTyping(textNarrator.Get());
  if (item.Narrator) Service::VoiceSvc::Instance()->Say(Model::NarrationText(*item.Narrator));
}

void PlotWnd::ShowChoices(const PlotItem& item, const std::vector<Model::OfferedChoice>& offered) {
  SetActive(btnNarrator.Get(), false);
  // The box must be on for the choices to be seen, since their panel is its child, and it keeps
  // the text of the line before. Its taps are turned off so that the story waits for a choice and
  // a tap beside the buttons does not step past it.
  SetActive(btnDialogue.Get(), true);
  ChangeDialogueActive(false);
  SetActive(option.Get(), true);
  // The choices stand where the speaker's name plate does, and the plate would show through
  // their translucent buttons: it steps aside until the next line.
  ShowNamePlates(false);
  const std::array<engine::Button*, 3> buttons{btnSelect1.Get(), btnSelect2.Get(), btnSelect3.Get()};
  // Every button is switched off first because the offered choices may leave gaps: with indices 0
  // and 2 offered, the second button has to stay hidden, and the third keeps its own place and
  // number.
  for (engine::Button* button : buttons) SetActive(button, false);
  if (!item.Option) return;
  for (const Model::OfferedChoice& choice : offered) {
    // The test for a negative index comes before the cast, which would turn it into a huge
    // unsigned number. An index outside 0 to 2 has no button and is passed over.
    engine::Button* button = choice.index >= 0 && static_cast<size_t>(choice.index) < buttons.size()
                                 ? buttons[static_cast<size_t>(choice.index)]
                                 : nullptr;
    if (!button) continue;
    SetActive(button, true);
    SetText(button->GetSceneObject()->Find("Text"), choice.text);
  }
  SetInterfaceHidden(false);
  // A line still being typed is completed here, so the player has all of it in view when choosing.
  // The fit that follows has to wait until the buttons are on and carry their texts, because
  // FitBoxes skips inactive ones.
  FinishTyping();
  FitBoxes();
  std::vector<std::string> texts;
  for (const Model::OfferedChoice& choice : offered) texts.push_back(choice.text);
  Service::VoiceSvc::Instance()->SayChoices(texts);
}

// Sizes are worked out from the designed values and not from the current ones, so calling this
// again is harmless and 100 percent restores the design exactly. Without a preference service the
// size is 100.
void PlotWnd::ApplyTextSize() {
  const Service::PrefsSvc* prefs = Service::PrefsSvc::Instance();
  textSize_ = prefs ? prefs->Get().TextSize : 100;
  if (engine::Text* text = textDialog.Get()) text->fontSize = Scaled(designed_.dialogue, textSize_);
  if (engine::Text* text = textNarrator.Get()) text->fontSize = Scaled(designed_.narration, textSize_);
  for (engine::Button* button : {btnSelect1.Get(), btnSelect2.Get(), btnSelect3.Get()}) {
    engine::SceneObject* label = button ? button->GetSceneObject()->Find("Text") : nullptr;
    if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr) text->fontSize = Scaled(designed_.choice, textSize_);
  }
  FitBoxes();
}

void PlotWnd::FitBoxes() {
  // The rectangles' widths follow their anchors and sizes as soon as those are set (a placement
  // is worked out again when read after a change), so no canvas refresh is needed here.
  const float canvasHeight = GetSceneObject()->RectSize().y;
  if (btnDialogue && btnDialogue->GetSceneObject()->HasLayout() && textDialog) {
    engine::SceneObject* box = btnDialogue->GetSceneObject();
    // The margin is taken off the designed height to get the room for text, then added back to get
    // a box height. With the default 320, a text 300 high needs a box of 380.
    const float needed = Needed(textDialog.Get(), textDialog->GetSceneObject()->RectSize().x,
                                designed_.dialogueBoxHeight - kDialogueMargin) + kDialogueMargin;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow: on a canvas 400 high the limit would be 300, so it is raised to the designed 320.
    const float height = std::clamp(needed, designed_.dialogueBoxHeight, std::max(designed_.dialogueBoxHeight, canvasHeight - kTopBarRoom));
    // The growth is measured against the current height, not the designed one, so it can be
    // negative and the plates return. Going from 320 to 380 lifts them by 60, and the next short
    // line lowers them by 60. Both plates move, including the hidden side's, so either is in place
    // when its speaker comes on.
    const float grown = height - box->Layout().sizeDelta.y;
    box->Layout().sizeDelta.y = height;
    // The name plates sit on the box's top edge: they rise with it.
    for (engine::Image* portrait : {imgProfileLeft.Get(), imgProfileRight.Get()}) {
      engine::SceneObject* plate = portrait ? portrait->GetSceneObject()->Find("name") : nullptr;
      if (plate && plate->HasLayout()) plate->Layout().anchoredPosition.y += grown;
    }
  }
  if (narratorPanel && narratorPanel->HasLayout() && textNarrator) {
    // With the defaults there are 270 units for text (420 less 150), so a narration 300 high makes
    // the panel 450, if the canvas allows it.
    const float needed = Needed(textNarrator.Get(), textNarrator->GetSceneObject()->RectSize().x,
                                designed_.narratorPanelHeight - kNarrationMargin) + kNarrationMargin;
    narratorPanel->Layout().sizeDelta.y =
        std::clamp(needed, designed_.narratorPanelHeight, std::max(designed_.narratorPanelHeight, canvasHeight - kTopBarRoom));
  }
  float choicesHeight = 0;
  int shown = 0;
  for (engine::Button* button : {btnSelect1.Get(), btnSelect2.Get(), btnSelect3.Get()}) {
    engine::SceneObject* so = button ? button->GetSceneObject() : nullptr;
    engine::SceneObject* label = so ? so->Find("Text") : nullptr;
    const auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
    // A hidden button keeps its size until it shows again with a text of its own.
    if (!so || !so->HasLayout() || !text || !so->ActiveSelf()) continue;
    // Unlike the two boxes above, a button has no upper limit. With the default 90, a text 100
    // high gives a button of 120.
    const float needed = Needed(text, label->RectSize().x, designed_.choiceHeight - kChoiceMargin) + kChoiceMargin;
    so->Layout().sizeDelta.y = std::max(designed_.choiceHeight, needed);
    choicesHeight += so->Layout().sizeDelta.y;
    ++shown;
  }
  // Gaps are counted between buttons, one fewer than the buttons shown: heights of 90, 120 and 90
  // with two gaps of 12 make 324, which exceeds the default 300. With no button shown the panel
  // keeps its height.
  if (engine::SceneObject* panel = option.Get(); panel && panel->HasLayout() && shown > 0) {
    constexpr float kSpacing = 12;
    panel->Layout().sizeDelta.y = std::max(designed_.optionHeight, choicesHeight + kSpacing * static_cast<float>(shown - 1));
  }
  FitTopBar();
}

void PlotWnd::FitTopBar() {
  engine::Text* place = txtSceneName.Get();
  engine::Text* date = txtDate.Get();
  engine::Text* firstButton = txtHistory.Get();
  if (!place || !date || !firstButton || !topInfo || !place->GetSceneObject()->HasLayout() ||
      !date->GetSceneObject()->HasLayout() || !firstButton->GetSceneObject()->HasLayout()) {
    return;
  }
  // Units kept clear between the labels, and the stacked rows' offsets and sizes.
  constexpr float kGap = 30, kRowOffset = 20, kStackedScale = 0.8f;
  const float width = topInfo->RectSize().x;
  TopBarFit fit{place->GetText(), date->GetText(), firstButton->GetText(), firstButton->fontSize, width};
  // The width of a fit that was never made is −1, which matches no real bar, so the first call
  // goes through to the layout.
  if (fit == fittedTopBar_) return;
  fittedTopBar_ = std::move(fit);
  // The calculation below takes the first button's anchored position as the right edge of its
  // label and steps back by the text's width. In a bar 1920 wide, an anchor of 1, a position of
  // −500 and a label 80 wide put the start of the buttons at 1340.
  const engine::LayoutData& button = firstButton->GetSceneObject()->Layout();
  // The buttons' labels are set to the right of their rectangles.
  const float buttonsStart = width * button.anchorMin.x + button.anchoredPosition.x -
                             Model::TextWidth(firstButton->GetText(), firstButton->fontSize);
  // Both labels are measured at their designed place and size, even when they are stacked at the
  // moment. Measuring the smaller stacked text could find room that the full-size row does not
  // have, and the bar would switch back and forth.
  const float placeEnd = designed_.place.anchoredPosition.x + Model::TextWidth(place->GetText(), designed_.placeFont);
  const float dateHalf = Model::TextWidth(date->GetText(), designed_.dateFont) / 2;
  // In a bar 1920 wide, a date 300 wide spans 810 to 1110. A place ending at 540 leaves room, but
  // one ending at 840 needs 870 with the gap and forces the stack. The second test does the same
  // between the date and the buttons.
  const bool crowded = placeEnd + kGap > width / 2 - dateHalf || width / 2 + dateHalf + kGap > buttonsStart;
  // Starting from the designed values each time is what brings the single row back once a shorter
  // place or date fits again.
  engine::LayoutData placeLayout = designed_.place, dateLayout = designed_.date;
  place->fontSize = designed_.placeFont;
  date->fontSize = designed_.dateFont;
  date->alignment = designed_.dateAlignment;
  if (crowded) {
    // The rows move 20 up and 20 down from the place's designed height, which sets them 40 apart.
    placeLayout.anchoredPosition.y += kRowOffset;
    // The date takes over the place's anchor and pivot, so that the same x offset puts both labels
    // at the same left edge.
    dateLayout.anchorMin = dateLayout.anchorMax = placeLayout.anchorMin;
    dateLayout.pivot = placeLayout.pivot;
    dateLayout.anchoredPosition = {placeLayout.anchoredPosition.x, designed_.place.anchoredPosition.y - kRowOffset};
    // The cast drops the fraction: with the defaults, 40 becomes 32 and 36 becomes 28.
    place->fontSize = static_cast<int>(static_cast<float>(designed_.placeFont) * kStackedScale);
    date->fontSize = static_cast<int>(static_cast<float>(designed_.dateFont) * kStackedScale);
    date->alignment = engine::TextAnchor::MiddleLeft;
  }
  place->GetSceneObject()->Layout() = placeLayout;
  date->GetSceneObject()->Layout() = dateLayout;
}

void PlotWnd::ShowScene(const Model::SceneState& scene) {
  SetActive(btnDialogue.Get(), false);
  SetActive(btnNarrator.Get(), false);
  SetActive(option.Get(), false);
  // Undoes the block that ShowChoices puts on taps. The box is hidden at this point, so
  // DialogueTakesTaps still answers false until a line shows it.
  ChangeDialogueActive(true);
  LoadSceneImg(scene.bg, scene.place, scene.date);
}

void PlotWnd::LoadDialog(const PlotItem& item, bool hasOption) {
  if (!item.Dialog) return;
  const Model::Dialog& d = *item.Dialog;
  const std::string content = d.Content();
  SetActive(btnDialogue.Get(), true);
  if (d.PicLocation == Model::PicLocation::Left) {
    // ShowChoices puts its buttons beside the line already on screen without laying the text out
    // again, so room for them must be kept when the line before them is loaded. Ids that are "end"
    // or begin with "next" lead out of the chapter and are not looked up as items.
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
    // The length is counted in UTF-16 units, so a common Chinese character counts as one and not
    // as its several bytes. Up to 20 units the text starts 300 from the left, closer to the
    // speaker on the right; from 21 on it starts at 50 to gain width. The right side keeps 300
    // free in either case.
    const size_t length = TextUtil::Utf16Length(content);
    SetDialogOffsets({length > 20 ? 50.0f : 300.0f, 0}, {-300, 0});
    SetActive(imgProfileRight.Get(), true);
    SetActive(imgProfileLeft.Get(), false);
    ShowSprite(resSvc.Get(), imgProfileRight.Get(), Config::Const::ImgConst::NPC, d.PicPath);
    SetText(txtRightName.Get(), d.Name);
  }
  // Brings back the plates that ShowChoices hid.
  ShowNamePlates(true);
  SetText(textDialog.Get(), Model::LineText(d, Service::StoryLanguage::Instance()->Typography()));
}

void PlotWnd::ShowNamePlates(bool shown) {
  for (engine::Image* portrait : {imgProfileLeft.Get(), imgProfileRight.Get()}) {
    if (engine::SceneObject* plate = portrait ? portrait->GetSceneObject()->Find("name") : nullptr) SetActive(plate, shown);
  }
}

// For offsets of 260 and −320, the size delta is −580, so a text stretched across its parent is
// 580 narrower than it. With a pivot of 0.5 the position becomes 260 − 290 = −30. The size has to
// be set first because the position is worked out from it.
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
  // A scene without a date leaves the last one standing in the top bar, while the place name is
  // replaced even by an empty one.
  if (!sceneDate.empty()) SetText(txtDate.Get(), sceneDate);
  // Called directly because a scene change does not go through FitBoxes, which fits the bar for
  // lines, narration and choices.
  FitTopBar();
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
    // The whole chain of parents is checked because ShowLine, ShowNarration and ShowScene hide
    // only the option panel: the buttons inside it keep their own active flag from the last set of
    // choices.
    if (!button || !button->GetSceneObject()->ActiveInHierarchy()) continue;
    const engine::SceneObject* label = button->GetSceneObject()->Find("Text");
    const engine::Text* text = label ? label->GetComponent<engine::Text>() : nullptr;
    // A button without a label is still listed, with an empty text, so the list matches what is on
    // screen.
    shown.emplace_back(button->GetSceneObject()->Name(), text ? text->GetText() : "");
  }
  return shown;
}

}  // namespace GameData::Scripts::UIWnd
