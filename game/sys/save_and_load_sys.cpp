/*
 * Keeps story saves as a list of archives in one JSON file. A save reads the whole list, builds an
 * archive from the audio channels, the story window, PlotSys and PlayerData, puts it at its index
 * and writes the list back; a load reads the same list, checks the slot and hands it to PlotSys.
 * Both go through ReadSaveFile, which tells an absent file, treated as an empty list, from an
 * unusable one, which refuses a load but is moved aside by a save. InitSys fills the service
 * references that the volume, music and timer steps use.
 */
#include "game/sys/save_and_load_sys.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "game/config/path_define.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/record/json_codec.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/date_util.h"
#include "framework/util/nolt_log.h"
#include "game/controller/bullet_ctro.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/script_sys.h"
#include "game/ui/plot_wnd.h"

namespace GameData::Scripts::Sys {
namespace {

using Config::PathDefine;
using Model::Archive;
using Model::PlayerData;
using Model::SaveData;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;

/// What reading the save file found.
struct SaveFile {
  enum class State { Missing, Read, Unusable } state = State::Missing;
  SaveData data;
  /// Why an unusable file could not be used.
  std::string problem;
};

// The state turns to Unusable as soon as something is found at the path and to Read only after the
// last step, so each early return in between reports a failure, with the reason left in problem by
// the step that failed.
SaveFile ReadSaveFile(const std::string& path) {
  SaveFile file;
  std::error_code ec;
  // The link itself is examined, not its target, so a link that points nowhere counts as an
  // existing file that cannot be read, not as a missing one.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return file;
  file.state = SaveFile::State::Unusable;
  std::string text;
  if (!engine::ReadFileLimited(path, SaveAndLoadSys::kMaxSaveFileBytes, &text, &file.problem)) return file;
  std::optional<nlohmann::ordered_json> json = engine::rec::ParseJson(text, &file.problem);
  if (!json) return file;
  if (!engine::rec::FromJson(*json, file.data, &file.problem)) return file;
  file.state = SaveFile::State::Read;
  return file;
}

/// A coordinate as the scene script writes it: at most 7 significant digits, "." as the decimal
/// point, no exponent for ordinary sizes (120, -35.5, 0.25).
std::string Coordinate(float value) {
  // Negative zero compares equal to 0, so this replaces it with plain zero and the text becomes
  // "0".
  if (value == 0) value = 0;  // no "-0"
  char buffer[32];
  // Seven digits hide float noise: 0.1f gives "0.1". From eight integer digits on the exponent
  // form appears, so 12345678 becomes "1.234568e+07", with its letter then made a capital. The
  // longest such text is well under 32 characters, so the result needs no overflow check.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  std::string text(buffer, result.ptr);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

/// The story window, when there is one.
UIWnd::PlotWnd* StoryWindow() {
  const PlotSys* plot = PlotSys::Instance();
  return plot ? plot->plotWnd.Get() : nullptr;
}

}  // namespace

void SaveAndLoadSys::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
  const std::string& path = PathDefine::SAVE_DATA_JSON_PATH();
  if (path.empty()) return;
  // This runs before the check for an existing save, because leftovers can lie beside a good file
  // too.
  if (int removed = engine::RemoveStaleTemporaries(path)) {
    NoltLog::LogWarn("SaveAndLoadSys: removed " + std::to_string(removed) +
                     " unfinished save(s) left by a game that stopped while saving");
  }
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
  // The write below replaces the whole file, so the other slots survive only because they are read
  // here first. Slot number and story window are checked earlier, so a refused save never moves an
  // unusable file aside.
  std::optional<SaveData> data = ReadSaveDataForSave();
  if (!data) return std::nullopt;

