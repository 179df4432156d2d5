// The event tables of WritePlotDataXmlSys (built, written, imported), the current-state files
// and clearing the switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/core/world.h"
#include "engine/record/xml_codec.h"
#include "framework/util/nolt_log.h"
#include "game/sys/player_data.h"
#include "game/sys/write_plot_data_xml_sys.h"
#include "support/temp_dir.h"

namespace GameData::Scripts::Sys {
namespace {

using engine::LogSeverity;
using Model::EventType;
using Model::PlayerData;
using Model::SetEvent;
using NoltFramework::Util::NoltLog;
using Sys = WritePlotDataXmlSys;

// Tests the table functions without booting a game: the story is built from short XML strings, the
// files go to a temp folder, and a bare runtime with a log capture is enough around them.
class EventTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { NoltLog::InitEngine(); }

  /// Plot data of one chapter made of the given Plot elements.
  static Model::PlotData Story(const std::string& plots) {
    // The text goes through the same XML reader as a story file, so events arrive with their types
    // already parsed. A mistake in a test's XML fails here with the reader's message.
    Model::PlotData data;
    std::string error;
    EXPECT_TRUE(engine::rec::FromXmlString("<PlotData><Chapter Id=\"c1\">" + plots + "</Chapter></PlotData>", data,
                                           &error))
        << error;
    return data;
  }
  /// An option item whose choices set the given SetEvent elements, one choice each.
  static std::string Option(const std::string& id, const std::vector<std::string>& choices) {
    // Every choice ends the story at once, since only its events matter to these tests. Several
    // Set strings joined in one entry belong to the same choice.
    std::string xml = "<Plot PlotId=\"" + id + "\" PlotType=\"Option\"><Option>";
    for (const std::string& sets : choices) {
      xml += "<Select NextPlotId=\"end\"><SetEvents>" + sets + "</SetEvents><Content>选</Content></Select>";
    }
    return xml + "</Option></Plot>";
  }
  static std::string Set(const std::string& id, const std::string& value, const char* type = "SwitchValue") {
    return "<SetEvent Id=\"" + id + "\" Value=\"" + value + "\" EventType=\"" + type + "\" />";
  }
  // Flattens each event to Id=Value, so that one comparison checks contents and order together.
  static std::vector<std::string> Ids(const std::vector<SetEvent>& list) {
    std::vector<std::string> ids;
    for (const SetEvent& e : list) ids.push_back(e.Id + "=" + e.Value);
    return ids;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  nolt::testing::TempDir dir{"nolt-events"};
};

TEST_F(EventTablesTest, TablesHoldTheChoicesEventsFirstOfEachIdSortedById) {
  // The story holds one instance of each case: a dialogue item with events of its own, ids set by
  // more than one choice, a SpecialHide event among the switches, and a choice without any
  // SetEvents.
  Model::PlotData data = Story(
      "<Plot PlotId=\"c1-p1\" PlotType=\"Dialog\"><SetEvents>" + Set("A0-对白", "x") + Set("勇气", "5", "Property") +
      "</SetEvents><Dialog /></Plot>" +
      Option("c1-p2", {Set("c2-救人", "true", "SwitchBool") + Set("B2", "b") + Set("勇气", "1", "Property"),
                       Set("c2-救人", "false", "SwitchBool") + Set("勇气", "3", "Property"),
                       Set("A1", "a") + Set("B1", "hide", "SpecialHide") + Set("细心", "2", "Property")}) +
      "<Plot PlotId=\"c1-p3\" PlotType=\"Option\"><Option><Select NextPlotId=\"end\"><Content>无</Content></Select>"
      "</Option></Plot>");
  Sys::EventTables tables = Sys::BuildEventTables(data);
  // The story sets c2-救人, B2, A1 and B1 in that order, and sorting gives A1, B1, B2, c2-救人. The
  // second choice's false for c2-救人 is dropped as a repeat.
  EXPECT_EQ(Ids(tables.switches.SwitchSetEventList), (std::vector<std::string>{"A1=a", "B1=hide", "B2=b", "c2-救人=true"}))
      << "the dialogue item's own events stay out; the first value of c2-救人 is kept";
  EXPECT_TRUE(tables.switches.PropertySetEventList.empty());
  // 勇气 is set to 5 by the dialogue item, then to 1 and 3 by choices. The 5 is ignored, the 1 is
  // the first from a choice and stays, and the 3 is neither added to it nor put in its place.
  EXPECT_EQ(Ids(tables.properties.PropertySetEventList), (std::vector<std::string>{"勇气=1", "细心=2"}));
  EXPECT_TRUE(tables.properties.SwitchSetEventList.empty());
  // Whatever is not a Property goes to the switch table and keeps its own type, so SpecialHide is
  // still told apart there.
  EXPECT_EQ(tables.switches.SwitchSetEventList[1].EventType, EventType::SpecialHide);
}

TEST_F(EventTablesTest, WrittenTablesHoldOneKindOfElementEachAndReadBack) {
  Sys::EventTables tables = Sys::BuildEventTables(Story(Option(
      "c1-p1", {Set("s", "1"), "<SetEvent Id=\"勇气\" Value=\"2\" EventType=\"Property\" Des=\"壮胆\" />"})));
  const std::string switchPath = dir / "SwitchEventData.xml";
  const std::string propertyPath = dir / "PropertyEventData.xml";
  // One call writes both files, and its result is true only if both were written.
  ASSERT_TRUE(Sys::WriteEventTables(tables, switchPath, propertyPath));
  EXPECT_TRUE(log.Contains("导出 Switch 事件表 xml 成功...", LogSeverity::Warning));
  EXPECT_TRUE(log.Contains("导出 Property 事件表 xml 成功...", LogSeverity::Warning));

  pugi::xml_document switches;
  ASSERT_TRUE(switches.load_string(Read(switchPath).c_str()));
  pugi::xml_node root = switches.child("EventData");
  EXPECT_TRUE(root.child("SwitchSetEvent"));
  EXPECT_FALSE(root.child("PropertySetEvent"));
  // Only the property event was given a Des, so the two files show both cases: attribute left out
  // here, attribute kept below.
  EXPECT_FALSE(root.child("SwitchSetEvent").attribute("Des")) << "an empty Des is left out";
  EXPECT_STREQ(root.child("SwitchSetEvent").attribute("EventType").value(), "SwitchValue");

  pugi::xml_document properties;
  ASSERT_TRUE(properties.load_string(Read(propertyPath).c_str()));
  EXPECT_FALSE(properties.child("EventData").child("SwitchSetEvent"));
  EXPECT_STREQ(properties.child("EventData").child("PropertySetEvent").attribute("Des").value(), "壮胆");

  log.Clear();
  // The folder missing does not exist, so the switch file cannot be written. The property table is
  // written all the same, but the call as a whole returns false.
  EXPECT_FALSE(Sys::WriteEventTables(tables, dir / "missing/SwitchEventData.xml", propertyPath));
  EXPECT_FALSE(log.Contains("导出 Switch 事件表 xml 成功...")) << "no success line after a failed write";
  EXPECT_TRUE(log.Contains("导出 Property 事件表 xml 成功..."));
}

TEST_F(EventTablesTest, CurrentStateFilesListTheMapsInOrder) {
  // An empty map still gives a file that parses, holding a root element without children.
  PlayerData::SwitchDic switches;
  ASSERT_TRUE(Sys::ExportCurrentSwitch(&switches, dir / "CurrentSwitch.xml"));
  pugi::xml_document empty;
  ASSERT_TRUE(empty.load_string(Read(dir / "CurrentSwitch.xml").c_str()));
  pugi::xml_node root = empty.child("CurrentSwitch");
  ASSERT_TRUE(root);
  EXPECT_STREQ(root.attribute("name").value(), "当前所有开关事件");
  EXPECT_EQ(std::distance(root.attributes_begin(), root.attributes_end()), 1) << "the name alone";
  EXPECT_FALSE(root.first_child());
  EXPECT_TRUE(log.Contains("保存 当前已激活开关事件 成功...", LogSeverity::Info));

  // c2-b is added before c1-a on purpose: these files keep the order of the map, unlike the event
  // tables, which are sorted by id.
  switches.TryAdd("c2-b", "true");
  switches.TryAdd("c1-a", "实话");
  PlayerData::PropertyDic properties;
  properties.Set("勇气", -2);
  properties.Set("危澜", 3);
  ASSERT_TRUE(Sys::ExportCurrentSwitch(&switches, dir / "CurrentSwitch.xml"));
  ASSERT_TRUE(Sys::ExportCurrentProperty(&properties, dir / "CurrentProperty.xml"));
  const std::string switchXml = Read(dir / "CurrentSwitch.xml");
  // The file must begin with the three bytes of the UTF-8 byte order mark, directly followed by
  // the XML declaration.
  EXPECT_TRUE(switchXml.starts_with("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << switchXml;
  // Switch elements carry their value in Vaule and property elements in Value. The names are part
  // of the file format, so whoever reads these files has to use the same ones.
  EXPECT_NE(switchXml.find("  <Switch Id=\"c2-b\" Vaule=\"true\" />\n  <Switch Id=\"c1-a\" Vaule=\"实话\" />"),
            std::string::npos)
      << switchXml;
  const std::string propertyXml = Read(dir / "CurrentProperty.xml");
  EXPECT_NE(propertyXml.find("<CurrentProperty name=\"当前所有角色属性数值\">\n  <Property Id=\"勇气\" Value=\"-2\" />\n"
                             "  <Property Id=\"危澜\" Value=\"3\" />"),
            std::string::npos)
      << propertyXml;
  EXPECT_TRUE(log.Contains("保存 当前所有角色属性数值 成功...", LogSeverity::Info));

  log.Clear();
  // A null map is accepted and counts as success; an unwritable path, as in the next call, returns
  // false and logs an error.
  EXPECT_TRUE(Sys::ExportCurrentProperty(nullptr, dir / "NoGame.xml")) << "before a game: the root alone";
  EXPECT_FALSE(Sys::ExportCurrentSwitch(&switches, dir / "missing/CurrentSwitch.xml"));
  EXPECT_TRUE(log.Contains("CurrentSwitch was not saved", LogSeverity::Error));
  EXPECT_FALSE(log.Contains("保存 当前已激活开关事件 成功..."));
}

TEST_F(EventTablesTest, ImportReplacesHeldValuesAndKeepsGoingPastBadParts) {
  PlayerData& player = *PlayerData::Instance();
  // Installing empty maps puts the player in the state of a running game, so the import finds maps
  // to change instead of creating them.
  player.SetSwitchEventDic({});
  player.SetPropertyEventDic({});
  player.SwitchEventDic()->TryAdd("c1-held", "old");
  player.PropertyEventDic()->Set("勇气", 7);
  player.PropertyEventDic()->Set("细心", 1);
  // One switch is already held with another value and one is new, so both replacing and adding are
  // covered.
  const std::string switchPath = dir.Write(
      "SwitchEventData.xml", "<EventData><SwitchSetEvent Id=\"c1-held\" Value=\"new\" EventType=\"SwitchValue\" />"
                             "<SwitchSetEvent Id=\"c1-fresh\" Value=\"true\" EventType=\"SwitchBool\" /></EventData>");
  const std::string propertyPath = dir.Write(
      "PropertyEventData.xml", "<EventData><PropertySetEvent Id=\"勇气\" Value=\"2\" EventType=\"Property\" />"
                               "<PropertySetEvent Id=\"细心\" Value=\"很多\" EventType=\"Property\" />"
                               "<PropertySetEvent Id=\"新\" Value=\"-1\" EventType=\"Property\" /></EventData>");
  // The return value and the success lines say different things: one skipped entry makes the
  // result false, while both tables still log that they were imported.
  EXPECT_FALSE(Sys::ImportEventTables(switchPath, propertyPath)) << "one entry was skipped";
  EXPECT_EQ(*player.SwitchEventDic()->Find("c1-held"), "new");
  EXPECT_EQ(*player.SwitchEventDic()->Find("c1-fresh"), "true");
  EXPECT_TRUE(log.Contains("the switch c1-held was \"old\"; the table sets it to \"new\"", LogSeverity::Warning));
  // The held 7 becomes 2, not 9, because an import replaces where AddProperty would add.
  EXPECT_EQ(*player.PropertyEventDic()->Find("勇气"), 2) << "overwritten";
  EXPECT_EQ(*player.PropertyEventDic()->Find("细心"), 1) << "a value that is no number is skipped";
  EXPECT_EQ(*player.PropertyEventDic()->Find("新"), -1);
  EXPECT_TRUE(log.Contains("the property 细心 has the value \"很多\"", LogSeverity::Error));
  EXPECT_TRUE(log.Contains("导入 Switch 事件表 xml 成功...", LogSeverity::Warning));
  EXPECT_TRUE(log.Contains("导入 Property 事件表 xml 成功...", LogSeverity::Warning));

  log.Clear();
  EXPECT_FALSE(Sys::ImportEventTables(dir / "none.xml", propertyPath));
  EXPECT_TRUE(log.Contains("the switch table " + (dir / "none.xml") + " could not be read; the switches are unchanged",
                           LogSeverity::Error));
  EXPECT_FALSE(log.Contains("导入 Switch 事件表 xml 成功..."));
  EXPECT_TRUE(log.Contains("导入 Property 事件表 xml 成功...")) << "the other table is still read";
  // The two switches from the first import are still there, so an unreadable table does not empty
  // the map.
  EXPECT_EQ(player.SwitchEventDic()->Count(), 2u);
}

TEST_F(EventTablesTest, ImportBeforeAGameCreatesTheMaps) {
  const std::string switchPath =
      dir.Write("s.xml", "<EventData><SwitchSetEvent Id=\"a\" Value=\"1\" EventType=\"SwitchValue\" /></EventData>");
  // A table without entries is valid, and the property map must be created for it as well, with a
  // count of 0.
  const std::string propertyPath = dir.Write("p.xml", "<EventData />");
  EXPECT_TRUE(Sys::ImportEventTables(switchPath, propertyPath));
  ASSERT_NE(PlayerData::Instance()->SwitchEventDic(), nullptr);
  EXPECT_EQ(*PlayerData::Instance()->SwitchEventDic()->Find("a"), "1");
  EXPECT_EQ(PlayerData::Instance()->PropertyEventDic()->Count(), 0u);
  EXPECT_TRUE(log.Contains("no game is running yet", LogSeverity::Warning));
}

TEST_F(EventTablesTest, ClearingEmptiesTheSwitchesAndLeavesTheProperties) {
  PlayerData& player = *PlayerData::Instance();
  player.SetSwitchEventDic({});
  player.SetPropertyEventDic({});
  player.SwitchEventDic()->TryAdd("s", "1");
  player.PropertyEventDic()->Set("勇气", 4);
  // Clearing is called on a component instance, unlike the table functions above, so it needs an
  // object in the world to sit on. The player data it clears is the shared instance.
  engine::SceneObject* host = runtime.GetWorld().CreateObject("Tools");
  host->AddComponent<WritePlotDataXmlSys>()->CleartCurrentEventDic();
  EXPECT_EQ(player.SwitchEventDic()->Count(), 0u);
  EXPECT_EQ(*player.PropertyEventDic()->Find("勇气"), 4);
  EXPECT_TRUE(log.Contains("清除当前已触发的开关事件...", LogSeverity::Warning));
}

}  // namespace
}  // namespace GameData::Scripts::Sys
