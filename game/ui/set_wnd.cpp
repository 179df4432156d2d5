#include "game/ui/set_wnd.h"

#include <any>
#include <optional>
#include <string>

#include "engine/audio/audio_source.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/date_util.h"
#include "framework/util/nolt_log.h"
#include "game/service/audio_svc.h"

namespace GameData::Scripts::UIWnd {
namespace {

using NoltFramework::UIFram::ParaList;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;
using Sys::SaveAndLoadSys;

/// Alpha of a disabled save button's label.
constexpr float kDisabledLabelAlpha = 0.45f;

/// The slot's folder under the window: "WndBg/Archive/" + the slot number.
std::string SlotPath(int32_t index) { return "WndBg/Archive/" + std::to_string(index); }

/// Sets the slider to the channel's volume without calling its listeners.
void ShowVolume(engine::Slider* slider, const engine::Ref<engine::AudioSource>& channel) {
  const engine::AudioSource* source = channel.Get();
  if (slider && source) slider->SetValueWithoutNotify(source->Volume());
}

}  // namespace

void SetWnd::InitWnd(const ParaList& paraList) {
  WndBase::InitWnd(paraList);
  txtClose = GetText("WndBg/txtClose");
  imgFullMask = GetImg("imgFullMask");
  bgmSlider = GetSlider("WndBg/Sound/BGM/Slider");
  audioSlider = GetSlider("WndBg/Sound/Audio/Slider");
  for (int32_t index = 0; index < kSlotCount; ++index) {
    btnArchiveSave[index] = GetBtn(SlotPath(index) + "/btnSave");
    btnArchiveLoad[index] = GetBtn(SlotPath(index) + "/btnLoad");
  }

  OnClickDown(txtClose ? txtClose->GetSceneObject() : nullptr, [this](const std::any&) { ClickTxtClose(); });
  OnClickDown(imgFullMask ? imgFullMask->GetSceneObject() : nullptr, [this](const std::any&) { ClickTxtClose(); });
  for (int32_t index = 0; index < kSlotCount; ++index) {
    engine::Button* save = btnArchiveSave[index].Get();
    engine::Button* load = btnArchiveLoad[index].Get();
    OnClick(save ? save->GetSceneObject() : nullptr, [this](const std::any& slot) {
      ClickBtnArchiveSave(std::any_cast<int32_t>(slot));
    }, index);
    OnClick(load ? load->GetSceneObject() : nullptr, [this](const std::any& slot) {
      ClickBtnArchiveLoad(std::any_cast<int32_t>(slot));
    }, index);
  }

  Service::AudioSvc* audio = audioSvc.Get();
  if (!audio) NoltLog::LogError("SetWnd: no AudioSvc; the volume sliders change nothing");
  const engine::Ref<engine::AudioSource> music = audio ? audio->bgAudio : engine::Ref<engine::AudioSource>();
  const engine::Ref<engine::AudioSource> sounds = audio ? audio->uiAudio : engine::Ref<engine::AudioSource>();
  ShowVolume(bgmSlider.Get(), music);
  ShowVolume(audioSlider.Get(), sounds);
  // Set up again (SetWndState) the window must not stack a second listener on each slider.
  const engine::Ref<Service::AudioSvc> service = audioSvc;
  if (engine::Slider* slider = bgmSlider.Get()) {
    slider->onValueChanged.RemoveAllListeners();
    slider->onValueChanged.AddListener([service](float value) {
      if (Service::AudioSvc* svc = service.Get()) svc->SetBgAudioVolume(value);
    });
  }
  if (engine::Slider* slider = audioSlider.Get()) {
    slider->onValueChanged.RemoveAllListeners();
    slider->onValueChanged.AddListener([service](float value) {
      if (Service::AudioSvc* svc = service.Get()) svc->SetUiAudioVolume(value);
    });
  }
}

void SetWnd::OnShow(const ParaList& paraList) {
  WndBase::OnShow(paraList);
  if (const Service::AudioSvc* audio = audioSvc.Get()) {
    ShowVolume(bgmSlider.Get(), audio->bgAudio);
    ShowVolume(audioSlider.Get(), audio->uiAudio);
  }
  OfferSaves(SaveAndLoadSys::StoryOnScreen());
  const SaveAndLoadSys* saves = SaveAndLoadSys::Instance();
  const Service::SaveStore* store = saves ? saves->Store() : nullptr;
  if (!store) {
    NoltLog::LogError("SetWnd: the scene has no save store; the slots cannot be shown");
    return;
  }
  // The slots as the store holds them: a slot never saved, or one that does not read, keeps its
  // labels as they are.
  for (int32_t index = 0; index < kSlotCount; ++index) {
    const Model::Archive* archive = store->ArchiveAt(static_cast<size_t>(index));
    if (!archive) continue;
    FindArchiveLabels(index);
    SetText(txtArchiveName.Get(), archive->CurrentPlot.SceneName);
    SetText(txtArchiveDate.Get(), archive->Date);
  }
}

void SetWnd::ClickBtnArchiveSave(int32_t index) {
  if (index < 0 || index >= kSlotCount || CheckBtnIsDontInteractable(btnArchiveSave[index].Get())) return;
  SaveAndLoadSys* saves = SaveAndLoadSys::Instance();
  const std::optional<std::string> name = saves ? saves->Save(index) : std::nullopt;
  if (!name) {
    UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {std::string(kSaveFailedTip)});
    return;
  }
  FindArchiveLabels(index);
  SetText(txtArchiveName.Get(), *name);
  SetText(txtArchiveDate.Get(), NoltFramework::Util::DateUtil::DateTimeNow());
}

void SetWnd::ClickBtnArchiveLoad(int32_t index) {
  if (SaveAndLoadSys* saves = SaveAndLoadSys::Instance()) {
    saves->Load(index);
  } else {
    NoltLog::LogError("SetWnd: the scene has no SaveAndLoadSys; nothing was loaded");
  }
  UIManager::Instance()->HideWnd(UIWndType::SetWnd);
}

void SetWnd::ClickTxtClose() {
  // Leaving the settings is when a player may stop playing: what the autosave holds goes to the disk.
  if (SaveAndLoadSys* saves = SaveAndLoadSys::Instance()) saves->Flush();
  UIManager::Instance()->HideWnd(UIWndType::SetWnd);
}

void SetWnd::FindArchiveLabels(int32_t index) {
  txtArchiveName = GetText(SlotPath(index) + "/ArchiveName/txtName");
  txtArchiveDate = GetText(SlotPath(index) + "/ArchiveName/txtDate");
  // The labels come from the save file: whatever it holds is cut to their boxes.
  for (engine::Text* label : {txtArchiveName.Get(), txtArchiveDate.Get()}) {
    if (label) label->overflow = engine::TextOverflow::Ellipsis;
  }
}

void SetWnd::OfferSaves(bool offered) {
  for (const engine::Ref<engine::Button>& ref : btnArchiveSave) {
    engine::Button* button = ref.Get();
    if (!button) continue;
    button->interactable = offered;
    if (engine::SceneObject* label = button->GetSceneObject()->Find("Text")) {
      if (auto* text = label->GetComponent<engine::Text>()) text->SetAlpha(offered ? 1.0f : kDisabledLabelAlpha);
    }
  }
}

}  // namespace GameData::Scripts::UIWnd
