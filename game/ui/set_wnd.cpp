/*
 * Runs a settings window whose controls write straight into the shared preferences and whose slot
 * buttons save and load through the save system. InitWnd looks up the controls and binds their
 * handlers; OnShow then decides which slot buttons are usable and fills the slot labels.
 * Preference handlers do not touch the controls: they change the stored value, and ShowPrefs, run
 * on each update while the window is active, copies it back to the screen. Saving over a filled
 * slot and loading over a story pass through a confirmation, whose callback reaches the window by
 * a weak check.
 */
#include "game/ui/set_wnd.h"

#include <algorithm>
#include <any>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/ui_manager.h"
#include "framework/util/date_util.h"
#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"
#include "game/service/preferences.h"
#include "game/service/story_language.h"
#include "game/sys/plot_sys.h"
#include "game/ui/confirm_wnd.h"

namespace GameData::Scripts::UIWnd {
namespace {

using NoltFramework::UIFram::ParaList;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;
using Service::Preferences;
using Service::PrefsSvc;
using Service::TypingSpeed;
using Sys::SaveAndLoadSys;

/// Alpha of a disabled button's label.
constexpr float kDisabledLabelAlpha = 0.45f;
/// The tint of the option chosen among several, of the others, and of the page's tab not shown.
constexpr engine::Color kChosenColor{1.8f, 1.3f, 0.7f, 1};
// Applied whenever an option is not the current one, so a tint left from an earlier choice is
// always overwritten.
constexpr engine::Color kUnchosenColor = engine::Color::White();
constexpr engine::Color kTabShown{1.0f, 0.85f, 0.6f, 1};
constexpr engine::Color kTabHidden{0.6f, 0.57f, 0.5f, 1};

// The order is shared by index with speedNames in InitWnd and with btnTextSpeed: entry k is the
// speed that button k sets and the one ShowPrefs compares against. Reordering one list alone would
// make a button set a different speed from its name.
constexpr TypingSpeed kSpeeds[] = {TypingSpeed::Instant, TypingSpeed::Fast, TypingSpeed::Normal, TypingSpeed::Slow};

/// The slot's folder under the window: "WndBg/Archive/" + the slot number.
std::string SlotPath(int32_t index) { return "WndBg/Archive/" + std::to_string(index); }

/// Sets the slider to value without calling its listeners.
void ShowValue(engine::Slider* slider, float value) {
  // The sliders' listeners write to the preferences, so a notifying set here would turn each
  // refresh from ShowPrefs into another preference change.
  if (slider) slider->SetValueWithoutNotify(value);
}

/// A button's label under it ("Text").
engine::Text* LabelOf(engine::Button* button) {
  // A missing button, a missing child or a child without a Text all end in null, which callers
  // have to test.
  engine::SceneObject* label = button ? button->GetSceneObject()->Find("Text") : nullptr;
  return label ? label->GetComponent<engine::Text>() : nullptr;
}

/// Enables or disables a button, greying its label with it.
void Offer(engine::Button* button, bool offered) {
  if (!button) return;
  button->interactable = offered;
  if (engine::Text* text = LabelOf(button)) text->SetAlpha(offered ? 1.0f : kDisabledLabelAlpha);
}

/// Tints the button's image as the chosen option or not.
void ShowChosen(engine::Button* button, bool chosen) {
  if (!button) return;
  // A button without an Image of its own shows no tint but still works as a choice.
  if (auto* image = button->GetSceneObject()->GetComponent<engine::Image>()) {
    image->color = chosen ? kChosenColor : kUnchosenColor;
  }
}

/// Changes the preferences; nothing (logged by the service) without them.
void ChangePrefs(const std::function<void(Preferences&)>& change) {
  if (PrefsSvc* prefs = PrefsSvc::Instance()) {
    prefs->Change(change);
  } else {
    NoltLog::LogError("SetWnd: the scene has no PrefsSvc; the change is not kept");
  }
}

// Returns a copy, so later changes do not alter what the caller holds. Without the service the
// default preferences stand in, and the controls still have values to show.
Preferences CurrentPrefs() {
  const PrefsSvc* prefs = PrefsSvc::Instance();
  return prefs ? prefs->Get() : Preferences{};
}

}  // namespace

void SetWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  txtClose = GetText("WndBg/txtClose");
  imgFullMask = GetImg("imgFullMask");
  bgmSlider = GetSlider("WndBg/Sound/BGM/Slider");
  audioSlider = GetSlider("WndBg/Sound/Audio/Slider");
  soundPage = GetGo("WndBg/Sound");
  archivePage = GetGo("WndBg/Archive");
  prefsPage = GetGo("WndBg/Prefs");
  tabSaves = GetText("WndBg/Tabs/btnSaves");
  tabPrefs = GetText("WndBg/Tabs/btnPrefs");
  autoDelaySlider = GetSlider("WndBg/Prefs/AutoDelay/Slider");
  txtAutoDelay = GetText("WndBg/Prefs/AutoDelay/txtValue");
  const char* speedNames[] = {"btnInstant", "btnFast", "btnNormal", "btnSlow"};
  // Each handler captures its speed by value, because k and the local speed are gone by the time a
  // click arrives.
  for (size_t k = 0; k < btnTextSpeed.size(); ++k) {
    btnTextSpeed[k] = GetBtn(std::string("WndBg/Prefs/TextSpeed/") + speedNames[k]);
    const TypingSpeed speed = kSpeeds[k];
    OnClick(btnTextSpeed[k].Get(), [speed](const std::any&) { ChangePrefs([speed](Preferences& p) { p.TextSpeed = speed; }); });
  }
  for (size_t k = 0; k < btnTextSize.size(); ++k) {
    // The size itself names the button: a size of 36 would be looked up as "btn36". A new entry in
    // kTextSizes therefore needs a button of that name in the window's layout.
    const int32_t size = Preferences::kTextSizes[k];
    btnTextSize[k] = GetBtn("WndBg/Prefs/TextSize/btn" + std::to_string(size));
    OnClick(btnTextSize[k].Get(), [size](const std::any&) { ChangePrefs([size](Preferences& p) { p.TextSize = size; }); });
  }
  btnFullscreen = GetBtn("WndBg/Prefs/Fullscreen/btnToggle");
  btnSelfVoicing = GetBtn("WndBg/Prefs/SelfVoicing/btnToggle");
  btnLanguage = GetBtn("WndBg/Prefs/Language/btnToggle");
  OnClick(btnLanguage.Get(), [this](const std::any&) { ClickBtnLanguage(); });
  OnClick(btnFullscreen.Get(), [](const std::any&) { ChangePrefs([](Preferences& p) { p.Fullscreen = !p.Fullscreen; }); });
  OnClick(btnSelfVoicing.Get(), [](const std::any&) { ChangePrefs([](Preferences& p) { p.SelfVoicing = !p.SelfVoicing; }); });
  // The tabs are text labels and not buttons, so the click is bound to the scene object that
  // carries the label.
  OnClick(tabSaves ? tabSaves->GetSceneObject() : nullptr, [this](const std::any&) { ShowPrefsPage(false); });
  OnClick(tabPrefs ? tabPrefs->GetSceneObject() : nullptr, [this](const std::any&) { ShowPrefsPage(true); });
  for (int32_t index = 0; index < kSlotCount; ++index) {
    btnArchiveSave[index] = GetBtn(SlotPath(index) + "/btnSave");
    btnArchiveLoad[index] = GetBtn(SlotPath(index) + "/btnLoad");
  }

