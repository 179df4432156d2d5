/*
 * Tests the plot and character tables as data: what the constructors and text getters give, and
 * whether a table survives being written and read as XML and as a binary record. SampleGraph() and
 * SampleCharacters() supply filled tables that the round-trip tests write, read into an empty
 * object and compare as a whole. The tests also look for pieces of the written output, because a
 * writer and a reader that changed together would still agree with each other.
 */
#include "game/model/plot_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "game/model/characters.h"

namespace GameData::Scripts::Model {
namespace {

/// A chapter with one item of each kind, gates, set-events, a hidden choice and a script, whose
/// texts are already in the form the content getters give (trimmed, tags in place).
PlotData SampleGraph() {
  PlotData data;
  Chapter& c = data.ChapterList.emplace_back();
  c.Id = "c1";
  c.Title = "雨夜";

  // Each item is completed as a local and then copied into the list, so no reference into the
  // growing list is held.
  PlotItem book(PlotType::Book, "c1-p1", "c1-p2");
  book.Book->BookName = "手记";
  book.Book->SetContent("第一行\n第二行");
  c.PlotItemList.push_back(book);

  PlotItem scene(PlotType::Scene, "c1-p2", "c1-p3");
  scene.Scene->SceneName = "城门";
  scene.Scene->BgPath = "城门";
  scene.Scene->Date = "霜降";
  scene.AudioType = AudioType::Bgm;
  scene.AudioPath = "Calm.mp3";
  // 1.5 here and 0.5 below are exact as floats, so the value read back can be compared for
  // equality.
  scene.Show = 1.5f;
  c.PlotItemList.push_back(scene);

  PlotItem line(PlotType::Dialog, "c1-p3", "c1-p4");
  line.Dialog->PicLocation = PicLocation::Right;
  line.Dialog->PicPath = "林";
  line.Dialog->Name = "林栖";
  line.Dialog->DialogType = DialogType::Psychological;
  line.Dialog->SetContent("（<color=#FF0000FF>危</color>险）");
  line.Hide = 0.5f;
  line.ScriptId = "RepairTheDoor";
  // The round trips carry the script as plain text, so it only has to come back unchanged.
  line.Script = "ins|危|0|0";
  line.GetEvents = GetEvents{"要勇气", "c1-p4", {{"勇气", "3", EventType::Property}, {"s", "true", EventType::SwitchBool}}};
  line.SetEvents = SetEvents{EventType::SpecialHide, {{"c1-门", "true", EventType::SwitchValue, "开门"}}};
  c.PlotItemList.push_back(line);

  PlotItem option(PlotType::Option, "c1-p4", "o-null");
  option.Option->Id = "c1-o1";
  Select first;
  first.NextPlotId = "c1-p5";
  first.ToId = "c1-p5";
  first.SetEvents = SetEvents{EventType::SwitchBool, {{"勇气", "-2", EventType::Property, "勇气 -2"}}};
  first.SetContent("照实说");
  // The hidden choice leaves ToId and SetEvents unset, while the first one fills them, so both the
  // present and the absent form of the optional parts are written.
  Select hidden;
  hidden.Type = EventType::SpecialHide;
  hidden.NextPlotId = "end";
  hidden.GetEvents = GetEvents{"", "", {{"s", "x", EventType::SwitchValue}}};
  // Markers may stay in a choice, because its getter only trims; in a dialogue line they would
  // come back as colour tags and the comparison would fail.
  hidden.SetContent("$red$隐藏$end$");
  option.Option->SelectList = {first, hidden};
  c.PlotItemList.push_back(option);

  PlotItem narration(PlotType::Narrator, "c1-p5", "next-c2");
  narration.Narrator->SetContent("雨停了。");
  narration.AudioType = AudioType::StopLoopUi;
  c.PlotItemList.push_back(narration);
  return data;
}

TEST(PlotDataTest, ContentGettersTrimAndReplaceMarkersButSelectOnlyTrims) {
  // The same stored text goes into all four types: the outer blanks go everywhere, but $blue$ and
  // $end$ become a colour tag only in the first three.
  const std::string stored = "  $blue$嗯$end$ ";
  Dialog dialog;
  dialog.SetContent(stored);
  Book book;
  book.SetContent(stored);
  Narrator narrator;
  narrator.SetContent(stored);
  Select select;
  select.SetContent(stored);
  EXPECT_EQ(dialog.Content(), "<color=#00B4FFFF>嗯</color>");
  EXPECT_EQ(book.Content(), "<color=#00B4FFFF>嗯</color>");
  EXPECT_EQ(narrator.Content(), "<color=#00B4FFFF>嗯</color>");
  EXPECT_EQ(select.Content(), "$blue$嗯$end$");
}

TEST(PlotDataTest, ConstructorMakesOnlyThePayloadOfItsKind) {
  // Turns an item into five flags in the order Dialog, Book, Scene, Narrator, Option, so one
  // comparison shows both that the right payload exists and that no other does.
  auto payloads = [](const PlotItem& i) {
    return std::vector<bool>{i.Dialog.has_value(), i.Book.has_value(), i.Scene.has_value(), i.Narrator.has_value(),
                             i.Option.has_value()};
  };
  EXPECT_EQ(payloads(PlotItem(PlotType::Dialog, "a", "b")), (std::vector<bool>{1, 0, 0, 0, 0}));
  EXPECT_EQ(payloads(PlotItem(PlotType::Book, "a", "b")), (std::vector<bool>{0, 1, 0, 0, 0}));
  EXPECT_EQ(payloads(PlotItem(PlotType::Scene, "a", "b")), (std::vector<bool>{0, 0, 1, 0, 0}));
  EXPECT_EQ(payloads(PlotItem(PlotType::Narrator, "a", "b")), (std::vector<bool>{0, 0, 0, 1, 0}));
  EXPECT_EQ(payloads(PlotItem(PlotType::Option, "a", "b")), (std::vector<bool>{0, 0, 0, 0, 1}));
  // A kind outside the enum gives an item without a payload instead of a failure, so code that
  // handles items must allow for that.
  EXPECT_EQ(payloads(PlotItem(static_cast<PlotType>(9), "a", "b")), (std::vector<bool>{0, 0, 0, 0, 0}));
  PlotItem item(PlotType::Scene, "c1-p2", "c1-p3");
  EXPECT_EQ(item.PlotId, "c1-p2");
  EXPECT_EQ(item.NextPlotId, "c1-p3");
  EXPECT_EQ(item.PlotType, PlotType::Scene);
}

TEST(PlotDataTest, ToStringGivesTheTextTheCopyKeyTakes) {
  // Brackets around the whole text are dropped, even when doubled, while those in the middle of a
  // line stay, as the next check shows.
  PlotItem thought(PlotType::Dialog, "a", "b");
  thought.Dialog->SetContent("（（他走了））");
  EXPECT_EQ(thought.ToString(), "他走了");
  PlotItem line(PlotType::Dialog, "a", "b");
  line.Dialog->SetContent("他说（走了）");
  EXPECT_EQ(line.ToString(), "他说（走了）");
  // The paired colour tag is taken out, but the malformed <color=#FF00> is no tag and stays as
  // ordinary characters.
  line.Dialog->SetContent("<color=#00B4FFFF>石锋</color>回来了<color=#FF00>");
  EXPECT_EQ(line.ToString(), "石锋回来了<color=#FF00>") << "the plain text, as the box shows it";
  PlotItem narration(PlotType::Narrator, "a", "b");
  narration.Narrator->SetContent(" 雨停了 ");
  EXPECT_EQ(narration.ToString(), "雨停了");
  narration.Narrator->SetContent("<color=#898989>钟响</color>。");
  EXPECT_EQ(narration.ToString(), "钟响。");
  PlotItem scene(PlotType::Scene, "a", "b");
  scene.Scene->SceneName = "城门";
  EXPECT_EQ(scene.ToString(), "城门");
  // Kinds without a text of their own to copy give a fixed fallback string.
  EXPECT_EQ(PlotItem(PlotType::Book, "a", "b").ToString(), "未知类型...");
  EXPECT_EQ(PlotItem(PlotType::Option, "a", "b").ToString(), "未知类型...");
}

TEST(PlotDataTest, XmlRoundTripKeepsTheGraphAndWritesTheDescribedLayout) {
  PlotData data = SampleGraph();
  std::string xml = engine::rec::ToXmlString(data);
  PlotData back;
  std::string error;
  // An ASSERT, because the comparison below means nothing if the read failed.
  ASSERT_TRUE(engine::rec::FromXmlString(xml, back, &error)) << error;
  EXPECT_EQ(back, data);

  // One dialogue item as the layout describes it: value attributes always written, empty ones
  // left out, the payload with its Content child.
  EXPECT_NE(xml.find("<PlotData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""), std::string::npos);
  EXPECT_NE(xml.find("<Chapter Id=\"c1\" Title=\"雨夜\">"), std::string::npos);
  // Hide, Show and AudioType appear although they hold their defaults, and their order is pinned
  // too.
  EXPECT_NE(xml.find("<Plot PlotId=\"c1-p1\" NextPlotId=\"c1-p2\" Hide=\"0\" Show=\"0\" AudioType=\"Ui\" "
                     "PlotType=\"Book\">"),
            std::string::npos);
  EXPECT_NE(xml.find("<Dialog PicLocation=\"Right\" PicPath=\"林\" Name=\"林栖\" DialogType=\"Psychological\">"),
            std::string::npos);
  EXPECT_NE(xml.find("<GetEvents Des=\"要勇气\" NoMatchNextPlotId=\"c1-p4\">"), std::string::npos);
  EXPECT_NE(xml.find("<GetEvent Id=\"勇气\" Value=\"3\" EventType=\"Property\" />"), std::string::npos);
  EXPECT_NE(xml.find("<SetEvent Id=\"c1-门\" Value=\"true\" EventType=\"SwitchValue\" Des=\"开门\" />"),
            std::string::npos);
  // The closing bracket right after NextPlotId shows that the empty ToId is left out.
  EXPECT_NE(xml.find("<Select Type=\"SpecialHide\" NextPlotId=\"end\">"), std::string::npos);
  EXPECT_NE(xml.find("<Script>ins|危|0|0</Script>"), std::string::npos);
  EXPECT_NE(xml.find("Hide=\"0.5\" Show=\"0\" ScriptId=\"RepairTheDoor\""), std::string::npos);
}

TEST(PlotDataTest, XmlReadTrimsAndTagsContentAndDefaultsMissingValues) {
  // Leaves out the attributes that have defaults and puts blanks, a marker and a line break in the
  // content, as hand-written XML might.
  const char* xml = R"(<?xml version="1.0" encoding="utf-8"?>
<PlotData><Chapter Id="c1">
  <Plot PlotId="c1-p1" NextPlotId="end" PlotType="Dialog">
    <Dialog Name="危澜"><Content>  $red$危$end$险
</Content></Dialog>
  </Plot>
</Chapter></PlotData>)";
  PlotData data;
  ASSERT_TRUE(engine::rec::FromXmlString(xml, data));
  const PlotItem& item = data.ChapterList.at(0).PlotItemList.at(0);
  // Missing attributes take their default values, whereas missing child elements leave the
  // optional members empty.
  EXPECT_EQ(item.Hide, 0.0f);
  EXPECT_EQ(item.Show, 0.0f);
  EXPECT_EQ(item.AudioType, AudioType::Ui);
  EXPECT_EQ(item.Dialog->PicLocation, PicLocation::Left);
  EXPECT_TRUE(item.Dialog->PicPath.empty());
  EXPECT_FALSE(item.GetEvents.has_value());
  EXPECT_FALSE(item.Book.has_value());
  EXPECT_EQ(item.Dialog->Content(), "<color=#FF0000FF>危</color>险");
  // Written back, the text is already in its shown form, and reads back the same.
  PlotData again;
  // Guards against a second replacement or trimming that would alter the text each time a file is
  // saved and loaded.
  ASSERT_TRUE(engine::rec::FromXmlString(engine::rec::ToXmlString(data), again));
  EXPECT_EQ(again.ChapterList[0].PlotItemList[0].Dialog->Content(), "<color=#FF0000FF>危</color>险");
}

TEST(PlotDataTest, XmlWithAnEnumNameThatIsNoMemberDoesNotRead) {
  PlotData data;
  std::string error;
  // "Dialogue" is a member of DialogType, while the plot kind is called Dialog, so the two are
  // easily confused. The read has to fail and name both the value and the enum instead of falling
  // back to a default.
  EXPECT_FALSE(engine::rec::FromXmlString(
      R"(<PlotData><Chapter><Plot PlotId="x" PlotType="Dialogue" /></Chapter></PlotData>)", data, &error));
  EXPECT_NE(error.find("'Dialogue' is not a member of PlotType"), std::string::npos) << error;
}

TEST(PlotDataTest, BinaryRoundTripKeepsTheGraphUnderItsClassNames) {
  PlotData data = SampleGraph();
  std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(data);
  ASSERT_FALSE(bytes.empty());
  std::string raw(bytes.begin(), bytes.end());
  // These names are part of the binary format, so renaming a C++ member must not change them. The
  // bytes are searched as one string, whose zero bytes do not stop find.
  for (const char* name : {"PlotData", "PlotItem", "<PlotId>k__BackingField", "content", "value__",
                           "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"}) {
    EXPECT_NE(raw.find(name), std::string::npos) << name;
  }
  // Classes must be written under their bare names, without the namespace they have here.
  EXPECT_EQ(raw.find("GameData.Scripts"), std::string::npos);
  PlotData back;
  std::string error;
  ASSERT_TRUE(engine::nrbf::ReadRecord(bytes, back, &error)) << error;
  EXPECT_EQ(back, data);
}

Characters SampleCharacters() {
  Characters table;
  // The three entries differ on purpose: all fields set, an empty colour with two properties, and
  // a character with neither sex, colour nor properties.
  table.characterList.push_back({"危澜", {"危", "1", "A8323E", {{"危-好感", 0}}}});
  table.characterList.push_back({"慕遥", {"慕", "0", "", {{"慕-信任", 2}, {"勇气", 0}}}});
  table.characterList.push_back({"打更人", {"更", "", "", {}}});
  return table;
}

TEST(CharactersTest, XmlRoundTripInTheDescribedLayout) {
  Characters table = SampleCharacters();
  std::string xml = engine::rec::ToXmlString(table);
  EXPECT_NE(xml.find("<Characters xmlns:xsi="), std::string::npos);
  EXPECT_NE(xml.find("<Character Name=\"危澜\">"), std::string::npos);
  EXPECT_NE(xml.find("<CharacterInfo Narrow=\"危\" Sex=\"1\" Color=\"A8323E\">"), std::string::npos);
  EXPECT_NE(xml.find("<Property Id=\"慕-信任\" Value=\"2\" />"), std::string::npos);
  // With the empty attributes left out and no properties to hold, the element closes itself.
  EXPECT_NE(xml.find("<CharacterInfo Narrow=\"更\" />"), std::string::npos);
  Characters back;
  std::string error;
  ASSERT_TRUE(engine::rec::FromXmlString(xml, back, &error)) << error;
  EXPECT_EQ(back, table);
}

TEST(CharactersTest, BinaryRoundTrip) {
  Characters table = SampleCharacters();
  std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(table);
  std::string raw(bytes.begin(), bytes.end());
  // The list is stored under its backing-field name, which has to keep this exact spelling.
  EXPECT_NE(raw.find("<characterList>k__BackingField"), std::string::npos);
  EXPECT_NE(raw.find("CharacterInfo"), std::string::npos);
  Characters back;
  std::string error;
  ASSERT_TRUE(engine::nrbf::ReadRecord(bytes, back, &error)) << error;
  EXPECT_EQ(back, table);
}

}  // namespace
}  // namespace GameData::Scripts::Model
