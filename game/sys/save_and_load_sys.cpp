/*
 * Carries the story's state between PlayerData and the save store, and tells the player when that
 * goes wrong. Saving builds an archive from the live story and the sound volumes and hands it to
 * the store with the story's extras as JSON. Loading goes the other way: the slot is checked
 * first, then PlotSys makes it the running story. InitSys must run first, since without a store
 * each operation refuses or does nothing. Autosaves that cannot be written at once stay with the
 * store until Update, a load, a read or a flush settles them.
 */
#include "game/sys/save_and_load_sys.h"

#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/record/json_codec.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/date_util.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/model/interface_text.h"
#include "game/model/story_save.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"

namespace GameData::Scripts::Sys {
namespace {

using Config::PathDefine;
using Model::Archive;
using Model::PlayerData;
using Model::SaveData;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;

/// The story's state, which every save writes.
const Model::StoryState& Story() { return PlayerData::Instance()->story; }

}  // namespace

void SaveAndLoadSys::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
  // Dropped before the folder check, so a repeated call without a folder leaves no earlier store
  // in use.
  store_.reset();
  if (PathDefine::JSON_FOLDER().empty()) {
    NoltLog::LogError("SaveAndLoadSys: the platform has no persistent data folder; nothing can be saved");
    return;
  }
  store_ = std::make_unique<Service::SaveStore>(PathDefine::JSON_FOLDER());
}

Archive SaveAndLoadSys::BuildArchive(int32_t index) const {
  // A scratch archive that only collects the volumes; its SystemSet is moved into the slot's
  // archive and the rest is discarded.
  Archive sound;
  WriteSystemSet(sound);
  return Model::SlotArchive(Story(), index, NoltFramework::Util::DateUtil::DateTimeNow(), std::move(sound.SystemSet));
}

// Returns the saved scene's name, or nothing when the index is out of range, no story is on
// screen, there is no store or the write fails. Each refusal is logged, and the first three come
// before an archive is built.
std::optional<std::string> SaveAndLoadSys::Save(int32_t index) {
  if (index < 0 || index >= kSlotCount) {
    NoltLog::LogError("SaveAndLoadSys: there is no slot " + std::to_string(index) + "; nothing was saved");
    return std::nullopt;
  }
  if (!StoryOnScreen()) {
    NoltLog::LogError("SaveAndLoadSys: no story is on screen; slot " + std::to_string(index) + " was not written");
    return std::nullopt;
  }
  if (!store_) {
    NoltLog::LogError("SaveAndLoadSys: there is no save folder; slot " + std::to_string(index) + " was not written");
    return std::nullopt;
  }
  Archive archive = BuildArchive(index);
  // Copied now because the archive is moved into the store below, and its scene name could not be
  // relied on afterwards.
  std::string scene = archive.CurrentPlot.SceneName;
  const Service::SaveStore::Result saved =
      store_->Save(index, std::move(archive), engine::rec::ToJson(Model::ExtrasOf(Story())));
  if (!saved) {
    NoltLog::LogError("SaveAndLoadSys: slot " + std::to_string(index) + " was not saved: " + saved.reason);
    return std::nullopt;
  }
  return scene;
}

// The request is recorded even when nothing can be written yet. The archive is built only if the
// store wants it now and the story is on screen; otherwise Update tries again on later frames.
void SaveAndLoadSys::Autosave() {
  if (!store_) return;
  store_->RequestAutosave();
  if (store_->AutosaveWanted() && StoryOnScreen()) {
    store_->Autosave(BuildArchive(0), engine::rec::ToJson(Model::ExtrasOf(Story())));
  }
}

void SaveAndLoadSys::SettleAutosave() {
  // Asks whether an autosave is owed rather than wanted now, so Load, ReadSaveData and Flush can
  // settle one without waiting for Update.
  if (store_ && store_->AutosaveOwed() && StoryOnScreen()) {
    store_->Autosave(BuildArchive(0), engine::rec::ToJson(Model::ExtrasOf(Story())));
  }
}

void SaveAndLoadSys::Update() {
  if (!store_) return;
  if (store_->AutosaveWanted()) SettleAutosave();
  ShowNotices();
}

void SaveAndLoadSys::OnDestroy() {
  if (store_) store_->Flush();
}

// Every check that can refuse comes before anything of the running story is touched, so a refused
// load leaves the game as it was, apart from the settled autosave and the reloaded store.
bool SaveAndLoadSys::Load(int32_t index) {
  if (!store_) {
    RefuseLoad("there is no save folder");
    return false;
  }
  // Must come before LoadGame, which replaces the state this autosave is built from.
  SettleAutosave();
  store_->Reload();
  if (!store_->Blocked().empty()) {
    RefuseLoad("the save file cannot be read");
    return false;
  }
  // The sign is tested before the cast, because -1 as a size_t would become a huge index. The
  // pointer comes from the store and is used until LoadGame, so do not reload the store in
  // between.
  const Archive* archive = index >= 0 ? store_->ArchiveAt(static_cast<size_t>(index)) : nullptr;
  if (!archive) {
    RefuseLoad("slot " + std::to_string(index) + " holds no save");
    return false;
  }
  PlotSys* plot = PlotSys::Instance();
  if (!plot) {
    RefuseLoad("the scene has no PlotSys");
    return false;
  }
  std::string problem;
  if (!plot->CanLoadGame(*archive, &problem)) {
    RefuseLoad("slot " + std::to_string(index) + " " + problem);
    return false;
  }
  // Pending timer tasks belong to the story being left. They are cancelled only once the slot has
  // passed its checks, so a refusal keeps them running.
  if (Service::TimerSvc* timer = timerSvc.Get()) timer->DelAllTimeTask();
  const std::optional<Model::StoryExtras> extras = ExtrasAt(index);
  return plot->LoadGame(*archive, extras ? &*extras : nullptr);
}