  OnClickDown(txtClose ? txtClose->GetSceneObject() : nullptr, [this](const std::any&) { ClickTxtClose(); });
  OnClickDown(imgFullMask ? imgFullMask->GetSceneObject() : nullptr, [this](const std::any&) { ClickTxtClose(); });
  for (int32_t index = 0; index < kSlotCount; ++index) {
    engine::Button* save = btnArchiveSave[index].Get();
    engine::Button* load = btnArchiveLoad[index].Get();
    // The slot number travels as the click's argument and comes back inside a std::any. The cast
    // needs exactly int32_t: if index became a size_t, any_cast would throw on the first click.
    OnClick(save ? save->GetSceneObject() : nullptr, [this](const std::any& slot) {
      ClickBtnArchiveSave(std::any_cast<int32_t>(slot));
    }, index);
    OnClick(load ? load->GetSceneObject() : nullptr, [this](const std::any& slot) {
      ClickBtnArchiveLoad(std::any_cast<int32_t>(slot));
    }, index);
  }

  if (!PrefsSvc::Instance()) NoltLog::LogError("SetWnd: the scene has no PrefsSvc; the settings change nothing");
  // Runs before the listeners are attached below, so the sliders already stand at the stored
  // values when they begin to write preferences.
  ShowPrefs();
  // Set up again (SetWndState) the window must not stack a second listener on each slider.
  if (engine::Slider* slider = bgmSlider.Get()) {
    slider->onValueChanged.RemoveAllListeners();
    slider->onValueChanged.AddListener([](float value) { ChangePrefs([value](Preferences& p) { p.MusicVolume = value; }); });
  }
  if (engine::Slider* slider = audioSlider.Get()) {
    slider->onValueChanged.RemoveAllListeners();
    slider->onValueChanged.AddListener([](float value) { ChangePrefs([value](Preferences& p) { p.EffectsVolume = value; }); });
  }
  if (engine::Slider* slider = autoDelaySlider.Get()) {
    slider->onValueChanged.RemoveAllListeners();
    slider->onValueChanged.AddListener([](float value) { ChangePrefs([value](Preferences& p) { p.AutoDelay = value; }); });
  }
}

void SetWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  ClearFocus();
  // The window opens on the saves page each time, whichever page was showing when it was last
  // hidden.
  ShowPrefsPage(false);
  OfferSaves(SaveAndLoadSys::StoryOnScreen());
  // Comes before the store check on purpose: without a store this still disables every load
  // button, while the return below leaves the slot labels untouched.
  OfferLoads();
  const SaveAndLoadSys* saves = SaveAndLoadSys::Instance();
  const Service::SaveStore* store = saves ? saves->Store() : nullptr;
  if (!store) {
    NoltLog::LogError("SetWnd: the scene has no save store; the slots cannot be shown");
    return;
  }
  ShowSlots();
}

void SetWnd::ShowSlots() {
  const SaveAndLoadSys* saves = SaveAndLoadSys::Instance();
  const Service::SaveStore* store = saves ? saves->Store() : nullptr;
  // The slots as the store holds them: a slot never saved, or one that does not read, says so.
  for (int32_t index = 0; index < kSlotCount; ++index) {
    const Model::Archive* archive = store ? store->ArchiveAt(static_cast<size_t>(index)) : nullptr;
    // Points the two shared label members at this slot, so it must come before the SetText calls;
    // otherwise they would write into the previously looked-up slot.
    FindArchiveLabels(index);
    SetText(txtArchiveName.Get(), archive ? archive->CurrentPlot.SceneName : Model::UiText("settings.empty"));
    SetText(txtArchiveDate.Get(), archive ? archive->Date : Model::UiText("settings.no_save"));
  }
}

void SetWnd::ClickBtnLanguage() {
  Service::StoryLanguage* language = Service::StoryLanguage::Instance();
  const std::vector<std::string> offered = language->Languages();
  auto at = std::find(offered.begin(), offered.end(), language->Current());
  // Steps to the following language and wraps round: with three offered, the third leads back to
  // the first. A current language that is not in the list also leads to the first.
  const std::string next = at == offered.end() || at + 1 == offered.end() ? offered.front() : *(at + 1);
  ChangePrefs([&next](Preferences& p) { p.Language = next; });
  // With a plot system present the switch goes through it, so the story changes language too;
  // without one only the language choice and the interface texts are updated here.
  if (Sys::PlotSys* plot = Sys::PlotSys::Instance()) {
    plot->SwitchLanguage(next);
  } else {
    language->Choose(next);
    language->ApplyInterface();
  }
  // The texts for empty slots come from the interface texts, so they are fetched again once the
  // language has changed. The language button's own label follows at the next ShowPrefs.
  ShowSlots();
}

