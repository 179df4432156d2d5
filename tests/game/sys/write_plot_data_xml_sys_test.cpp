/*
 * Turns small authoring documents into plot data and checks ids, links, payloads and the exported
 * file. Most tests parse a chapter from a string and inspect the structure built from it, with no
 * file involved. The export tests go the whole way: read the authoring XML, convert it, write
 * PlotData.xml and put the result into the shared PlayerData. That last step may happen only after
 * a successful write, so a failed export has to leave both the old file and the old plot data in
 * place. Portraits depend on the character table in PlayerData, which has to be set before a
 * conversion.
 */
#include "game/sys/write_plot_data_xml_sys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/record/xml_codec.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/sys/player_data.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace GameData::Scripts::Sys {
namespace {

namespace fs = std::filesystem;
using Model::PlotItem;
using Model::PlotTextType;
using Model::PlotType;
using NoltFramework::Util::NoltLog;
using Sys = WritePlotDataXmlSys;

// Everything a test writes goes into a temporary folder of its own, and the captured log is
// checked for what an export reports.
class PlotConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NoltLog::InitEngine();
    auto table = std::make_shared<Model::Characters>();
    // The second value decides the default portrait: with "0" 慕遥 gets 女, and with "1" 危澜 gets 男. A
    // speaker who is not in this table needs a PicPath.
    table->characterList = {{"慕遥", {"慕", "0", "", {}}}, {"危澜", {"危", "1", "", {}}}};
    Model::PlayerData::Instance()->SetCharacters(table);
  }

  /// The plot data of an authoring document whose root holds the given chapters.
  static Model::PlotData Convert(const std::string& chapters) {
    // The root element is added here, so tests pass chapters alone. A parse error is recorded as a
    // failure, but the conversion still runs on whatever was read.
    Model::PlotText text;
    std::string error;
    EXPECT_TRUE(engine::rec::FromXmlString("<PlotText>" + chapters + "</PlotText>", text, &error)) << error;
    return Sys::BuildPlotData(text);
  }
  // Writes each item as "id>next id", so one comparison covers both the numbering and the links of
  // a chapter.
  static std::vector<std::string> Chain(const Model::Chapter& chapter) {
    std::vector<std::string> ids;
    for (const PlotItem& item : chapter.PlotItemList) ids.push_back(item.PlotId + ">" + item.NextPlotId);
    return ids;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  nolt::testing::TempDir temp{"nolt-plotconv"};
  // Must stay declared after temp, because members are initialised in order of declaration and
  // this one takes its path from it.
  fs::path folder{temp.Path()};
};

TEST_F(PlotConverterTest, EachLetterMakesItsKind) {
  // Six letters give five kinds: L and R are both dialogue and differ in the side of the portrait.
  Model::PlotData data = Convert(R"(<Chapter Id="c1"><Plot PlotType="L">l</Plot><Plot PlotType="R">r</Plot>
    <Plot PlotType="B">b</Plot><Plot PlotType="S" Name="s" /><Plot PlotType="N">n</Plot>
    <Plot PlotType="O"><Option Id="o" /></Plot></Chapter>)");
  ASSERT_EQ(data.ChapterList.size(), 1u);
  std::vector<PlotType> kinds;
  for (const PlotItem& item : data.ChapterList[0].PlotItemList) kinds.push_back(item.PlotType);
  EXPECT_EQ(kinds, (std::vector<PlotType>{PlotType::Dialog, PlotType::Dialog, PlotType::Book, PlotType::Scene,
                                          PlotType::Narrator, PlotType::Option}));
  // An option does not run on to a next item, since its choices do that. Its link is the option's
  // id with -null added.
  EXPECT_EQ(data.ChapterList[0].PlotItemList.back().NextPlotId, "o-null");
}

