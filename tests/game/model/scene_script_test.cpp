/*
 * Checks how a scene script is cut up: semicolons part commands, a colon parts type from argument,
 * bars part items and commas part fields. Further tests cover the known command names, listener
 * ids and the hidden-event target. The last one runs script text through PlotEdges and the
 * hidden-event predicates of a plot item.
 */
#include "game/model/scene_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/model/plot_graph.h"

namespace GameData::Scripts::Model {
namespace {

using Items = std::vector<std::vector<std::string>>;

TEST(SceneScriptTest, SplitsCommandsTypesArgumentsItemsAndFields) {
  // Without a colon the type is repeated as the argument. With two colons the last piece wins, so
  // a:lost:kept gives a and kept. Empty commands are kept: a closing semicolon adds one, and ";;"
  // makes three.
  const struct {
    const char* script;
    std::vector<std::pair<std::string, std::string>> commands;
  } cases[] = {
      {"ins:危,100,50|兵+,-80,0", {{"ins", "危,100,50|兵+,-80,0"}}},
      {"relUIListener", {{"relUIListener", "relUIListener"}}},
      {"a:lost:kept", {{"a", "kept"}}},
      {"rel:PointTarget;", {{"rel", "PointTarget"}, {"", ""}}},
      {";;", {{"", ""}, {"", ""}, {"", ""}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const SceneCommand& command : ParseSceneScript(c.script)) got.emplace_back(command.type, command.argument);
    EXPECT_EQ(got, c.commands) << c.script;
  }
  // Fields stay text, so the plus remains part of the name and the minus part of the number.
  EXPECT_EQ(ParseSceneScript("ins:危,100,50|兵+,-80,0")[0].Items(), (Items{{"危", "100", "50"}, {"兵+", "-80", "0"}}));
  EXPECT_EQ(ParseSceneScript("point:1,2,3,4")[0].Items(), (Items{{"1", "2", "3", "4"}}));
}

TEST(SceneScriptTest, KnowsItsCommandsListenersAndHiddenEventTargets) {
  // Listener commands are known with text around their name, as c3insUIListenerA shows.
  for (const char* type : {"ins", "ins-ar", "rel", "move", "mr", "point", "relUIListener", "pro", "ef",
                           "insUIListener", "c3insUIListenerA"}) {
    EXPECT_TRUE((SceneCommand{type, ""}.IsKnown())) << type;
  }
  // Case and blanks count, and the beginning of a name is not enough.
  for (const char* type : {"Ins", "pont", " ins", "relUI"}) EXPECT_FALSE((SceneCommand{type, ""}.IsKnown())) << type;

  // An id is the whole command type, a dash and the item, so the leading x is kept. Neither ins
  // nor relUIListener adds a target.
  EXPECT_EQ(ListenerTargets("ins:危,1,1|兵,2,2;xinsUIListener:危|兵;relUIListener"),
            (std::vector<std::string>{"xinsUIListener-危", "xinsUIListener-兵"}));
  EXPECT_TRUE(ListenerTargets("ins:危,1,1").empty());
  EXPECT_TRUE(PlacesHiddenEventTarget("ins:危,1,1;point:160,160,620,380"));
  // Only the command counts: an ins whose item is called PointTarget puts no target down.
  EXPECT_FALSE(PlacesHiddenEventTarget("ins:PointTarget,1,1,2,2"));
}

TEST(PlotGraphTest, EdgesOfAnItemInOrder) {
  PlotItem option(PlotType::Option, "c1-p3", "o-null");
  option.GetEvents = GetEvents{"", "c1-p9", {{"s", "1", EventType::SwitchValue}}};
  option.Option->SelectList.resize(4);
  const char* targets[] = {"c1-p4", "c1-p5", "c1-p6", "c1-p7"};
  for (size_t k = 0; k < 4; ++k) option.Option->SelectList[k].NextPlotId = targets[k];
  option.Option->SelectList[1].Type = EventType::SpecialHide;
  option.Option->SelectList[3].Type = EventType::SpecialHide;
  // The blanks around the script do not reach the listener id in the last edge.
  option.Script = " insUIListener:危 ";
  EXPECT_EQ(PlotEdges(option), (std::vector<PlotEdge>{{PlotEdgeKind::NoMatch, "c1-p9"},
                                                      {PlotEdgeKind::Choice, "c1-p4", 1},
                                                      {PlotEdgeKind::Choice, "c1-p6", 3},
                                                      {PlotEdgeKind::HiddenChoice, "c1-p7", 4},
                                                      {PlotEdgeKind::Listener, "insUIListener-危"}}))
      << "the hidden choice that is not the last is never taken";
  EXPECT_TRUE(HasHiddenEvent(option));
  // The last choice gives the item a hidden event, but nothing in this script can trigger it until
  // a ScriptId is set.
  EXPECT_FALSE(CanFireHiddenEvent(option));
  option.ScriptId = "RepairTheDoor";
  EXPECT_TRUE(CanFireHiddenEvent(option));

  PlotItem line(PlotType::Dialog, "c1-p2", "c1-p3");
  EXPECT_EQ(PlotEdges(line), (std::vector<PlotEdge>{{PlotEdgeKind::Next, "c1-p3"}}));
  EXPECT_FALSE(HasHiddenEvent(line));
  line.SetEvents = SetEvents{EventType::SpecialHide, {}};
  line.Script = "point:1,1,0,0";
  EXPECT_TRUE(HasHiddenEvent(line));
  EXPECT_TRUE(CanFireHiddenEvent(line));
}

}  // namespace
}  // namespace GameData::Scripts::Model