// Because the controls are refreshed here, a click handler only has to change the preference; the
// tint or label catches up on the next update.
void SetWnd::OnUpdate() {
  WndBase::OnUpdate();
  // The preferences may change from elsewhere too (F11, V): the controls follow them.
  if (GetSceneObject()->ActiveInHierarchy()) ShowPrefs();
}

void SetWnd::ShowPrefs() {
  const Preferences prefs = CurrentPrefs();
  ShowValue(bgmSlider.Get(), prefs.MusicVolume);
  ShowValue(audioSlider.Get(), prefs.EffectsVolume);
  ShowValue(autoDelaySlider.Get(), prefs.AutoDelay);
  char number[32];
  // One decimal is kept, so a delay of 2 becomes "2.0" before it is placed into the translated
  // seconds text.
  std::snprintf(number, sizeof number, "%.1f", static_cast<double>(prefs.AutoDelay));
  const std::string seconds = Model::UiText("settings.seconds", {number});
  // This runs on every update, so the label is set only when its text really differs; the other
  // labels below do the same.
  if (engine::Text* label = txtAutoDelay.Get(); label && label->GetText() != seconds) label->SetText(seconds);
  for (size_t k = 0; k < btnTextSpeed.size(); ++k) ShowChosen(btnTextSpeed[k].Get(), prefs.TextSpeed == kSpeeds[k]);
  for (size_t k = 0; k < btnTextSize.size(); ++k) {
    ShowChosen(btnTextSize[k].Get(), prefs.TextSize == Preferences::kTextSizes[k]);
  }
  if (engine::Text* label = LabelOf(btnLanguage.Get())) {
    const std::string& name = Model::UiText("language.name");
    if (label->GetText() != name) label->SetText(name);
  }
  // Both toggles are drawn alike: the tint marks the state and the label spells it out as on or
  // off.
  for (auto [button, on] : {std::pair{btnFullscreen.Get(), prefs.Fullscreen}, std::pair{btnSelfVoicing.Get(), prefs.SelfVoicing}}) {
    ShowChosen(button, on);
    engine::Text* label = LabelOf(button);
    const std::string& shown = Model::UiText(on ? "settings.on" : "settings.off");
    if (label && label->GetText() != shown) label->SetText(shown);
  }
}

void SetWnd::ShowPrefsPage(bool prefs) {
  // The volume sliders and the slots are separate groups that form one page, so they are switched
  // together and opposite to the preferences group.
  SetActive(soundPage.Get(), !prefs);
  SetActive(archivePage.Get(), !prefs);
  SetActive(prefsPage.Get(), prefs);
  if (engine::Text* tab = tabSaves.Get()) tab->color = prefs ? kTabHidden : kTabShown;
  if (engine::Text* tab = tabPrefs.Get()) tab->color = prefs ? kTabShown : kTabHidden;
}

bool SetWnd::OnKey(const std::string& key) {
  if (key == "escape") {
    // Escape takes the same way out as the close label, so the saves and preferences are written
    // on this path as well.
    ClickTxtClose();
    return true;
  }
  return WndBase::OnKey(key);
}

