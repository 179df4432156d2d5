#pragma once
// The story as a graph: the steps each plot item can lead to, one place for the check, the story
// graph and the play-through to read it from.
#include <cstddef>
#include <string>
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

}  // namespace GameData::Scripts::Model
