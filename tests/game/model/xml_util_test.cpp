/*
 * Checks XmlUtil::LoadPlotData on files written to a temporary folder. Write stores the text and
 * returns the path for the loader, which gives back the items keyed by plot id and reports
 * problems to the log. The fixture captures that log, so the tests can check what was read and
 * what was complained about.
 */
#include "game/model/xml_util.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace GameData::Scripts::Util {
namespace {

using Model::PicLocation;
using Model::PlotType;

// GoogleTest builds a new fixture for each test, so captured lines do not carry over from one to
// the next.
class XmlUtilTest : public ::testing::Test {
 protected:
  // The file name is the same on each call, so a second call replaces the first text; load it
  // before writing again.
  std::string Write(const std::string& text) { return folder.Write("Plot.xml", text); }

  nolt::testing::TempDir folder{"nolt-xmlutil"};
  engine::LogCapture log;
};

TEST_F(XmlUtilTest, ReadsTheItemsOfChapterOneOnly) {
  auto items = XmlUtil::LoadPlotData(Write(R"(<?xml version="1.0" encoding="utf-8"?>
<PlotData>
  <Chapter Id="c1">
    <Plot PlotId="c1-p1" NextPlotId="c1-p2" PlotType="Book">
      <Book BookName="手记" CanSkip="True">  $red$第一页$end$
      </Book>
    </Plot>
    <Plot PlotId="c1-p2" NextPlotId="c1-p3" PlotType="Dialog">
      <Dialog><Pic Location="Right">林</Pic><Dialogue Name="林栖"> $green$想$end$ </Dialogue></Dialog>
    </Plot>
    <Plot PlotId="c1-p3" NextPlotId="c1-p4" PlotType="Scene"><Scene SceneName="城门" BgPath="Gate" /></Plot>
    <Plot PlotId="c1-p4" NextPlotId="c1-p5" PlotType="Narrator"><Narrator>雨停了。</Narrator></Plot>
    <Plot PlotId="c1-p5" NextPlotId="o-null" PlotType="Option">
      <A NextPlot="c1-a"> 甲 </A><B NextPlot="c1-b">乙</B><C NextPlot="end">丙</C><D NextPlot="x">丁</D>
    </Plot>
  </Chapter>
  <Chapter Id="c2">
    <Plot PlotId="c2-p1" NextPlotId="end" PlotType="Narrator"><Narrator>别的章节</Narrator></Plot>
  </Chapter>
</PlotData>)"));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_FALSE(items.contains("c2-p1"));

  const Model::PlotItem& book = items.at("c1-p1");
  EXPECT_EQ(book.NextPlotId, "c1-p2");
  EXPECT_EQ(book.Book->BookName, "手记");
  // "True" with a capital letter is accepted as a boolean.
  EXPECT_TRUE(book.Book->CanSkip);
  EXPECT_EQ(book.Book->Content(), "<color=#FF0000FF>第一页</color>");

  const Model::Dialog& line = *items.at("c1-p2").Dialog;
  EXPECT_EQ(line.PicLocation, PicLocation::Right);
  EXPECT_EQ(line.PicPath, "林");
  EXPECT_EQ(line.Name, "林栖");
  EXPECT_EQ(line.Content(), "<color=#00FF00FF>想</color>");

  EXPECT_EQ(items.at("c1-p3").Scene->SceneName, "城门");
  EXPECT_EQ(items.at("c1-p3").Scene->BgPath, "Gate");
  EXPECT_EQ(items.at("c1-p4").Narrator->Content(), "雨停了。");

  const Model::PlotItem& option = items.at("c1-p5");
  EXPECT_EQ(option.PlotType, PlotType::Option);
  // The file offers four choices, but D is ignored, and the empty log at the end shows that this
  // happens silently.
  ASSERT_EQ(option.Option->SelectList.size(), 3u);
  EXPECT_EQ(option.Option->SelectList[0].NextPlotId, "c1-a");
  EXPECT_EQ(option.Option->SelectList[0].Content(), "甲");
  EXPECT_EQ(option.Option->SelectList[2].NextPlotId, "end");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(XmlUtilTest, BadInputGivesWhatCanBeReadWithOneLineEach) {
  EXPECT_TRUE(XmlUtil::LoadPlotData(folder / "none.xml").empty());
  EXPECT_TRUE(log.Contains("no file at", engine::LogSeverity::Error));
  // An unclosed chapter gives an empty result, not the part before the break.
  EXPECT_TRUE(XmlUtil::LoadPlotData(Write("<PlotData><Chapter Id='c1'>")).empty());
  EXPECT_TRUE(log.Contains("not well-formed", engine::LogSeverity::Error));
  // Drops the lines of the two failed loads, so the counts below belong to the next load alone.
  log.Clear();

  auto items = XmlUtil::LoadPlotData(Write(R"(<PlotData><Chapter Id="c1">
    <Plot PlotId="c1-p1" NextPlotId="c1-p2" PlotType="Dialogue" />
    <Plot PlotId="c1-p2" NextPlotId="c1-p3" PlotType="Narrator"><Narrator>第一</Narrator></Plot>
    <Plot PlotId="c1-p2" NextPlotId="c1-p9" PlotType="Narrator"><Narrator>第二</Narrator></Plot>
    <Plot PlotId="c1-p3" NextPlotId="o-null" PlotType="Option"><A NextPlot="end">甲</A></Plot>
    <Plot PlotId="c1-p4" NextPlotId="end" PlotType="Dialog" />
  </Chapter></PlotData>)"));
  // Of five plots, the one with the unknown type and the repeated c1-p2 are dropped, which leaves
  // three.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_FALSE(items.contains("c1-p1"));
  // The first item with an id wins: the repeat would have led to c1-p9.
  EXPECT_EQ(items.at("c1-p2").NextPlotId, "c1-p3");
  EXPECT_EQ(items.at("c1-p3").Option->SelectList.size(), 1u);
  // A Dialog item without children is kept, with its payload present and its fields empty.
  EXPECT_TRUE(items.at("c1-p4").Dialog->Name.empty());
  for (const char* line : {"\"Dialogue\" is not a member", "repeated", "1 of its three choices", "no Dialog/Pic",
                           "no Dialog/Dialogue"}) {
    // Exactly one line per problem; the bare Dialog item accounts for two of them, one for each
    // missing child.
    EXPECT_EQ(log.Count(line), 1) << line;
  }
}

}  // namespace
}  // namespace GameData::Scripts::Util
