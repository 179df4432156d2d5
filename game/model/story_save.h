#pragma once
// The story's state in a save slot and back. The slot's own layout (Archive: the scene, the
// stage as the scene script "SceneGo", the ids, the switches and properties) holds what it
// always held; what it cannot hold (the stage's rings, moves and pointer reactions with the time
// left of each, the barrage, the history) travels as StoryExtras in the save's companion file.
// A slot without extras (saved by an earlier game, or whose companion was lost) is restored from
// its layout alone: the stage from SceneGo, its pointer reactions from the saved item's script
// and set piece.
//
// Stable plot ids (the converter stamps them into the authoring text) make a slot land on the
// line it was saved at after the author inserts or removes lines elsewhere. When its line is
// gone, the slot lands on the nearest earlier line that still exists: the last line of its
// history the story still has, else its last dialogue, else the item numbered closest below it
// in its chapter, else the chapter's first line; the restore says so for a tip.
#include <optional>
#include <string>
#include <vector>

#include "game/model/plot_data.h"
#include "game/model/save_data.h"
#include "game/model/story_state.h"

namespace GameData::Scripts::Model {

/// The stage as a scene script: "ins:" + items from the last actor to the first, "|"-separated
/// (name, "+" for a ring that shows, ",x,y", and ",w,h" for a tap target), leaving out the ink
/// line; "" when nothing stands. Numbers have at most 7 significant digits.
std::string SceneGoOf(const std::vector<StageActor>& stage);

/// Fills the archive's CurrentPlot, CurrentSwitch and CurrentProperty from the state (SystemSet
/// and the slot's Id and Date are the caller's).
void WriteStory(const StoryState& state, Archive& archive);
/// A slot's archive of the state: its number, the save time ("yyyy/MM/dd HH:mm:ss"), the volumes
/// and looping sound, and the story (WriteStory).
Archive SlotArchive(const StoryState& state, int32_t slot, std::string date, SystemSet sound);
/// What the archive cannot hold of the state.
StoryExtras ExtrasOf(const StoryState& state);

/// A slot made a state again.
struct RestoredStory {
  StoryState state;
  /// Set when the saved line is gone from the story: the id it was saved at (state.plotId is the
  /// line it lands on instead).
  std::string movedFrom;
};

/// The state of a saved slot over the story data, with the extras when the companion file had
/// them for it. Nothing, with *problem (when given) saying why, when the slot's chapter is not in
/// the story or no line of it can be shown.
std::optional<RestoredStory> RestoreStory(const Archive& archive, const StoryExtras* extras, const PlotData* data,
                                          std::string* problem);

}  // namespace GameData::Scripts::Model
