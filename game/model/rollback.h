#pragma once
// The way back through a play. At every place the story stops for the player (a line, a
// narration, a book page, an option) a checkpoint keeps the whole story state as it was when
// that place was first shown: switches, properties, the scene and its music, the stage. Back
// makes the state that of the place before, Forward that of the place after again, along the
// same path, until the player steps anywhere else (a tap, another choice), which drops the way
// forward. Rolled back past a choice, the option is offered again and another pick goes on from
// there. The history is the state's own, cut back with it and given back by Forward.
//
// A set piece in progress is a boundary: while one runs nothing is kept and the checkpoints
// before it go, so the way back ends at the first place after it. Nothing of this is saved: a
// load or a new game starts without a way back.
//
// A checkpoint costs what changed, not the size of the story's state: switches are only ever
// added between a new game and the next, so a checkpoint keeps their number and the way back cuts
// them back (and Forward gives them back), as it does the history; the properties are shared with
// the checkpoint before whenever they are the same.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "game/model/story.h"
#include "game/model/story_state.h"

namespace GameData::Scripts::Model {

class Rollback {
 public:
  /// Places kept behind the current one; older ones go.
  static constexpr size_t kMaxSteps = 128;

  /// After every step of the story: keeps a checkpoint when it stopped at a place other than the
  /// current checkpoint's (a step that keeps the place, such as a hidden event or time passing,
  /// changes nothing), and drops the way forward; see the file comment for set pieces. The story
  /// back at the start menu (nothing shown) forgets everything.
  void Note(Story& story);
  /// Forgets everything (a new game, a load).
  void Clear();

  /// Places the story can go back to, and forward to again.
  size_t Depth() const { return behind_.empty() ? 0 : behind_.size() - 1; }
  size_t AheadDepth() const { return ahead_.size(); }

  /// Makes the story's state that of the place before the current one (its chapter indexed
  /// again when it differs); false, nothing changed, when there is none.
  bool Back(Story& story);
  /// Makes it that of the place after again; false when the way forward is empty.
  bool Forward(Story& story);
  /// Goes back to the place where the history entry at index (of the state's history) was shown
  /// (an entry for a choice: the option it was taken at); false, nothing changed, when that place
  /// is not among the kept ones (too far back, or before a set piece).
  bool BackTo(Story& story, size_t historyIndex);

 private:
  struct Checkpoint {
    StoryState state;  ///< without its switches, properties and history
    size_t switches = 0;
    std::shared_ptr<const OrderedDic<int32_t>> properties;
    uint64_t historyEnd = 0;  ///< entries shown up to here, counting those the story dropped
    Waiting waiting = Waiting::Nothing;
  };
  /// Where the checkpoint for entry number absolute (counting dropped ones) is among behind_.
  std::optional<size_t> PlaceOf(uint64_t absolute) const;
  static bool SamePlace(const Checkpoint& checkpoint, const StoryState& state, Waiting waiting);
  /// Makes the state that checkpoint's, its history cut back or given back to its end.
  void Restore(Story& story, const Checkpoint& checkpoint);

  std::deque<Checkpoint> behind_;  ///< oldest first; the last is the current place
  std::vector<Checkpoint> ahead_;   ///< the nearest last
  /// History entries and switches cut by Back, in their order, for Forward to give back.
  std::vector<HistoryEntry> undone_;
  std::vector<OrderedDic<std::string>::Entry> undoneSwitches_;
};

}  // namespace GameData::Scripts::Model
