#include "game/model/plot_graph.h"

#include "game/model/scene_script.h"
#include "game/model/text_util.h"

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
  for (std::string& target : ListenerTargets(NoltFramework::Util::TextUtil::Trim(item.Script))) {
    edges.push_back({PlotEdgeKind::Listener, std::move(target)});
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

bool CanFireHiddenEvent(const PlotItem& item) {
  return !item.ScriptId.empty() || PlacesHiddenEventTarget(NoltFramework::Util::TextUtil::Trim(item.Script));
}

}  // namespace GameData::Scripts::Model
