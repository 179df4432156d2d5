#include "game/sys/save_and_load_sys.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/record/json_codec.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/date_util.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/model/story_save.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"

namespace GameData::Scripts::Sys {
namespace {

using Config::PathDefine;
using Model::Archive;
using Model::SaveData;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;
using Json = nlohmann::ordered_json;

/// What reading the save file found.
struct SaveFile {
  enum class State { Missing, Read, Unusable } state = State::Missing;
  SaveData data;
  /// Why an unusable file could not be used.
  std::string problem;
};

SaveFile ReadSaveFile(const std::string& path) {
  SaveFile file;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return file;
  file.state = SaveFile::State::Unusable;
  std::string text;
  if (!engine::ReadFileLimited(path, SaveAndLoadSys::kMaxSaveFileBytes, &text, &file.problem)) return file;
  std::optional<Json> json = engine::rec::ParseJson(text, &file.problem);
  if (!json) return file;
  if (!engine::rec::FromJson(*json, file.data, &file.problem)) return file;
  file.state = SaveFile::State::Read;
  return file;
}

std::string CompanionPath() { return PathDefine::JSON_FOLDER() + SaveAndLoadSys::kCompanionFile; }

/// The companion file's slots ({"Slots": [{"Archive": fingerprint, "Story": extras} or null, …]});
/// an empty list when there is none or it does not read.
Json ReadCompanion() {
  std::string text;
  std::error_code ec;
  if (!std::filesystem::exists(CompanionPath(), ec)) return Json::array();
  std::string problem;
  std::optional<Json> json;
  if (engine::ReadFileLimited(CompanionPath(), SaveAndLoadSys::kMaxSaveFileBytes, &text, &problem)) {
    json = engine::rec::ParseJson(text, &problem);
  }
  if (!json || !json->is_object() || !json->contains("Slots") || !(*json)["Slots"].is_array()) {
    NoltLog::LogWarn("SaveAndLoadSys: the companion file \"" + CompanionPath() + "\" is not used (" +
                     (problem.empty() ? "not a companion file" : problem) + "); the slots load without it");
    return Json::array();
  }
  return std::move((*json)["Slots"]);
}

/// The story system's state, which every save writes.
const Model::StoryState& Story() { return Model::PlayerData::Instance()->story; }

}  // namespace

void SaveAndLoadSys::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
  const std::string& path = PathDefine::SAVE_DATA_JSON_PATH();
  if (path.empty()) return;
  if (int removed = engine::RemoveStaleTemporaries(path)) {
    NoltLog::LogWarn("SaveAndLoadSys: removed " + std::to_string(removed) +
                     " unfinished save(s) left by a game that stopped while saving");
  }
  engine::RemoveStaleTemporaries(CompanionPath());
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return;
  std::filesystem::create_directories(PathDefine::JSON_FOLDER(), ec);
  if (ec) NoltLog::LogError("SaveAndLoadSys: cannot make the save folder \"" + PathDefine::JSON_FOLDER() + "\": " + ec.message());
}

std::optional<std::string> SaveAndLoadSys::Save(int32_t index) {
  if (index < 0 || index >= kSlotCount) {
    NoltLog::LogError("SaveAndLoadSys: there is no slot " + std::to_string(index) + "; nothing was saved");
    return std::nullopt;
  }
  if (!StoryOnScreen()) {
    NoltLog::LogError("SaveAndLoadSys: no story is on screen; slot " + std::to_string(index) + " was not written");
    return std::nullopt;
  }
  std::optional<SaveData> data = ReadSaveDataForSave();
  if (!data) return std::nullopt;

  Archive archive;
  archive.Id = index;
  archive.Date = NoltFramework::Util::DateUtil::DateTimeNow();
  WriteSystemSet(archive);
  Model::WriteStory(Story(), archive);
  // Slots between the last stored one and this one receive the same save.
  auto& list = data->ArchiveList;
  while (list.size() < static_cast<size_t>(index)) list.push_back(archive);
  if (list.size() == static_cast<size_t>(index)) {
    list.push_back(archive);
  } else {
    list[static_cast<size_t>(index)] = archive;
  }

  const std::string& path = PathDefine::SAVE_DATA_JSON_PATH();
  std::error_code ec;
  std::filesystem::create_directories(PathDefine::JSON_FOLDER(), ec);
  // The companion first: a crash between the two writes costs only this slot's extras, which no
  // longer match the slot the file still holds.
  WriteExtras(index, archive, Model::ExtrasOf(Story()));
  std::string error;
  if (!engine::WriteFileAtomic(path, SaveDataText(*data), &error, saveDurability)) {
    NoltLog::LogError("SaveAndLoadSys: slot " + std::to_string(index) + " was not saved: " + error);
    return std::nullopt;
  }
  return archive.CurrentPlot.SceneName;
}

bool SaveAndLoadSys::Load(int32_t index) {
  std::optional<SaveData> data = ReadSaveData();
  if (!data) {
    RefuseLoad("the save file cannot be read");
    return false;
  }
  if (index < 0 || static_cast<size_t>(index) >= data->ArchiveList.size()) {
    RefuseLoad("slot " + std::to_string(index) + " was never saved");
    return false;
  }
  PlotSys* plot = PlotSys::Instance();
  if (!plot) {
    RefuseLoad("the scene has no PlotSys");
    return false;
  }
  const Archive& archive = data->ArchiveList[static_cast<size_t>(index)];
  std::string problem;
  if (!plot->CanLoadGame(archive, &problem)) {
    RefuseLoad("slot " + std::to_string(index) + " " + problem);
    return false;
  }
  if (Service::TimerSvc* timer = timerSvc.Get()) timer->DelAllTimeTask();
  const std::optional<Model::StoryExtras> extras = ReadExtras(index, archive);
  return plot->LoadGame(archive, extras ? &*extras : nullptr);
}