  Archive archive;
  archive.Id = index;
  archive.Date = NoltFramework::Util::DateUtil::DateTimeNow();
  WriteSystemSet(archive);
  WriteCurrentPlot(archive);
  WriteCurrentSwitch(archive);
  WriteCurrentProperty(archive);
  // Slots between the last stored one and this one receive the same save.
  auto& list = data->ArchiveList;
  while (list.size() < static_cast<size_t>(index)) list.push_back(archive);
  // The list now holds at least index entries: exactly index means append, more means the slot
  // exists and is overwritten. With one stored slot and index 2, the loop adds a copy at position
  // 1 and the save itself lands at position 2.
  if (list.size() == static_cast<size_t>(index)) {
    list.push_back(std::move(archive));
  } else {
    list[static_cast<size_t>(index)] = std::move(archive);
  }

  const std::string& path = PathDefine::SAVE_DATA_JSON_PATH();
  std::error_code ec;
  // The error code is not looked at here; what decides whether the save succeeded is the write
  // that follows.
  std::filesystem::create_directories(PathDefine::JSON_FOLDER(), ec);
  std::string error;
  if (!engine::WriteFileAtomic(path, SaveDataText(*data), &error, saveDurability)) {
    NoltLog::LogError("SaveAndLoadSys: slot " + std::to_string(index) + " was not saved: " + error);
    return std::nullopt;
  }
  // The name is read from the list because archive has been moved from by now.
  return data->ArchiveList[static_cast<size_t>(index)].CurrentPlot.SceneName;
}

// Each test that can refuse comes before the first change to the game. A missing file passes the
// first test as an empty list and is then refused as a slot that was never saved.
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
  // Deleting the tasks only after CanLoadGame has agreed keeps the running story's timers alive
  // when a load is refused; doing it before LoadGame keeps them from firing into the restored
  // story.
  if (Service::TimerSvc* timer = timerSvc.Get()) timer->DelAllTimeTask();
  return plot->LoadGame(archive);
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
  // The rename replaces an earlier file of that name, so only the latest unusable save is kept.
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    NoltLog::LogError("SaveAndLoadSys: the save file \"" + path + "\" cannot be used (" + file.problem +
                      ") nor moved aside to \"" + aside + "\" (" + ec.message() + "); it was left as it is");
    // Returning nothing makes Save stop before its write, which would otherwise replace the file
    // that could not be moved.
    return std::nullopt;
  }
  NoltLog::LogError("SaveAndLoadSys: the save file \"" + path + "\" cannot be used (" + file.problem +
                    "); it was kept as \"" + aside + "\" and a fresh save file is started");
  return SaveData{};
}

// A channel that is not there falls back to the volume held by PlayerData, so both volumes are
// filled either way.
void SaveAndLoadSys::WriteSystemSet(Archive& archive) const {
  const Service::AudioSvc* audio = audioSvc.Get();
  const engine::AudioSource* bg = audio ? audio->bgAudio.Get() : nullptr;
  const engine::AudioSource* ui = audio ? audio->uiAudio.Get() : nullptr;
  const PlayerData* player = PlayerData::Instance();
  Model::SystemSet set;
  set.Bgm = bg ? bg->Volume() : player->bgmVolume;
  set.Ui = ui ? ui->Volume() : player->uiVolume;
  // loopUi alone is not enough: the name is saved only while the channel also holds a clip.
  if (ui && ui->Clip() && !loopUi.empty()) set.LoopUi = loopUi;
  archive.SystemSet = std::move(set);
}

