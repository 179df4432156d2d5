/*
 * Moves a story back and forth along the places it has stopped at. Note appends a checkpoint after
 * a step that reached a new place; Back, Forward and BackTo move checkpoints between the two
 * stacks, and Restore then makes the story match the last one of behind_. History entries and
 * switches are not held in the checkpoints, so Restore cuts them from the live state into the
 * undone lists or takes them back from there.
 */
#include "game/model/rollback.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace GameData::Scripts::Model {

void Rollback::Note(Story& story) {
  const Waiting waiting = story.WaitingFor();
  if (waiting == Waiting::Nothing) {
    Clear();
    return;
  }
  if (story.SetPieceInProgress()) {
    Clear();
    return;
  }
  StoryState& state = story.State();
  if (!behind_.empty() && SamePlace(behind_.back(), state, waiting)) return;
  ahead_.clear();
  undone_.clear();
  undoneSwitches_.clear();
  Checkpoint checkpoint;
  // The parts that grow with the play are not copied: they are moved aside for the copy.
  std::vector<HistoryEntry> history = std::move(state.history);
  OrderedDic<std::string> switches = std::move(state.switches);
  OrderedDic<int32_t> properties = std::move(state.properties);
  checkpoint.state = state;
  state.history = std::move(history);
  state.switches = std::move(switches);
  state.properties = std::move(properties);
  checkpoint.switches = state.switches.Count();
  const bool sameProperties = !behind_.empty() && *behind_.back().properties == state.properties;
  checkpoint.properties = sameProperties ? behind_.back().properties
                                         : std::make_shared<const OrderedDic<int32_t>>(state.properties);
  checkpoint.historyEnd = story.HistoryDropped() + state.history.size();
  checkpoint.waiting = waiting;
  behind_.push_back(std::move(checkpoint));
  // The last checkpoint is the current place, so 129 of them allow 128 steps back.
  if (behind_.size() > kMaxSteps + 1) behind_.pop_front();
}

void Rollback::Clear() {
  behind_.clear();
  ahead_.clear();
  undone_.clear();
  undoneSwitches_.clear();
}

bool Rollback::SamePlace(const Checkpoint& checkpoint, const StoryState& state, Waiting waiting) {
  return checkpoint.waiting == waiting && checkpoint.state.plotId == state.plotId &&
         checkpoint.state.chapterId == state.chapterId;
}

bool Rollback::Back(Story& story) {
  if (behind_.size() < 2 || story.SetPieceInProgress()) return false;
  ahead_.push_back(std::move(behind_.back()));
  behind_.pop_back();
  Restore(story, behind_.back());
  return true;
}

bool Rollback::Forward(Story& story) {
  if (ahead_.empty()) return false;
  behind_.push_back(std::move(ahead_.back()));
  ahead_.pop_back();
  Restore(story, behind_.back());
  return true;
}

std::optional<size_t> Rollback::PlaceOf(uint64_t absolute) const {
  // The place an entry was shown at is the newest one that had shown no entry after it.
  for (size_t k = behind_.size(); k-- > 0;) {
    // With ends 5 and 7, entry 6 belongs to the second place (7 <= 7), while entry 5, added on
    // leaving the first, fails 7 <= 6 and leads back to the first.
    if (behind_[k].historyEnd <= absolute + 1) return k;
  }
  return std::nullopt;
}

bool Rollback::BackTo(Story& story, size_t historyIndex) {
  if (historyIndex >= story.State().history.size() || behind_.empty() || story.SetPieceInProgress()) return false;
  const std::optional<size_t> place = PlaceOf(story.HistoryDropped() + historyIndex);
  if (!place) return false;
  // Zero steps means the entry belongs to the current place: nothing moves and the call still
  // succeeds.
  const size_t steps = behind_.size() - 1 - *place;
  for (size_t k = 0; k < steps; ++k) {
    // Moved one by one from the back, so the nearest place ends up last in ahead_, where Forward
    // takes it.
    ahead_.push_back(std::move(behind_.back()));
    behind_.pop_back();
  }
  if (steps > 0) Restore(story, behind_.back());
  return true;
}

void Rollback::Restore(Story& story, const Checkpoint& checkpoint) {
  StoryState& state = story.State();
  std::vector<HistoryEntry> history = std::move(state.history);
  const uint64_t dropped = story.HistoryDropped();
  const uint64_t end = dropped + history.size();
  if (checkpoint.historyEnd < end) {
    // With 10 dropped and 5 held, end is 15; a checkpoint at 12 keeps 2 and cuts 3. A checkpoint
    // end at or below the dropped count keeps none.
    const size_t keep = checkpoint.historyEnd > dropped ? static_cast<size_t>(checkpoint.historyEnd - dropped) : 0;
    // The cut goes in front of what earlier steps back cut, which is later in the story, so
    // Forward can take from the front.
    undone_.insert(undone_.begin(), std::make_move_iterator(history.begin() + static_cast<ptrdiff_t>(keep)),
                   std::make_move_iterator(history.end()));
    history.resize(keep);
  } else if (checkpoint.historyEnd > end) {
    const size_t back = std::min<size_t>(static_cast<size_t>(checkpoint.historyEnd - end), undone_.size());
    history.insert(history.end(), std::make_move_iterator(undone_.begin()),
                   std::make_move_iterator(undone_.begin() + static_cast<ptrdiff_t>(back)));
    undone_.erase(undone_.begin(), undone_.begin() + static_cast<ptrdiff_t>(back));
  }
  // Switches only come, so the checkpoint's are the first of today's (a developer's import of
  // the event tables, which replaces them, is not undone).
  OrderedDic<std::string> switches = std::move(state.switches);
  if (checkpoint.switches <= switches.Count()) {
    std::vector<OrderedDic<std::string>::Entry> cut;
    switches.Truncate(checkpoint.switches, &cut);
    undoneSwitches_.insert(undoneSwitches_.begin(), std::make_move_iterator(cut.begin()),
                           std::make_move_iterator(cut.end()));
  }
  size_t back = 0;
  while (switches.Count() < checkpoint.switches && back < undoneSwitches_.size()) {
    switches.TryAdd(undoneSwitches_[back].first, undoneSwitches_[back].second);
    ++back;
  }
  undoneSwitches_.erase(undoneSwitches_.begin(), undoneSwitches_.begin() + static_cast<ptrdiff_t>(back));
  // Compared before the assignment below overwrites the chapter id; the chapter is indexed only
  // once the restored state is in place.
  const bool otherChapter = state.chapterId != checkpoint.state.chapterId;
  // The checkpoint's copy was taken with history, switches and properties moved aside, so all
  // three must be assigned after it.
  state = checkpoint.state;
  state.history = std::move(history);
  state.switches = std::move(switches);
  state.properties = *checkpoint.properties;
  if (otherChapter) story.IndexChapter();
}

}  // namespace GameData::Scripts::Model