std::optional<SaveData> SaveAndLoadSys::ReadSaveData() const {
  const std::string& path = PathDefine::SAVE_DATA_JSON_PATH();
  SaveFile file = ReadSaveFile(path);
  if (file.state == SaveFile::State::Unusable) {
    NoltLog::LogError("SaveAndLoadSys: the save file \"" + path + "\" cannot be used: " + file.problem);
    return std::nullopt;
  }
  return std::move(file.data);
}

std::optional<SaveData> SaveAndLoadSys::ReadSaveDataForSave() const {
  const std::string& path = PathDefine::SAVE_DATA_JSON_PATH();
  SaveFile file = ReadSaveFile(path);
  if (file.state != SaveFile::State::Unusable) return std::move(file.data);
  // Moved, not copied: the bytes stay exactly as they were, whatever their size.
  const std::string aside = path + kCorruptSuffix;
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    NoltLog::LogError("SaveAndLoadSys: the save file \"" + path + "\" cannot be used (" + file.problem +
                      ") nor moved aside to \"" + aside + "\" (" + ec.message() + "); it was left as it is");
    return std::nullopt;
  }
  NoltLog::LogError("SaveAndLoadSys: the save file \"" + path + "\" cannot be used (" + file.problem +
                    "); it was kept as \"" + aside + "\" and a fresh save file is started");
  return SaveData{};
}

std::string SaveAndLoadSys::Fingerprint(const Archive& archive) {
  // FNV-1a, 64 bits: cheap, and any change of the slot's text changes it.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : engine::rec::DumpJson(engine::rec::ToJson(archive), -1)) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::optional<Model::StoryExtras> SaveAndLoadSys::ReadExtras(int32_t index, const Archive& archive) const {
  const Json slots = ReadCompanion();
  if (index < 0 || static_cast<size_t>(index) >= slots.size()) return std::nullopt;
  const Json& entry = slots[static_cast<size_t>(index)];
  if (!entry.is_object() || !entry.contains("Archive") || entry["Archive"] != Fingerprint(archive)) {
    NoltLog::LogWarn("SaveAndLoadSys: the companion file holds nothing for slot " + std::to_string(index) +
                     " as it is now; it loads from the slot alone");
    return std::nullopt;
  }
  Model::StoryExtras extras;
  std::string problem;
  if (!entry.contains("Story") || !engine::rec::FromJson(entry["Story"], extras, &problem)) {
    NoltLog::LogWarn("SaveAndLoadSys: slot " + std::to_string(index) + "'s extras do not read (" + problem +
                     "); it loads from the slot alone");
    return std::nullopt;
  }
  return extras;
}

void SaveAndLoadSys::WriteExtras(int32_t index, const Archive& archive, const Model::StoryExtras& extras) const {
  Json slots = ReadCompanion();
  while (slots.size() < static_cast<size_t>(index)) slots.push_back(Json(nullptr));
  Json entry = {{"Archive", Fingerprint(archive)}, {"Story", engine::rec::ToJson(extras)}};
  if (slots.size() == static_cast<size_t>(index)) {
    slots.push_back(std::move(entry));
  } else {
    slots[static_cast<size_t>(index)] = std::move(entry);
  }
  std::string error;
  if (!engine::WriteFileAtomic(CompanionPath(), engine::rec::DumpJson(Json{{"Slots", std::move(slots)}}, 2) + "\n",
                               &error, saveDurability)) {
    NoltLog::LogError("SaveAndLoadSys: the story's extras of slot " + std::to_string(index) +
                      " were not saved (the slot loads without them): " + error);
  }
}

void SaveAndLoadSys::WriteSystemSet(Archive& archive) const {
  const Service::AudioSvc* audio = audioSvc.Get();
  const engine::AudioSource* bg = audio ? audio->bgAudio.Get() : nullptr;
  const engine::AudioSource* ui = audio ? audio->uiAudio.Get() : nullptr;
  const Model::PlayerData* player = Model::PlayerData::Instance();
  Model::SystemSet set;
  set.Bgm = bg ? bg->Volume() : player->bgmVolume;
  set.Ui = ui ? ui->Volume() : player->uiVolume;
  if (ui && ui->Clip() && !LoopUi().empty()) set.LoopUi = LoopUi();
  archive.SystemSet = std::move(set);
}

const Model::CurrentPlot& SaveAndLoadSys::WriteCurrentPlot(Archive& archive) const {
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

std::string SaveAndLoadSys::SaveDataText(const SaveData& data) {
  return engine::rec::DumpJson(engine::rec::ToJson(data), 2) + "\n";
}

bool SaveAndLoadSys::StoryOnScreen() {
  const PlotSys* plot = PlotSys::Instance();
  const NoltFramework::UIFram::WndBase* wnd = plot ? plot->plotWnd.Get() : nullptr;
  return wnd && wnd->GetSceneObject()->ActiveInHierarchy();
}

void SaveAndLoadSys::RefuseLoad(const std::string& reason) {
  NoltLog::LogError("SaveAndLoadSys: nothing was loaded: " + reason);
  UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {std::string(kLoadFailedTip)});
}

}  // namespace GameData::Scripts::Sys