TEST_F(PlotConverterTest, NumbersAndChainsItemsPerChapter) {
  // Numbers follow the position in the chapter and start again with each one. A TargetId replaces
  // the number without shifting the rest, so the item after x is c2-p3. A ToId replaces the link
  // to the following item: c2-p3 goes to c2-start, and c2-p4 is still linked onward to c2-p5. The
  // last item links to null.
  Model::PlotData data = Convert(R"(
    <Chapter Id="c1" Title="一"><Plot>a</Plot><Plot>b</Plot><Plot>c</Plot></Chapter>
    <Chapter Id="c2" Title="二">
      <Plot PlotType="B">书</Plot>
      <Plot TargetId="x">named</Plot>
      <Plot ToId="c2-start">jump</Plot>
      <Plot>not chained from the jump</Plot>
      <Plot PlotType="O"><Option Id="o"><Select NextPlotId="x"><Content>回去</Content></Select></Option></Plot>
      <Plot>after the option</Plot>
    </Chapter>)");
  ASSERT_EQ(data.ChapterList.size(), 2u);
  EXPECT_EQ(data.ChapterList[0].Id, "c1");
  EXPECT_EQ(data.ChapterList[0].Title, "一");
  // A chapter without a Date gets an empty one.
  EXPECT_TRUE(data.ChapterList[0].Date.empty());
  EXPECT_EQ(Chain(data.ChapterList[0]), (std::vector<std::string>{"c1-p1>c1-p2", "c1-p2>c1-p3", "c1-p3>null"}));
  EXPECT_EQ(Chain(data.ChapterList[1]), (std::vector<std::string>{"c2-p1>x", "x>c2-p3", "c2-p3>c2-start",
                                                                   "c2-p4>c2-p5", "c2-p5>o-null", "c2-p6>null"}));
  // The fifth item, c2-p5; its choice keeps the target x as written.
  const PlotItem& option = data.ChapterList[1].PlotItemList[4];
  EXPECT_EQ(option.PlotType, PlotType::Option);
  EXPECT_EQ(option.Option->SelectList.at(0).NextPlotId, "x");
  EXPECT_EQ(option.Option->SelectList.at(0).Content(), "回去");
}

TEST_F(PlotConverterTest, BuildsThePayloadOfEachKind) {
  // The attributes left out matter as much as those given: they show the defaults for the side,
  // the dialogue type, the background and the portrait.
  Model::PlotData data = Convert(R"(<Chapter Id="c1">
    <Plot PlotType="B" Name="手记">  第一页 </Plot>
    <Plot PlotType="S" Name="城门" Date="霜降" AudioType="Bgm" AudioPath="Calm.mp3" Show="1.5" />
    <Plot PlotType="N" Hide="0.5">雨停了。</Plot>
    <Plot PlotType="R" Name="慕遥" DialogType="P">
       我该怎么办
    </Plot>
    <Plot Name="危澜" DialogType="A"> 他走了。 </Plot>
    <Plot Name="路人" PicPath="兵" ScriptId="RepairTheDoor">站住！<Script> ins|兵 </Script></Plot>
  </Chapter>)");
  const auto& items = data.ChapterList.at(0).PlotItemList;
  ASSERT_EQ(items.size(), 6u);

  EXPECT_EQ(items[0].Book->BookName, "手记");
  // Nothing in the document asks for skipping, so the book cannot be skipped.
  EXPECT_FALSE(items[0].Book->CanSkip);
  EXPECT_EQ(items[0].Book->Content(), "第一页");

  const Model::Scene& scene = *items[1].Scene;
  EXPECT_EQ(scene.SceneName, "城门");
  // No background is given, so the scene's name is used as its path.
  EXPECT_EQ(scene.BgPath, "城门");
  EXPECT_EQ(scene.Date, "霜降");
  EXPECT_EQ(items[1].AudioType, Model::AudioType::Bgm);
  EXPECT_EQ(items[1].AudioPath, "Calm.mp3");
  EXPECT_FLOAT_EQ(items[1].Show, 1.5f);

  EXPECT_EQ(items[2].Narrator->Content(), "雨停了。");
  EXPECT_FLOAT_EQ(items[2].Hide, 0.5f);

  const Model::Dialog& thought = *items[3].Dialog;
  EXPECT_EQ(thought.PicLocation, Model::PicLocation::Right);
  EXPECT_EQ(thought.DialogType, Model::DialogType::Psychological);
  // The line breaks and blanks around the text go first, then a thought is put in full-width
  // brackets. The document itself has none.
  EXPECT_EQ(thought.Content(), "（我该怎么办）");
  EXPECT_EQ(thought.PicPath, "女");  // 慕遥's default portrait

  const Model::Dialog& action = *items[4].Dialog;
  // An item without a PlotType is dialogue on the left.
  EXPECT_EQ(action.PicLocation, Model::PicLocation::Left);
  EXPECT_EQ(action.DialogType, Model::DialogType::Action);
  EXPECT_EQ(action.PicPath, "男");

  const PlotItem& own = items[5];
  // The given portrait is used as it is; 路人 has no entry in the character table to take one from.
  EXPECT_EQ(own.Dialog->PicPath, "兵");
  EXPECT_EQ(own.Dialog->DialogType, Model::DialogType::Dialogue);
  EXPECT_EQ(own.Dialog->Content(), "站住！");
  EXPECT_EQ(own.ScriptId, "RepairTheDoor");
  // Unlike the spoken text, the script keeps its outer blanks.
  EXPECT_EQ(own.Script, " ins|兵 ");
  for (const PlotItem& item : items) {
    // Each has_value counts as 0 or 1, so the sum is the number of payloads. It must be exactly
    // one: none would leave an item with nothing to show, and two would make its kind unclear.
    int payloads = item.Dialog.has_value() + item.Book.has_value() + item.Scene.has_value() +
                   item.Narrator.has_value() + item.Option.has_value();
    EXPECT_EQ(payloads, 1) << item.PlotId;
  }
}