void SetWnd::ClickBtnArchiveSave(int32_t index) {
  // The range is tested first because the button array is indexed in the same condition; a slot of
  // kSlotCount would read past its end.
  if (index < 0 || index >= kSlotCount || CheckBtnIsDontInteractable(btnArchiveSave[index].Get())) return;
  const SaveAndLoadSys* saves = SaveAndLoadSys::Instance();
  const Service::SaveStore* store = saves ? saves->Store() : nullptr;
  if (store && store->ArchiveAt(static_cast<size_t>(index))) {
    // The answer comes later, when the window may no longer exist, so the callback holds a Ref and
    // saves only if it still resolves.
    ConfirmWnd::Ask(Model::UiText("question.overwrite"), [self = engine::Ref<SetWnd>(this), index] {
      if (SetWnd* wnd = self.Get()) wnd->SaveInto(index);
    });
    return;
  }
  SaveInto(index);
}

void SetWnd::SaveInto(int32_t index) {
  SaveAndLoadSys* saves = SaveAndLoadSys::Instance();
  // Save gives back the name to show for the slot, or nothing on failure. A failed save leaves the
  // labels and load buttons as they were.
  const std::optional<std::string> name = saves ? saves->Save(index) : std::nullopt;
  if (!name) {
    UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {Model::UiText("tip.save_failed")});
    return;
  }
  FindArchiveLabels(index);
  SetText(txtArchiveName.Get(), *name);
  SetText(txtArchiveDate.Get(), NoltFramework::Util::DateUtil::DateTimeNow());
  // A slot that was empty until now has just become loadable, so its load button has to be
  // enabled.
  OfferLoads();
}

void SetWnd::ClickBtnArchiveLoad(int32_t index) {
  if (index < 0 || index >= kSlotCount || CheckBtnIsDontInteractable(btnArchiveLoad[index].Get())) return;
  // Only a story in progress could be lost by loading; from the start menu the slot loads without
  // a question.
  if (SaveAndLoadSys::StoryOnScreen()) {
    ConfirmWnd::Ask(Model::UiText("question.load"), [self = engine::Ref<SetWnd>(this), index] {
      if (SetWnd* wnd = self.Get()) wnd->LoadFrom(index);
    });
    return;
  }
  LoadFrom(index);
}

void SetWnd::LoadFrom(int32_t index) {
  if (SaveAndLoadSys* saves = SaveAndLoadSys::Instance()) {
    saves->Load(index);
  } else {
    NoltLog::LogError("SetWnd: the scene has no SaveAndLoadSys; nothing was loaded");
  }
  // Reached whether or not a load took place, so the window does not stay open after a failure.
  UIManager::Instance()->HideWnd(UIWndType::SetWnd);
}

void SetWnd::ClickTxtClose() {
  // Leaving the settings is when a player may stop playing: what the autosave holds goes to the disk.
  if (SaveAndLoadSys* saves = SaveAndLoadSys::Instance()) saves->Flush();
  if (PrefsSvc* prefs = PrefsSvc::Instance()) prefs->Save();
  UIManager::Instance()->HideWnd(UIWndType::SetWnd);
}

void SetWnd::FindArchiveLabels(int32_t index) {
  // There is one pair of members for all slots, so they refer only to the slot looked up last.
  txtArchiveName = GetText(SlotPath(index) + "/ArchiveName/txtName");
  txtArchiveDate = GetText(SlotPath(index) + "/ArchiveName/txtDate");
  // The labels come from the save file: whatever it holds is cut to their boxes.
  for (engine::Text* label : {txtArchiveName.Get(), txtArchiveDate.Get()}) {
    if (label) label->overflow = engine::TextOverflow::Ellipsis;
  }
}

void SetWnd::OfferSaves(bool offered) {
  for (const engine::Ref<engine::Button>& ref : btnArchiveSave) Offer(ref.Get(), offered);
}

void SetWnd::OfferLoads() {
  const SaveAndLoadSys* saves = SaveAndLoadSys::Instance();
  const Service::SaveStore* store = saves ? saves->Store() : nullptr;
  for (int32_t index = 0; index < kSlotCount; ++index) {
    // A null archive disables the button, which covers an empty slot and a missing store alike.
    Offer(btnArchiveLoad[index].Get(), store && store->ArchiveAt(static_cast<size_t>(index)));
  }
}

}  // namespace GameData::Scripts::UIWnd
