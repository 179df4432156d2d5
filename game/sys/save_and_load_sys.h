#pragma once
// The three save slots, kept by the save store (Service::SaveStore) in "SAVE DATA/" of the
// persistent data folder: SaveData.json, read when the game boots and before a load, never per
// save. A save writes the story's state into its slot (Model::WriteStory: the scene, the stage as
// the scene script SceneGo, the story position, switches and properties) with the volumes and the
// looping interface sound; what the slot's layout cannot hold (the stage's rings, moves and
// pointer reactions with the time left of each, the barrage, the history: Model::StoryExtras)
// goes beside it into the store's StoryState.json. A load hands a slot and its extras to
// PlotSys.LoadGame. Main thread only.
//
// Slot 0 is also the autosave of every tap on the dialogue box: the tap asks for it, and the
// slot is built and handed to the store's writer thread at once when the writer can take it,
// else on the first frame it can while the story is on screen (the story's state is whole at
// every moment), so a long state is copied once per write, not per tap. A manual save writes at once and flushes; the
// settings window's close and the end of the game flush what is pending. A crash of the game
// loses at most the taps since the last finished write, a crash of the machine at most the last
// second; the file is never torn.
//
// What the store tells the player (a file set aside, a slot that does not read, an autosave that
// failed) is shown as a tip, one after another. A slot that cannot be loaded (no file, no such
// slot, or a chapter the current story lacks) is refused with the tip
// "读取 SaveData 失败..." before anything of the running game changes.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/platform/file_io.h"
#include "framework/util/singleton.h"
#include "game/model/save_data.h"
#include "game/model/story_state.h"
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/service/save_store.h"
#include "game/service/timer_svc.h"

namespace GameData::Scripts::Sys {

class SaveAndLoadSys : public NoltFramework::Util::MonoSingleton<SaveAndLoadSys> {
  NOLT_COMPONENT("SaveAndLoadSys")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Sys.SaveAndLoadSys";
  /// Number of slots; callers pass slot numbers 0 to kSlotCount - 1.
  static constexpr int32_t kSlotCount = Service::SaveStore::kSlotCount;
  /// Largest save file read, and so written.
  static constexpr size_t kMaxSaveFileBytes = Service::SaveStore::kMaxFileBytes;
  /// Appended to the save file's path for the copy of a file that could not be used.
  static constexpr const char* kCorruptSuffix = Service::SaveStore::kAsideSuffix;

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;
  /// Takes the three services and opens the save store on the save folder (reading the files).
  /// Once, at boot.
  void InitSys();
  /// Saves the live story into the slot and writes the file, flushed; the saved scene name, or
  /// nothing (logged, the file as it was) when no story window is on screen, the slot number is
  /// out of range or the file cannot be written.
  std::optional<std::string> Save(int32_t index);
  /// The autosave of a tap on the dialogue box: slot 0, through the store's writer (see above).
  void Autosave();
  /// Loads the slot into the running game: the owed autosave is handed over and the files read
  /// again, all timer tasks are deleted, then PlotSys.LoadGame. False when the slot cannot be
  /// loaded: the tip "读取 SaveData 失败..." is shown, the reason logged, and the game left
  /// exactly as it was.
  bool Load(int32_t index);
  /// The files' records read afresh, the owed and pending autosaves written first: no archives
  /// when there is no file; nothing (logged) when the files cannot be read.
  std::optional<Model::SaveData> ReadSaveData();
  /// Writes the owed and pending autosaves and flushes them to the disk (the settings window's
  /// close); false (logged) when that fails.
  bool Flush();
  /// Waits until the store's writer has written what it was handed (tests and tools).
  void WaitForWriter();
  /// How hard the saves work to survive a power loss (scratch folders of tools and benchmarks:
  /// NoFlush, still atomic against a crash of the game).
  void SetDurability(engine::Durability durability);
  /// The save store, null before InitSys or without a persistent data folder.
  const Service::SaveStore* Store() const { return store_.get(); }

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

  /// Whether the story window is on screen, so that there is a story to save.
  static bool StoryOnScreen();

 protected:
  /// Hands the owed autosave to the writer when it can take it and shows the store's notices.
  void Update() override;
  /// Flushes what is pending at the end of the game.
  void OnDestroy() override;

 private:
  /// The slot's archive from the live story: Id, the save time and the four Write parts.
  Model::Archive BuildArchive(int32_t index) const;
  /// Hands the owed autosave over now when the story is on screen.
  void SettleAutosave();
  /// The story's extras of the slot, as the store kept them beside it; none when it has none or
  /// they do not read (logged).
  std::optional<Model::StoryExtras> ExtrasAt(int32_t index) const;
  /// The tip of a refused load, with the reason logged.
  void RefuseLoad(const std::string& reason);
  /// Queues the store's notices as tips and shows the next when no tip is on screen.
  void ShowNotices();

  std::unique_ptr<Service::SaveStore> store_;
  std::deque<std::string> tips_;
};

}  // namespace GameData::Scripts::Sys