TEST_F(PlotConverterTest, PassesGatesSetEventsAndChoicesThrough) {
  // The first item has its text after two nested elements, so this also checks that the text is
  // still found and that the elements do not leak into it.
  Model::PlotData data = Convert(R"(<Chapter Id="c1">
    <Plot Name="危澜">
      <GetEvents Des="要勇气" NoMatchNextPlotId="c1-p3">
        <GetEvent Id="勇气" Value="2" EventType="Property" />
        <GetEvent Id="c1-答" Value="实话" EventType="SwitchValue" />
      </GetEvents>
      <SetEvents Type="SpecialHide"><SetEvent Id="c1-门" Value="true" EventType="SwitchBool" Des="开门" /></SetEvents>
      门开了。
    </Plot>
    <Plot PlotType="O">
      <Option Id="c1-o1">
        <Select NextPlotId="c1-p3" ToId="c1-p3">
          <SetEvents><SetEvent Id="勇气" Value="1" EventType="Property" /></SetEvents>
          <Content>前进</Content>
        </Select>
        <Select Type="SpecialHide" NextPlotId="end">
          <GetEvents><GetEvent Id="s" Value="true" /></GetEvents>
          <Content>隐藏</Content>
        </Select>
      </Option>
    </Plot>
    <Plot PlotType="N">尾声</Plot>
  </Chapter>)");
  const auto& items = data.ChapterList.at(0).PlotItemList;
  const Model::GetEvents& gate = *items[0].GetEvents;
  EXPECT_EQ(gate.Des, "要勇气");
  EXPECT_EQ(gate.NoMatchNextPlotId, "c1-p3");
  ASSERT_EQ(gate.GetEventList.size(), 2u);
  // Compares the whole record, so a value put into the wrong field fails here as well.
  EXPECT_EQ(gate.GetEventList[0], (Model::GetEvent{"勇气", "2", Model::EventType::Property}));
  EXPECT_EQ(gate.GetEventList[1].EventType, Model::EventType::SwitchValue);
  EXPECT_EQ(items[0].SetEvents->Type, Model::EventType::SpecialHide);
  EXPECT_EQ(items[0].SetEvents->SetEventList.at(0),
            (Model::SetEvent{"c1-门", "true", Model::EventType::SwitchBool, "开门"}));
  EXPECT_EQ(items[0].Dialog->Content(), "门开了。");
  // The NoMatchNextPlotId of the gate stays in the gate; the item's own link is still the next
  // item in the chapter.
  EXPECT_EQ(items[0].NextPlotId, "c1-p2");

  const auto& selects = items[1].Option->SelectList;
  // Both choices are kept in document order, the hidden one included. Hiding it is left to its
  // type and conditions, which are passed on unchanged.
  ASSERT_EQ(selects.size(), 2u);
  EXPECT_EQ(selects[0].ToId, "c1-p3");
  EXPECT_EQ(selects[0].SetEvents->SetEventList.at(0).EventType, Model::EventType::Property);
  EXPECT_EQ(selects[1].Type, Model::EventType::SpecialHide);
  EXPECT_EQ(selects[1].GetEvents->GetEventList.at(0).Id, "s");
  EXPECT_EQ(items[1].Option->Id, "c1-o1");
  EXPECT_FALSE(items[1].Dialog.has_value());
}

