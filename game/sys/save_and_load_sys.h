#pragma once
// The three save slots, kept in one JSON file in the persistent data folder
// ("SAVE DATA/SaveData.json"). A save writes the story's state (Model::WriteStory: the scene, the
// stage as the scene script SceneGo, the story position, switches and properties) with the volumes
// and the looping interface sound into its slot, and replaces the whole file; what the slot's
// layout cannot hold (the stage's rings, moves and pointer reactions with their time left, the
// barrage, the history) goes into the companion file "SAVE DATA/StoryState.json", tied to the
// slot by a fingerprint of the slot's text, so a companion that does not belong to the slot is
// never used. A load hands a slot, and its extras, to PlotSys.LoadGame. Slot 0 is also the
// autosave, written on every tap on the dialogue box. Main thread only.
//
// The file is never lost or torn: it is replaced atomically (a temporary file beside it, flushed,
// renamed over it, the folder flushed), so a crash at any instant leaves the old file or the new
// one. A file that exists but cannot be used (unreadable, larger than kMaxSaveFileBytes, not JSON,
// or not the save records) is moved aside to "SaveData.json.corrupt" before a save starts a fresh
// one, with one error line naming both files. A slot that cannot be loaded (no file, no such slot,
// or a chapter the current story lacks) is refused with the tip "读取 SaveData 失败..." before
// anything of the running game changes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/platform/file_io.h"
#include "framework/util/singleton.h"
#include "game/model/save_data.h"
#include "game/model/story_state.h"
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/service/timer_svc.h"

namespace GameData::Scripts::Sys {

class SaveAndLoadSys : public NoltFramework::Util::MonoSingleton<SaveAndLoadSys> {
  NOLT_COMPONENT("SaveAndLoadSys")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Sys.SaveAndLoadSys";
  /// Number of slots; callers pass slot numbers 0 to kSlotCount - 1.
  static constexpr int32_t kSlotCount = 3;
  /// Largest save file read (three slots of a long story are a few hundred kilobytes).
  static constexpr size_t kMaxSaveFileBytes = 16u << 20;
  /// Appended to the save file's path for the copy of a file that could not be used.
  static constexpr const char* kCorruptSuffix = ".corrupt";
  /// The companion file beside the save file.
  static constexpr const char* kCompanionFile = "StoryState.json";
  /// The tip of a refused load.
  static constexpr const char* kLoadFailedTip = "读取 SaveData 失败...";

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;
  /// How hard replacing the save file works to survive a power loss (benchmarks compare NoFlush).
  engine::Durability saveDurability = engine::Durability::Flush;

  /// Takes the three services; when the save file does not exist, makes its folder. Once, at boot.
  void InitSys();
  /// Saves the story into the slot and replaces the file; the saved scene name, or nothing
  /// (logged, the file as it was) when no story window is on screen, the slot number is out of
  /// range or the file cannot be written.
  std::optional<std::string> Save(int32_t index);
  /// Loads the slot into the running game: all timer tasks are deleted, then PlotSys.LoadGame.
  /// False when the slot cannot be loaded: the tip "读取 SaveData 失败..." is shown, the reason
  /// logged, and the game left exactly as it was.
  bool Load(int32_t index);
  /// The file's records: no archives when there is no file; nothing (logged) when the file exists
  /// but cannot be read or is not a save file.
  std::optional<Model::SaveData> ReadSaveData() const;

  /// Fills archive.SystemSet: the two channel volumes, and LoopUi = the story's looping sound
  /// when the interface channel has a clip (else null).
  void WriteSystemSet(Model::Archive& archive) const;
  /// Fills archive.CurrentPlot from the story's state and returns it.
  const Model::CurrentPlot& WriteCurrentPlot(Model::Archive& archive) const;
  /// Fills archive.CurrentSwitch with the story's switches in the order they were set.
  void WriteCurrentSwitch(Model::Archive& archive) const;
  /// Fills archive.CurrentProperty with the story's properties in the order they were added.
  void WriteCurrentProperty(Model::Archive& archive) const;
  /// The interface sound that plays in a loop ("" for none), as the story says.
  const std::string& LoopUi() const;

  /// The save file's text: indented JSON, two spaces a level, one member a line, and a final
  /// line break.
  static std::string SaveDataText(const Model::SaveData& data);
  /// Whether the story window is on screen, so that there is a story to save.
  static bool StoryOnScreen();
  /// The fingerprint that ties a slot's companion entry to the slot: a 64-bit hash of the
  /// archive's compact JSON text, in hexadecimal.
  static std::string Fingerprint(const Model::Archive& archive);

 private:
  /// The records to save into: the file's, or none when there is none yet; a file that cannot be
  /// used is moved aside first. Nothing (logged) when it cannot be moved aside.
  std::optional<Model::SaveData> ReadSaveDataForSave() const;
  /// The companion's extras of the slot, when it has some that belong to archive.
  std::optional<Model::StoryExtras> ReadExtras(int32_t index, const Model::Archive& archive) const;
  /// Writes the slot's extras into the companion file (its other slots kept); a failure is logged
  /// and costs only the extras.
  void WriteExtras(int32_t index, const Model::Archive& archive, const Model::StoryExtras& extras) const;
  /// The tip of a refused load, with the reason logged.
  static void RefuseLoad(const std::string& reason);
};

}  // namespace GameData::Scripts::Sys
