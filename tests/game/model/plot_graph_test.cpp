/*
 * Checks which edges PlotEdges derives from a plot item, in what order, and when a hidden event
 * exists and can fire. One option and one line are changed step by step, so later checks rest on
 * earlier assignments.
 */
#include "game/model/plot_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameData::Scripts::Model {
namespace {

TEST(PlotGraphTest, EdgesOfAnItemInOrder) {
  PlotItem option(PlotType::Option, "c1-p3", "o-null");
  option.GetEvents = GetEvents{"", "c1-p9", {{"s", "1", EventType::SwitchValue}}};
  option.Option->SelectList.resize(4);
  const char* targets[] = {"c1-p4", "c1-p5", "c1-p6", "c1-p7"};
  for (size_t k = 0; k < 4; ++k) option.Option->SelectList[k].NextPlotId = targets[k];
  // Choices 2 and 4 are hidden. Edge numbers count from 1 over the full list, so dropping choice 2
  // leaves 1, 3 and 4.
  option.Option->SelectList[1].Type = EventType::SpecialHide;
  option.Option->SelectList[3].Type = EventType::SpecialHide;
  option.Script = " insUIListener:危 ";
  EXPECT_EQ(PlotEdges(option), (std::vector<PlotEdge>{{PlotEdgeKind::NoMatch, "c1-p9"},
                                                      {PlotEdgeKind::Choice, "c1-p4", 1},
                                                      {PlotEdgeKind::Choice, "c1-p6", 3},
                                                      {PlotEdgeKind::HiddenChoice, "c1-p7", 4},
                                                      {PlotEdgeKind::Listener, "insUIListener-危"}}))
      << "the hidden choice that is not the last is never taken";
  EXPECT_TRUE(HasHiddenEvent(option));
  EXPECT_FALSE(PutsDownHiddenEventTarget(option));
  EXPECT_FALSE(CanFireHiddenEvent(option));
  // A hidden event needs something to set it off: a script id here, a point command below.
  option.ScriptId = "RepairTheDoor";
  EXPECT_TRUE(CanFireHiddenEvent(option));

  PlotItem line(PlotType::Dialog, "c1-p2", "c1-p3");
  EXPECT_EQ(PlotEdges(line), (std::vector<PlotEdge>{{PlotEdgeKind::Next, "c1-p3"}}));
  EXPECT_FALSE(HasHiddenEvent(line));
  // The type alone makes the event; the list may be empty.
  line.SetEvents = SetEvents{EventType::SpecialHide, {}};
  line.Script = "point:1,1,0,0";
  EXPECT_TRUE(HasHiddenEvent(line));
  EXPECT_TRUE(CanFireHiddenEvent(line));
}

}  // namespace
}  // namespace GameData::Scripts::Model
