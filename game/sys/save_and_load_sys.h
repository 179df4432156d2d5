#pragma once
// The three save slots, kept in one JSON file in the persistent data folder
// ("SAVE DATA/SaveData.json"). A save reads the file, fills its slot from the live story (volumes,
// the looping interface sound, the story window's scene and scripted objects, the story position,
// switches and properties) and replaces the whole file; a load hands a slot to PlotSys.LoadGame.
// Slot 0 is also the autosave, written on every tap on the dialogue box. Main thread only.
//
// The file is never lost or torn: it is replaced atomically (a temporary file beside it, flushed,
// renamed over it, the folder flushed), so a crash at any instant leaves the old file or the new
// one. A file that exists but cannot be used (unreadable, larger than kMaxSaveFileBytes, not JSON,
// or not the save records) is moved aside to "SaveData.json.corrupt" before a save starts a fresh
// one, with one error line naming both files. A slot that cannot be loaded (no file, no such slot,
// or a plot id that names no item of the current story) is refused with the tip
// "读取 SaveData 失败..." before anything of the running game changes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/platform/file_io.h"
#include "framework/util/singleton.h"
#include "game/model/save_data.h"
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/service/timer_svc.h"

namespace engine {
class SceneObject;
}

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
  /// The tip of a refused load.
  static constexpr const char* kLoadFailedTip = "读取 SaveData 失败...";

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;
  /// The interface sound that plays in a loop ("" for none): set by the story window's sounds and
  /// by a load, read by the save.
  std::string loopUi;
  /// How hard replacing the save file works to survive a power loss (benchmarks compare NoFlush).
  engine::Durability saveDurability = engine::Durability::Flush;

  /// Takes the three services; when the save file does not exist, makes its folder. Once, at boot.
  void InitSys();
  /// Saves the live story into the slot and replaces the file; the saved scene name, or nothing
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

  /// Fills archive.SystemSet: the two channel volumes, and LoopUi = loopUi when the interface
  /// channel has a clip (else null).
  void WriteSystemSet(Model::Archive& archive) const;
  /// Fills archive.CurrentPlot from the story window and PlotSys and returns it. Without a story
  /// window the scene members stay empty; without a music clip Bgm is "".
  const Model::CurrentPlot& WriteCurrentPlot(Model::Archive& archive) const;
  /// Fills archive.CurrentSwitch with PlayerData's switches in the order they were set.
  void WriteCurrentSwitch(Model::Archive& archive) const;
  /// Fills archive.CurrentProperty with PlayerData's properties in the order they were added.
  void WriteCurrentProperty(Model::Archive& archive) const;

  /// The scripted objects under sceneTrs as a scene script: "ins:" + items from the last child to
  /// the first, "|"-separated (name, "+" for an active orbit ring "Around", ",x,y" of the
  /// anchored position, and ",w,h" of the size for the tap target), skipping the line drawing
  /// "LineRender", effects "EF_…" and the barrage's shots in flight; "" when there is none.
  static std::string SceneGoOf(const engine::SceneObject* sceneTrs);
  /// The save file's text: indented JSON, two spaces a level, one member a line, and a final
  /// line break.
  static std::string SaveDataText(const Model::SaveData& data);
  /// Whether the story window is on screen, so that there is a story to save.
  static bool StoryOnScreen();

 private:
  /// The records to save into: the file's, or none when there is none yet; a file that cannot be
  /// used is moved aside first. Nothing (logged) when it cannot be moved aside.
  std::optional<Model::SaveData> ReadSaveDataForSave() const;
  /// The tip of a refused load, with the reason logged.
  static void RefuseLoad(const std::string& reason);
};

}  // namespace GameData::Scripts::Sys
