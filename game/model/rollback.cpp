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
  Checkpoint checkpoint;
  // The history is the state's largest part and is not kept: it is moved aside for the copy.
  std::vector<HistoryEntry> history = std::move(state.history);
  checkpoint.state = state;
  state.history = std::move(history);
  checkpoint.historyEnd = story.HistoryDropped() + state.history.size();
  checkpoint.waiting = waiting;
  behind_.push_back(std::move(checkpoint));
  if (behind_.size() > kMaxSteps + 1) behind_.erase(behind_.begin());
}

void Rollback::Clear() {
  behind_.clear();
  ahead_.clear();
  undone_.clear();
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
    if (behind_[k].historyEnd <= absolute + 1) return k;
  }
  return std::nullopt;
}

bool Rollback::BackTo(Story& story, size_t historyIndex) {
  if (historyIndex >= story.State().history.size() || behind_.empty() || story.SetPieceInProgress()) return false;
  const std::optional<size_t> place = PlaceOf(story.HistoryDropped() + historyIndex);
  if (!place) return false;
  const size_t steps = behind_.size() - 1 - *place;
  for (size_t k = 0; k < steps; ++k) {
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
    const size_t keep = checkpoint.historyEnd > dropped ? static_cast<size_t>(checkpoint.historyEnd - dropped) : 0;
    undone_.insert(undone_.begin(), std::make_move_iterator(history.begin() + static_cast<ptrdiff_t>(keep)),
                   std::make_move_iterator(history.end()));
    history.resize(keep);
  } else if (checkpoint.historyEnd > end) {
    const size_t back = std::min<size_t>(static_cast<size_t>(checkpoint.historyEnd - end), undone_.size());
    history.insert(history.end(), std::make_move_iterator(undone_.begin()),
                   std::make_move_iterator(undone_.begin() + static_cast<ptrdiff_t>(back)));
    undone_.erase(undone_.begin(), undone_.begin() + static_cast<ptrdiff_t>(back));
  }
  const bool otherChapter = state.chapterId != checkpoint.state.chapterId;
  state = checkpoint.state;
  state.history = std::move(history);
  if (otherChapter) story.IndexChapter();
}

}  // namespace GameData::Scripts::Model
