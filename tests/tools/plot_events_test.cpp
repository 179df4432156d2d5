/*
 * Exports a story's events to table files and lists where each one is set and tested, using one
 * small story for both commands. The checks look for exact pieces of the table and the listing,
 * and a missing story or target folder must give exit code 1.
 */
#include "tools/nolt-plot/plot_events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "support/temp_dir.h"

namespace NoltTools {
namespace {

using NoltFramework::Util::NoltLog;

// c1-路 is set by both choices, 勇气 by an item and a choice, 细心 only by a script, and c1-从未设 is
// tested but not set, so the listing meets a case of each kind.
constexpr const char* kStory = R"(<PlotData><Chapter Id="c1">
  <Plot PlotId="c1-p1" NextPlotId="c1-p2" PlotType="Book"><Book /><Script>ins:危,0,0;pro:细心,2</Script></Plot>
  <Plot PlotId="c1-p2" NextPlotId="c1-p3" PlotType="Dialog">
    <GetEvents NoMatchNextPlotId="c1-p3"><GetEvent Id="c1-从未设" Value="true" EventType="SwitchBool" /></GetEvents>
    <SetEvents><SetEvent Id="勇气" Value="1" EventType="Property" /></SetEvents><Dialog /></Plot>
  <Plot PlotId="c1-p3" NextPlotId="o-null" PlotType="Option"><Option>
    <Select NextPlotId="end"><SetEvents><SetEvent Id="c1-路" Value="左" EventType="SwitchValue" />
      <SetEvent Id="勇气" Value="-2" EventType="Property" /></SetEvents><Content>左</Content></Select>
    <Select NextPlotId="end"><SetEvents><SetEvent Id="c1-路" Value="右" EventType="SwitchValue" /></SetEvents>
      <Content>右</Content></Select>
  </Option></Plot>
</Chapter></PlotData>)";

class PlotEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { NoltLog::InitEngine(); }

  engine::Runtime runtime;
  engine::LogCapture log;
  nolt::testing::TempDir dir{"nolt-plotevents"};
};

TEST_F(PlotEventsTest, ExportWritesBothTablesIntoTheFolder) {
  EventsExportOptions options{dir.Write("PlotData.xml", kStory), dir.Path()};
  std::ostringstream out;
  ASSERT_EQ(RunEventsExport(options, out), 0) << out.str();
  // Only c1-路 counts: its two values belong to one switch, and c1-从未设 is merely tested.
  EXPECT_NE(out.str().find("(1 switches)"), std::string::npos) << out.str();
  std::ifstream in(dir / "SwitchEventData.xml");
  const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Of the two values, the table keeps 左 from the first choice.
  EXPECT_NE(table.find("<SwitchSetEvent Id=\"c1-路\" Value=\"左\" EventType=\"SwitchValue\" />"), std::string::npos)
      << table;
  EXPECT_TRUE(log.Contains("导出 Switch 事件表 xml 成功..."));
  EXPECT_EQ(RunEventsExport({dir / "missing.xml", dir.Path()}, out), 1);
  // A missing target folder is not created; the export fails.
  EXPECT_EQ(RunEventsExport({options.plotData, dir / "no/such/folder"}, out), 1);
}

TEST_F(PlotEventsTest, ListShowsWhereEachEventIsSetAndTested) {
  std::ostringstream out;
  ASSERT_EQ(RunEventsList(dir.Write("PlotData.xml", kStory), out), 0);
  const std::string text = out.str();
  EXPECT_NE(text.find("switch c1-路\n  set    c1-p3 choice 1: 左  (kept in the table)\n  set    c1-p3 choice 2: 右\n"),
            std::string::npos)
      << text;
  // The kept mark is not tied to the first setting: 勇气 keeps -2 from the choice, not the earlier
  // +1.
  EXPECT_NE(text.find("property 勇气\n  set    c1-p2 item: +1\n  set    c1-p3 choice 1: -2  (kept in the table)\n"),
            std::string::npos)
      << text;
  // The line ends right after +2, so this change made by a scene script carries no kept mark.
  EXPECT_NE(text.find("property 细心\n  set    c1-p1 scene script: +2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("warning: the switch c1-从未设 is tested (c1-p2 gate) but nothing in the story sets it"),
            std::string::npos)
      << text;
  EXPECT_EQ(RunEventsList(dir / "missing.xml", out), 1);
}

}  // namespace
}  // namespace NoltTools