TEST_F(PlotConverterTest, ExportWritesTheXmlAndReloadsThePlotData) {
  // The export without arguments finds its files below the platform's data path, so the folder has
  // to repeat the layout of the project.
  fs::create_directories(folder / "Assets/GameData/Data/Xml");
  std::ofstream(folder / "Assets/GameData/Data/Xml/Plot.xml")
      << R"(<?xml version="1.0" encoding="utf-8"?><PlotText><Chapter Id="c1" Title="一">
           <Plot PlotType="B" Name="书">$red$序$end$</Plot><Plot Name="危澜">你好</Plot></Chapter></PlotText>)";
  // Adding the component also makes it the instance that the static accessor returns.
  auto* sys = runtime.GetWorld().CreateObject("WritePlotDataXmlSys")->AddComponent<WritePlotDataXmlSys>();
  ASSERT_EQ(WritePlotDataXmlSys::Instance(), sys);
  // Has to be set before the export, which would otherwise look for its files elsewhere.
  runtime.GetPlatform().SetDataPath((folder / "Assets").string());
  EXPECT_TRUE(sys->ExportPlotData());
  fs::path written = folder / "Assets/GameData/Data/Xml/PlotData.xml";
  // Opened as binary so that the three bytes of the byte order mark arrive unchanged.
  std::ifstream in(written, std::ios::binary);
  // The extra brackets around the first iterator keep this from being read as the declaration of a
  // function.
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(xml.starts_with("\xEF\xBB\xBF<?xml")) << xml.substr(0, 40);
  // The colour marks of the authoring text become a colour tag during conversion, and writing it
  // as XML escapes the angle brackets: $red$ turns into &lt;color=#FF0000FF&gt;.
  EXPECT_NE(xml.find("<Content>&lt;color=#FF0000FF&gt;序&lt;/color&gt;</Content>"), std::string::npos);

  // The export also replaces the plot data in memory, so the new text can be played without a
  // separate load.
  const auto& loaded = Model::PlayerData::Instance()->plotData;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Chain(loaded->ChapterList.at(0)), (std::vector<std::string>{"c1-p1>c1-p2", "c1-p2>null"}));
  EXPECT_EQ(loaded->ChapterList[0].PlotItemList[1].Dialog->PicPath, "男");
  EXPECT_TRUE(log.Contains("加载剧情文本...", engine::LogSeverity::Warning));
  EXPECT_TRUE(log.Contains("导出 PlotData.xml 成功...", engine::LogSeverity::Warning));
}

TEST_F(PlotConverterTest, UnreadablePlotTextWritesNothing) {
  fs::path output = folder / "PlotData.xml";
  // The static form takes both paths directly and needs neither the component nor the data path.
  EXPECT_FALSE(Sys::ExportPlotData((folder / "missing.xml").string(), output.string()));
  EXPECT_FALSE(fs::exists(output));
  // The loading message comes before the attempt to read, so it appears even though the file does
  // not exist.
  EXPECT_TRUE(log.Contains("加载剧情文本...", engine::LogSeverity::Warning));
  EXPECT_TRUE(log.Contains("could not be read; nothing is written", engine::LogSeverity::Error));
  EXPECT_FALSE(log.Contains("成功"));
}

// A full disk used to leave an emptied, unreadable PlotData.xml behind.
TEST_F(PlotConverterTest, AFailedWriteKeepsTheOldFileAndThePlotDataAndClaimsNoSuccess) {
  fs::path input = folder / "Plot.xml";
  // The stream is a temporary and closes at the end of this statement, so the whole text is in the
  // file before the export reads it.
  std::ofstream(input) << R"(<PlotText><Chapter Id="c1"><Plot PlotType="B" Name="书">序</Plot></Chapter></PlotText>)";
  fs::path output = folder / "PlotData.xml";
  // A chapter id that the input does not have, so the old content cannot be mistaken for a new
  // export.
  const std::string old = "\xEF\xBB\xBF<?xml version=\"1.0\"?><PlotData><Chapter Id=\"old\" /></PlotData>";
  std::ofstream(output, std::ios::binary) << old;
  auto kept = std::make_shared<Model::PlotData>();
  Model::PlayerData::Instance()->plotData = kept;
  // Starts as true, so the check for false below holds only if the export itself reported the
  // failure.
  bool exported = true;
  {
    // The limit is the size of the old file, which the new document exceeds, so the write breaks
    // off partway. The block ends the limit before the results are read.
    nolt::testing::FileSizeLimit full(old.size());
    exported = Sys::ExportPlotData(input.string(), output.string());
  }
  EXPECT_FALSE(exported);
  std::ifstream in(output, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), old);
  // The two entries are Plot.xml and PlotData.xml; a partly written temporary would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "no temporary left";
  // Compares the pointers: PlayerData must still hold the very same object, not an equal copy or
  // the newly converted data.
  EXPECT_EQ(Model::PlayerData::Instance()->plotData, kept);
  EXPECT_TRUE(log.Contains("cannot write \"" + output.string() + "\": File too large", engine::LogSeverity::Error));
  EXPECT_FALSE(log.Contains("成功"));
}

}  // namespace
}  // namespace GameData::Scripts::Sys
