#pragma once
// The story as a graph: the steps each plot item can lead to, one place for the check, the story
// graph and the play-through to read it from.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/model/plot_data.h"

namespace GameData::Scripts::Model {

enum class PlotEdgeKind {
  Next,          ///< the item's NextPlotId (shown or skipped by a property gate)
  NoMatch,       ///< the gate's NoMatchNextPlotId (a switch test failed)
  Choice,        ///< a visible choice's NextPlotId
  HiddenChoice,  ///< the hidden choice's NextPlotId, taken when its hidden event fires
  Listener,      ///< a scene-script tap listener's jump (insUIListener)
};

struct PlotEdge {
  PlotEdgeKind kind = PlotEdgeKind::Next;
  std::string target;
  size_t choice = 0;  ///< the choice's position from 1 (Choice, HiddenChoice)

  bool operator==(const PlotEdge&) const = default;
};

/// Every step the item can lead to, in this order: its next id (not for an option, whose own is a
/// placeholder), its gate's no-match id, its choices (a hidden choice only when it is the last,
/// the one the hidden event takes), its scene script's listener jumps.
std::vector<PlotEdge> PlotEdges(const PlotItem& item);

/// Whether the item has a hidden event: SpecialHide set events on a dialogue line, or an option
/// whose last choice is hidden.
bool HasHiddenEvent(const PlotItem& item);

/// Whether the item's scene script puts down a tap target that fires its hidden event ("point").
bool PutsDownHiddenEventTarget(const PlotItem& item);

/// Whether something can fire the item's hidden event: its scene script puts down a tap target
/// ("point") or it runs a set piece (ScriptId), which fires it when the player succeeds.
bool CanFireHiddenEvent(const PlotItem& item);

/// A chapter as a graph of its items' positions.
struct ChapterGraph {
  /// For each item, the items of the chapter a step from it can lead to (PlotEdges, a hidden
  /// choice only when something can fire it).
  std::vector<std::vector<size_t>> next;
  /// For each item, whether a step from it can leave the chapter's items for good: "end", a
  /// "next-" id, a target that names no item or an option without its choices (faults reported
  /// on their own), or a set piece (ScriptId), whose code may move the story itself.
  std::vector<bool> exits;

  /// The graph of a chapter whose items are indexed by plot id.
  static ChapterGraph Of(const Chapter& chapter, const std::unordered_map<std::string, size_t>& index);

  /// Which items a path from start reaches (start included).
  std::vector<bool> Reached(size_t start) const;

  /// The loops a player can enter and never leave: each a set of reached items that lead only to
  /// one another (a strongly connected set with no step out of it) and from which no path reaches
  /// an exit; an item that leads nowhere at all is such a set on its own. Each set in item order,
  /// the sets by their first item.
  std::vector<std::vector<size_t>> TrappedLoops(const std::vector<bool>& reached) const;
};

}  // namespace GameData::Scripts::Model
