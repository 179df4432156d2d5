#include "game/model/plot_graph.h"

#include "game/sys/scene_script.h"

namespace GameData::Scripts::Model {

std::vector<PlotEdge> PlotEdges(const PlotItem& item) {
  std::vector<PlotEdge> edges;
  if (item.PlotType != PlotType::Option) edges.push_back({PlotEdgeKind::Next, item.NextPlotId});
  if (item.GetEvents && !item.GetEvents->NoMatchNextPlotId.empty()) {
    edges.push_back({PlotEdgeKind::NoMatch, item.GetEvents->NoMatchNextPlotId});
  }
  if (item.PlotType == PlotType::Option && item.Option) {
    const auto& selects = item.Option->SelectList;
    for (size_t k = 0; k < selects.size(); ++k) {
      if (selects[k].Type != EventType::SpecialHide) {
        edges.push_back({PlotEdgeKind::Choice, selects[k].NextPlotId, k + 1});
      } else if (k + 1 == selects.size()) {
        // The hidden event takes the list's last choice; a hidden choice elsewhere is never taken.
        edges.push_back({PlotEdgeKind::HiddenChoice, selects[k].NextPlotId, k + 1});
      }
    }
  }
  namespace SceneScript = Sys::SceneScript;
  for (const SceneScript::Command& command : SceneScript::Parse(item.Script)) {
    if (command.kind != SceneScript::Kind::InsUIListener) continue;
    for (const std::string& name : SceneScript::Items(command.argument)) {
      edges.push_back({PlotEdgeKind::Listener, command.type + "-" + name});
    }
  }
  return edges;
}

bool HasHiddenEvent(const PlotItem& item) {
  switch (item.PlotType) {
    case PlotType::Dialog: return item.SetEvents && item.SetEvents->Type == EventType::SpecialHide;
    case PlotType::Option:
      return item.Option && !item.Option->SelectList.empty() &&
             item.Option->SelectList.back().Type == EventType::SpecialHide;
    default: return false;
  }
}

bool PutsDownHiddenEventTarget(const PlotItem& item) {
  for (const Sys::SceneScript::Command& command : Sys::SceneScript::Parse(item.Script)) {
    if (command.kind == Sys::SceneScript::Kind::Point) return true;
  }
  return false;
}

bool CanFireHiddenEvent(const PlotItem& item) { return !item.ScriptId.empty() || PutsDownHiddenEventTarget(item); }

}  // namespace GameData::Scripts::Model
