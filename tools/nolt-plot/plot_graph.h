#pragma once
// A chapter as a graph of its items, for the checks and views of the story's paths.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/model/plot_data.h"

namespace NoltTools {

struct ChapterGraph {
  /// For each item, the items of the chapter a step from it can lead to: its next id (not for an
  /// option), its gate's no-match id (when it has one), its scene script's tap targets, each
  /// choice's next id.
  std::vector<std::vector<size_t>> next;
  /// For each item, whether a step from it can leave the chapter's items for good: "end", a
  /// "next-" id, a target that names no item or an option without its choices (faults reported
  /// on their own), or a set piece (ScriptId), whose code may move the story itself.
  std::vector<bool> exits;

  /// The graph of a chapter whose items are indexed by plot id.
  static ChapterGraph Of(const GameData::Scripts::Model::Chapter& chapter,
                         const std::unordered_map<std::string, size_t>& index);

  /// Every id a step from item can lead to, in the order above.
  static std::vector<std::string> Targets(const GameData::Scripts::Model::PlotItem& item);
  /// The plot ids the item's scene script makes tappable objects jump to (type + "-" + name).
  static std::vector<std::string> ListenerTargets(const GameData::Scripts::Model::PlotItem& item);

  /// Which items a path from start reaches (start included).
  std::vector<bool> Reached(size_t start) const;

  /// The loops a player can enter and never leave: each a set of reached items that lead only to
  /// one another (a strongly connected set with no step out of it) and from which no path reaches
  /// an exit; an item that leads nowhere at all is such a set on its own. Each set in item order,
  /// the sets by their first item.
  std::vector<std::vector<size_t>> TrappedLoops(const std::vector<bool>& reached) const;
};

}  // namespace NoltTools
