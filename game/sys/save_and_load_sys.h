#pragma once
// The three save slots, kept by the save store (Service::SaveStore) in "SAVE DATA/" of the
// persistent data folder: SaveData.json, read when the game boots and before a load, never per
// save. A save fills its slot from the live story (volumes, the looping interface sound, the
// story window's scene and scripted objects, the story position, switches and properties); a
// load hands a slot to PlotSys.LoadGame. Main thread only.
//
// Slot 0 is also the autosave of every tap on the dialogue box: the tap asks for it, and the
// slot is built and handed to the store's writer thread at once when the writer can take it,
// else on the first frame it can and the story is at rest (on screen, on an item, no fade), so a
// long state is copied once per write, not per tap. A manual save writes at once and flushes; the
// settings window's close and the end of the game flush what is pending. A crash of the game
// loses at most the taps since the last finished write, a crash of the machine at most the last
// second; the file is never torn.
//
// What the store tells the player (a file set aside, a slot that does not read, an autosave that
// failed) is shown as a tip, one after another. A slot that cannot be loaded (no file, no such
// slot, or a plot id that names no item of the current story) is refused with the tip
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
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/service/save_store.h"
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
  static constexpr int32_t kSlotCount = Service::SaveStore::kSlotCount;
  /// Largest save file read, and so written.
  static constexpr size_t kMaxSaveFileBytes = Service::SaveStore::kMaxFileBytes;
  /// Appended to the save file's path for the copy of a file that could not be used.
  static constexpr const char* kCorruptSuffix = Service::SaveStore::kAsideSuffix;
  /// The tip of a refused load.
  static constexpr const char* kLoadFailedTip = "读取 SaveData 失败...";

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;
  /// The interface sound that plays in a loop ("" for none): set by the story window's sounds and
  /// by a load, read by the save.
  std::string loopUi;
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
  /// Hands the owed autosave over now when the story is at rest.
  void SettleAutosave();
  /// Whether the story stands where a tap could have saved it: on screen, on an item of its
  /// chapter, no fade under way.
  static bool AtRest();
  /// The tip of a refused load, with the reason logged.
  void RefuseLoad(const std::string& reason);
  /// Queues the store's notices as tips and shows the next when no tip is on screen.
  void ShowNotices();

  std::unique_ptr<Service::SaveStore> store_;
  std::deque<std::string> tips_;
};

}  // namespace GameData::Scripts::Sys