const Model::CurrentPlot& SaveAndLoadSys::WriteCurrentPlot(Archive& archive) const {
  Model::CurrentPlot current;
  const UIWnd::PlotWnd* wnd = StoryWindow();
  if (wnd) {
    current.BgPath = wnd->currentSceneImgPath;
    current.SceneName = wnd->SceneNameText();
    current.Date = wnd->DateText();
    current.SceneGo = SceneGoOf(wnd->SceneTrs());
  }
  const Service::AudioSvc* audio = audioSvc.Get();
  const engine::AudioSource* bg = audio ? audio->bgAudio.Get() : nullptr;
  // The stored value is a file name, not a clip name: a clip called "rain" is saved as "rain.mp3".
  if (const engine::AudioClip* clip = bg ? bg->Clip() : nullptr) current.Bgm = clip->Name() + ".mp3";
  if (const PlotSys* plot = PlotSys::Instance()) {
    current.LastDialoguePlotId = plot->lastDialoguePlotId;
    current.PlotId = plot->currentPlotId;
  }
  archive.CurrentPlot = std::move(current);
  return archive.CurrentPlot;
}

void SaveAndLoadSys::WriteCurrentSwitch(Archive& archive) const {
  Model::CurrentSwitch current;
  // Without a dictionary the list stays empty, and the archive still gets a fresh CurrentSwitch.
  if (const PlayerData::SwitchDic* switches = PlayerData::Instance()->SwitchEventDic()) {
    for (const auto& [id, value] : *switches) current.SwitchList.push_back({id, value});
  }
  archive.CurrentSwitch = std::move(current);
}

void SaveAndLoadSys::WriteCurrentProperty(Archive& archive) const {
  Model::CurrentProperty current;
  if (const PlayerData::PropertyDic* properties = PlayerData::Instance()->PropertyEventDic()) {
    for (const auto& [id, value] : *properties) current.PropertyList.push_back({id, value});
  }
  archive.CurrentProperty = std::move(current);
}

// Children are visited last to first, and each kept one adds "|" and its token. A first child Hero
// at 120,-35.5 with an active ring and a second child Tree at 0,40 give
// "ins:Tree,0,40|Hero+,120,-35.5", a form that ParseIns in the scene script code can read.
std::string SaveAndLoadSys::SceneGoOf(const engine::SceneObject* sceneTrs) {
  if (!sceneTrs) return "";
  std::string items;
  const std::vector<engine::SceneObject*> children = sceneTrs->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const engine::SceneObject* child = *it;
    const std::string& name = child->Name();
    // Shots in flight are as fleeting as effects: saved, they would stand up again as characters.
    if (name == ScriptSys::LINE_RENDER || name.starts_with("EF_") || child->GetComponent<Controller::BulletCtro>()) {
      continue;
    }
    std::string token = name;
    const engine::SceneObject* ring = child->Find("Around");
    if (ring && ring->ActiveSelf()) token += "+";
    // The comparison sees the plus already added, so a tap target with an active ring is written
    // without its size. That matches ParseIns, which wants a size only for the exact name.
    const bool target = token == ScriptSys::POINT_TARGET;
    const engine::Vec3 local = child->LocalPosition();
    const engine::Vec2 at = child->HasLayout() ? child->Layout().anchoredPosition : engine::Vec2{local.x, local.y};
    token += "," + Coordinate(at.x) + "," + Coordinate(at.y);
    if (target) {
      const engine::Vec2 size = child->RectSize();
      token += "," + Coordinate(size.x) + "," + Coordinate(size.y);
    }
    items += "|" + token;
  }
  // Each token was added with a leading bar, so the first character is cut off.
  return items.empty() ? "" : "ins:" + items.substr(1);
}

std::string SaveAndLoadSys::SaveDataText(const SaveData& data) {
  return engine::rec::DumpJson(engine::rec::ToJson(data), 2) + "\n";
}

bool SaveAndLoadSys::StoryOnScreen() {
  const UIWnd::PlotWnd* wnd = StoryWindow();
  // A window that is active itself but sits under an inactive parent does not count as on screen.
  return wnd && wnd->GetSceneObject()->ActiveInHierarchy();
}

void SaveAndLoadSys::RefuseLoad(const std::string& reason) {
  NoltLog::LogError("SaveAndLoadSys: nothing was loaded: " + reason);
  UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {std::string(kLoadFailedTip)});
}

}  // namespace GameData::Scripts::Sys
