/*
 * Turns a chapter's items into a directed graph of positions and finds the places a reader can get
 * into but never out of. PlotEdges lists the steps one item can take, and ChapterGraph::Of
 * resolves their targets through the caller's id index into next and exits. Reached then walks
 * forward from a start item, and TrappedLoops takes that result to search only the items visited.
 * Both walks use explicit queues or stacks, so a long chapter does not deepen the call stack.
 */
#include "game/model/plot_graph.h"

#include <algorithm>
#include <deque>

#include "game/model/scene_script.h"

namespace GameData::Scripts::Model {

std::vector<PlotEdge> PlotEdges(const PlotItem& item) {
  std::vector<PlotEdge> edges;
  // Added even when NextPlotId is empty, so the caller sees a target that may resolve to nothing.
  // An option's own next id is left out because the chosen Select's is followed.
  if (item.PlotType != PlotType::Option) edges.push_back({PlotEdgeKind::Next, item.NextPlotId});
  if (item.GetEvents && !item.GetEvents->NoMatchNextPlotId.empty()) {
    edges.push_back({PlotEdgeKind::NoMatch, item.GetEvents->NoMatchNextPlotId});
  }
  if (item.PlotType == PlotType::Option && item.Option) {
    const auto& selects = item.Option->SelectList;
    for (size_t k = 0; k < selects.size(); ++k) {
      if (selects[k].Type != EventType::SpecialHide) {
        // Choice numbers are 1-based: the Select at k = 0 is recorded as choice 1.
        edges.push_back({PlotEdgeKind::Choice, selects[k].NextPlotId, k + 1});
      } else if (k + 1 == selects.size()) {
        // The hidden event takes the list's last choice; a hidden choice elsewhere is never taken.
        edges.push_back({PlotEdgeKind::HiddenChoice, selects[k].NextPlotId, k + 1});
      }
    }
  }
  namespace SceneScript = Model::SceneScript;
  for (const SceneScript::Command& command : SceneScript::Parse(item.Script)) {
    if (command.kind != SceneScript::Kind::InsUIListener) continue;
    for (const std::string& name : SceneScript::Items(command.argument)) {
      // A listener's target is composed, not stored: type "a" with the names "x" and "y" gives the
      // targets "a-x" and "a-y".
      edges.push_back({PlotEdgeKind::Listener, command.type + "-" + name});
    }
  }
  return edges;
}

bool HasHiddenEvent(const PlotItem& item) {
  switch (item.PlotType) {
    case PlotType::Dialog: return item.SetEvents && item.SetEvents->Type == EventType::SpecialHide;
    case PlotType::Option:
      // Only the last choice is tested, matching PlotEdges, which gives a HiddenChoice edge to no
      // other position.
      return item.Option && !item.Option->SelectList.empty() &&
             item.Option->SelectList.back().Type == EventType::SpecialHide;
    default: return false;
  }
}

bool PutsDownHiddenEventTarget(const PlotItem& item) {
  for (const Model::SceneScript::Command& command : Model::SceneScript::Parse(item.Script)) {
    if (command.kind == Model::SceneScript::Kind::Point) return true;
  }
  return false;
}

bool CanFireHiddenEvent(const PlotItem& item) { return !item.ScriptId.empty() || PutsDownHiddenEventTarget(item); }

// The index must map ids to positions within this chapter's list, since TrappedLoops uses the
// stored positions as subscripts unchecked.
ChapterGraph ChapterGraph::Of(const Chapter& chapter, const std::unordered_map<std::string, size_t>& index) {
  const auto& items = chapter.PlotItemList;
  ChapterGraph graph;
  graph.next.resize(items.size());
  graph.exits.resize(items.size(), false);
  for (size_t i = 0; i < items.size(); ++i) {
    const PlotItem& item = items[i];
    // An option without its choices is reported as a missing payload, not as a dead end.
    if (!item.ScriptId.empty() || (item.PlotType == PlotType::Option && !item.Option)) {
      graph.exits[i] = true;
    }
    const bool fires = CanFireHiddenEvent(item);
    for (const PlotEdge& edge : PlotEdges(item)) {
      // Without a way to fire the event the hidden choice is no way out; counting it could hide a
      // trap.
      if (edge.kind == PlotEdgeKind::HiddenChoice && !fires) continue;
      auto it = index.find(edge.target);
      if (it == index.end()) {
        // A target outside the index, such as "end" or an id beginning with "next-", leaves the
        // chapter. An item can have both an exit and steps within the chapter.
        graph.exits[i] = true;
      } else {
        graph.next[i].push_back(it->second);
      }
    }
  }
  return graph;
}

std::vector<bool> ChapterGraph::Reached(size_t start) const {
  std::vector<bool> reached(next.size(), false);
  // A start past the end, as in an empty chapter, reaches nothing.
  if (start >= next.size()) return reached;
  std::deque<size_t> queue{start};
  reached[start] = true;
  while (!queue.empty()) {
    size_t at = queue.front();
    queue.pop_front();
    for (size_t to : next[at]) {
      if (reached[to]) continue;
      // Marked when queued rather than when taken out, so an item enters the queue at most once
      // even in a cycle.
      reached[to] = true;
      queue.push_back(to);
    }
  }
  return reached;
}

// Expects reached to come from Reached on this same graph: it needs one entry per item, and must
// include the successors of each reached item for the search to stay among trapped items.
std::vector<std::vector<size_t>> ChapterGraph::TrappedLoops(const std::vector<bool>& reached) const {
  const size_t n = next.size();
  // Which items can reach an exit: a walk back from the exits along reversed steps.
  std::vector<std::vector<size_t>> previous(n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t to : next[i]) previous[to].push_back(i);
  }
  std::vector<bool> canLeave(n, false);
  std::deque<size_t> queue;
  for (size_t i = 0; i < n; ++i) {
    if (exits[i]) {
      canLeave[i] = true;
      queue.push_back(i);
    }
  }
  while (!queue.empty()) {
    size_t at = queue.front();
    queue.pop_front();
    for (size_t from : previous[at]) {
      if (!canLeave[from]) {
        canLeave[from] = true;
        queue.push_back(from);
      }
    }
  }
  // Every step from a trapped item leads to a trapped item. Their strongly connected sets
  // (Tarjan's algorithm, without recursion: a story can have a million items) that no step leaves
  // are the loops.
  auto trapped = [&](size_t i) { return reached[i] && !canLeave[i]; };
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<size_t> order(n, kNone), low(n, 0), component(n, kNone);
  std::vector<bool> onStack(n, false);
  std::vector<size_t> stack;
  std::vector<std::vector<size_t>> components;
  size_t counter = 0;
  struct Frame {
    size_t item;
    size_t edge;
  };
  std::vector<Frame> frames;
  for (size_t root = 0; root < n; ++root) {
    if (!trapped(root) || order[root] != kNone) continue;
    frames.push_back({root, 0});
    order[root] = low[root] = counter++;
    stack.push_back(root);
    onStack[root] = true;
    while (!frames.empty()) {
      Frame& frame = frames.back();
      size_t v = frame.item;
      if (frame.edge < next[v].size()) {
        // The edge counter advances before the push below, which may reallocate frames and
        // invalidate the reference; v is a copy for the same reason.
        size_t w = next[v][frame.edge++];
        if (order[w] == kNone) {
          order[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          frames.push_back({w, 0});
        } else if (onStack[w]) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      // v is the first-visited item of its component, whose members lie on the stack from v
      // upwards. With steps 0→1, 1→2, 2→1, low[2] drops to 1, so item 1 closes {2, 1} and item 0
      // then stands alone.
      if (low[v] == order[v]) {
        std::vector<size_t>& members = components.emplace_back();
        size_t w = kNone;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          component[w] = components.size() - 1;
          members.push_back(w);
        } while (w != v);
      }
      frames.pop_back();
      if (!frames.empty()) low[frames.back().item] = std::min(low[frames.back().item], low[v]);
    }
  }
  std::vector<std::vector<size_t>> loops;
  for (size_t c = 0; c < components.size(); ++c) {
    // Checked after the whole search, when component is final. In that example {0} is dropped
    // because 0 steps to 1, and {1, 2} stays. An item with no steps at all also passes, as a loop
    // of one.
    bool closed = std::all_of(components[c].begin(), components[c].end(), [&](size_t v) {
      return std::all_of(next[v].begin(), next[v].end(), [&](size_t w) { return component[w] == c; });
    });
    if (!closed) continue;
    std::vector<size_t> members = components[c];
    std::sort(members.begin(), members.end());
    loops.push_back(std::move(members));
  }
  // Loops share no items, so this orders them by their lowest position and keeps the result
  // stable.
  std::sort(loops.begin(), loops.end());
  return loops;
}

}  // namespace GameData::Scripts::Model