std::optional<Model::StoryExtras> SaveAndLoadSys::ExtrasAt(int32_t index) const {
  const nlohmann::ordered_json& saved = store_->StoryStateAt(static_cast<size_t>(index));
  // No extras is a normal case and passes silently, while extras that do not parse are warned
  // about. Both return nothing, and the slot still loads without them.
  if (saved.is_null()) return std::nullopt;
  Model::StoryExtras extras;
  std::string problem;
  if (!engine::rec::FromJson(saved, extras, &problem)) {
    NoltLog::LogWarn("SaveAndLoadSys: the story state beside slot " + std::to_string(index) + " does not read (" +
                     problem + "); the slot loads from its layout alone");
    return std::nullopt;
  }
  return extras;
}

std::optional<SaveData> SaveAndLoadSys::ReadSaveData() {
  if (!store_) {
    NoltLog::LogError("SaveAndLoadSys: there is no save folder to read");
    return std::nullopt;
  }
  SettleAutosave();
  store_->Reload();
  if (!store_->Blocked().empty()) return std::nullopt;
  return store_->Records();
}

bool SaveAndLoadSys::Flush() {
  if (!store_) return false;
  SettleAutosave();
  // False therefore means either that there is no store or that the store's own flush failed.
  return static_cast<bool>(store_->Flush());
}

void SaveAndLoadSys::WaitForWriter() {
  if (store_) store_->WaitForWriter();
}

void SaveAndLoadSys::SetDurability(engine::Durability durability) {
  if (store_) store_->SetFlushToDisk(durability == engine::Durability::Flush);
}

void SaveAndLoadSys::WriteSystemSet(Archive& archive) const {
  const Service::AudioSvc* audio = audioSvc.Get();
  const engine::AudioSource* bg = audio ? audio->bgAudio.Get() : nullptr;
  const engine::AudioSource* ui = audio ? audio->uiAudio.Get() : nullptr;
  const PlayerData* player = PlayerData::Instance();
  Model::SystemSet set;
  // The playing source's volume wins; PlayerData's value stands in when the service or its source
  // is absent.
  set.Bgm = bg ? bg->Volume() : player->bgmVolume;
  set.Ui = ui ? ui->Volume() : player->uiVolume;
  if (audio && audio->LoopAssigned() && !LoopUi().empty()) set.LoopUi = LoopUi();
  archive.SystemSet = std::move(set);
}

const Model::CurrentPlot& SaveAndLoadSys::WriteCurrentPlot(Archive& archive) const {
  // WriteStory fills a scratch archive so that only the plot part reaches the caller's; the switch
  // and property writers below do the same.
  Archive story;
  Model::WriteStory(Story(), story);
  archive.CurrentPlot = std::move(story.CurrentPlot);
  return archive.CurrentPlot;
}

void SaveAndLoadSys::WriteCurrentSwitch(Archive& archive) const {
  Archive story;
  Model::WriteStory(Story(), story);
  archive.CurrentSwitch = std::move(story.CurrentSwitch);
}

void SaveAndLoadSys::WriteCurrentProperty(Archive& archive) const {
  Archive story;
  Model::WriteStory(Story(), story);
  archive.CurrentProperty = std::move(story.CurrentProperty);
}

const std::string& SaveAndLoadSys::LoopUi() const { return Story().scene.loopUi; }

bool SaveAndLoadSys::StoryOnScreen() {
  const PlotSys* plot = PlotSys::Instance();
  const NoltFramework::UIFram::WndBase* wnd = plot ? plot->plotWnd.Get() : nullptr;
  // Active in the hierarchy, so a window under a hidden parent counts as off screen too.
  return wnd && wnd->GetSceneObject()->ActiveInHierarchy();
}

void SaveAndLoadSys::RefuseLoad(const std::string& reason) {
  NoltLog::LogError("SaveAndLoadSys: nothing was loaded: " + reason);
  UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {Model::UiText("tip.load_failed")});
}

void SaveAndLoadSys::ShowNotices() {
  using Notice = Service::SaveStore::Notice;
  using Problem = Service::SaveStore::Problem;
  // Notices are taken on every call, even while a tip is showing, and wait in tips_ in the order
  // they came.
  for (const Notice& notice : store_->TakeNotices()) {
    switch (notice.kind) {
      case Notice::Kind::SetAside: tips_.push_back(Model::UiText("tip.saves_set_aside", {notice.detail})); break;
      case Notice::Kind::SlotUnreadable:
        tips_.push_back(Model::UiText("tip.slot_broken", {std::to_string(notice.slot)}));
        break;
      case Notice::Kind::Unreadable: tips_.push_back(Model::UiText("tip.saves_unreadable")); break;
      case Notice::Kind::AutosaveFailed:
        tips_.push_back(Model::UiText("tip.autosave_failed", {Model::UiText(notice.problem == Problem::TooLarge   ? "reason.too_large"
                                                                           : notice.problem == Problem::NoAccess ? "reason.no_access"
                                                                                                                 : "reason.unwritable")}));
        break;
    }
  }
  if (tips_.empty()) return;
  // One tip at a time: the next waits until the one on screen has gone.
  UIManager* ui = UIManager::Instance();
  const NoltFramework::UIFram::WndBase* tip = ui->FindWnd(UIWndType::TipWnd);
  if (tip && tip->GetSceneObject()->ActiveInHierarchy()) return;
  // A tip leaves the queue only if the window opened; otherwise the same one is tried next frame.
  if (ui->ShowWnd(UIWndType::TipWnd, true, {tips_.front()})) tips_.pop_front();
}

}  // namespace GameData::Scripts::Sys
