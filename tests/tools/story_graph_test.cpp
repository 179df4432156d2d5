/*
 * Turns a two-chapter story into Graphviz DOT text and checks the drawing piece by piece, then
 * runs the whole graph command with files as output. The first test looks for fragments, so a
 * change elsewhere in the text does not break it. The second compares the written DOT with what
 * StoryGraphDot returns and looks inside the SVG and PNG for signs that they were rendered.
 */
#include "tools/nolt-plot/story_graph.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/record/xml_codec.h"
#include "support/temp_dir.h"

namespace NoltTools {
namespace {

using GameData::Scripts::Model::PlotData;

// c1-p5 to c1-p7 form a plain run that can fold. c1-p4 has a gate, one choice names an item that
// does not exist, another is hidden, and the script of c1-p3 names the listener whose item is
// insUIListener-危.
constexpr const char* kStory = R"(<PlotData>
<Chapter Id="c1" Title="一">
  <Plot PlotId="c1-p1" NextPlotId="c1-p2" PlotType="Book"><Book BookName="手记" /></Plot>
  <Plot PlotId="c1-p2" NextPlotId="c1-p3" PlotType="Scene"><Scene SceneName="城门" Date="霜降" /></Plot>
  <Plot PlotId="c1-p3" NextPlotId="c1-p4" PlotType="Dialog"><Dialog Name="危澜"><Content>看那边。</Content></Dialog>
    <Script>ins:危,0,0;insUIListener:危</Script></Plot>
  <Plot PlotId="c1-p4" NextPlotId="c1-p5" PlotType="Narrator">
    <GetEvents NoMatchNextPlotId="c1-p8"><GetEvent Id="c1-s" Value="true" EventType="SwitchBool" /></GetEvents>
    <Narrator><Content>门开着。</Content></Narrator></Plot>
  <Plot PlotId="c1-p5" NextPlotId="c1-p6" PlotType="Narrator"><Narrator><Content>一</Content></Narrator></Plot>
  <Plot PlotId="c1-p6" NextPlotId="c1-p7" PlotType="Narrator"><Narrator><Content>二</Content></Narrator></Plot>
  <Plot PlotId="c1-p7" NextPlotId="c1-p8" PlotType="Narrator"><Narrator><Content>三</Content></Narrator></Plot>
  <Plot PlotId="c1-p8" NextPlotId="o-null" PlotType="Option"><Script>point:1,1,0,0</Script><Option>
    <Select NextPlotId="next-c2"><GetEvents><GetEvent Id="勇气" Value="1" EventType="Property" /></GetEvents>
      <SetEvents><SetEvent Id="c1-路" Value="东" EventType="SwitchValue" /></SetEvents><Content>往东</Content></Select>
    <Select NextPlotId="c1-不存在"><Content>往西</Content></Select>
    <Select Type="SpecialHide" NextPlotId="end"><Content>画线</Content></Select>
  </Option></Plot>
  <Plot PlotId="insUIListener-危" NextPlotId="c1-p4" PlotType="Narrator"><Narrator><Content>她指着门。</Content></Narrator></Plot>
</Chapter>
<Chapter Id="c2"><Plot PlotId="c2-p1" NextPlotId="end" PlotType="Book"><Book /></Plot></Chapter>
</PlotData>)";

// EXPECT rather than ASSERT, since a fatal ASSERT can only be used in a function returning void;
// after a parse failure the caller still gets the data as it stands.
PlotData Story() {
  PlotData data;
  std::string error;
  EXPECT_TRUE(engine::rec::FromXmlString(kStory, data, &error)) << error;
  return data;
}

void ExpectHas(const std::string& dot, const std::string& piece) {
  EXPECT_NE(dot.find(piece), std::string::npos) << "missing: " << piece;
}

TEST(StoryGraphTest, DrawsChaptersKindsGatesChoicesHiddenEventsAndScriptJumps) {
  const std::string dot = StoryGraphDot(Story(), {});
  // Nine is the count of story items, c1-p1 to c1-p8 and the listener's, not of the nodes drawn
  // after folding.
  ExpectHas(dot, "subgraph cluster_c1 {\n    label=\"c1 一 · 9 items\"");
  ExpectHas(dot, "subgraph cluster_c2 {");
  ExpectHas(dot, "\"c1:c1-p1\" [shape=tab");
  ExpectHas(dot, "\"c1:c1-p2\" [shape=box3d");
  // In these literals \\n is a backslash and an n, DOT's line break inside a label; the \n of the
  // cluster check is a real line break in the text.
  ExpectHas(dot, "label=\"c1-p2 · scene\\n城门\\n霜降\"");
  ExpectHas(dot, "\"c1:c1-p3\" [shape=box");
  ExpectHas(dot, "\"c1:c1-p4\" [shape=note");
  ExpectHas(dot, "\"c1:c1-p8\" [shape=hexagon");
  ExpectHas(dot, "label=\"c1-p4\\n门开着。\\nif c1-s = true\"");
  // The branch taken when the gate fails comes from NoMatchNextPlotId, here c1-p8.
  ExpectHas(dot, "\"c1:c1-p4\" -> \"c1:c1-p8\" [color=\"#b35900\", fontcolor=\"#b35900\", style=dashed, "
                 "label=\"else (c1-s = true fails)\"");
  ExpectHas(dot, "label=\"1 往东\\n[勇气 ≥ 1]\\nc1-路 = 东\"");
  ExpectHas(dot, "\"c1:c1-p8\" -> \"c1:end\" [color=\"#7b3fa8\", fontcolor=\"#7b3fa8\", style=dotted, penwidth=2, "
                 "label=\"3 hidden: 画线\"");
  ExpectHas(dot, "\"c1:c1-p3\" -> \"c1:insUIListener-危\" [color=\"#7b3fa8\", fontcolor=\"#7b3fa8\", style=dotted, "
                 "penwidth=2, label=\"tap 危\"]");
  ExpectHas(dot, "\"c1:insUIListener-危\" [shape=note, style=\"filled,dashed\"");
  ExpectHas(dot, "\"c1:next-c2\" [shape=cds, style=\"filled\", fillcolor=\"#cfcfcf\", label=\"next-c2\\n→ c2\"]");
  // Ids carry the chapter as a prefix, so the "end" of c2 and that of c1 are separate nodes.
  ExpectHas(dot, "\"c2:end\" [shape=doublecircle");
  // No item has this id, so the target is drawn in red instead of being dropped.
  ExpectHas(dot, "\"c1:c1-不存在\" [shape=box, style=\"filled,bold\", fillcolor=\"#ffd6d6\", color=\"#d62728\"");
  ExpectHas(dot, "\"c1:c1-p8\" -> \"c1:c1-不存在\" [color=\"#d62728\"");
  // The three plain lines fold into one node; the gated item before them does not.
  ExpectHas(dot, "\"c1:c1-p5\" [shape=note, style=\"filled\", fillcolor=\"#f6f6f6\", color=\"#8a8a8a\", "
                 "label=\"c1-p5 … c1-p7\\n3 lines: 一\"");
  // The bracket after the id belongs to a node's own statement, so this shows that c1-p6 is not
  // drawn separately.
  EXPECT_EQ(dot.find("\"c1:c1-p6\" ["), std::string::npos);
  // The fold goes by its first id, so the edge that leaves c1-p7 in the story starts at c1-p5
  // here.
  ExpectHas(dot, "\"c1:c1-p5\" -> \"c1:c1-p8\"");

  const std::string every = StoryGraphDot(Story(), {.everyItem = true});
  ExpectHas(every, "\"c1:c1-p6\" [shape=note");
  ExpectHas(every, "\"c1:c1-p6\" -> \"c1:c1-p7\"");
}

TEST(StoryGraphTest, RunGraphWritesTheDotAndTheRenderedPictures) {
  nolt::testing::TempDir dir("nolt-graph");
  GraphCommand command;
  command.input = dir.Write("PlotData.xml", kStory);
  command.dotFile = dir / "story.dot";
  command.svgFile = dir / "story.svg";
  command.pngFile = dir / "story.png";
  std::ostringstream out;
  ASSERT_EQ(RunGraph(command, out), 0) << out.str();
  std::ifstream dotIn(command.dotFile);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(dotIn), std::istreambuf_iterator<char>()),
            StoryGraphDot(Story(), {}));
  std::ifstream svgIn(command.svgFile);
  const std::string svg((std::istreambuf_iterator<char>(svgIn)), std::istreambuf_iterator<char>());
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("c1 一 · 9 items"), std::string::npos) << "the chapter's cluster is drawn";
  std::ifstream pngIn(command.pngFile, std::ios::binary);
  // A PNG starts with a fixed signature of eight bytes; the file is opened in binary so that the
  // line-break bytes in it stay unchanged.
  std::string png(8, '\0');
  pngIn.read(png.data(), 8);
  EXPECT_EQ(png, "\x89PNG\r\n\x1a\n");

  std::ostringstream printed;
  EXPECT_EQ(RunGraph({.input = command.input}, printed), 0);
  EXPECT_EQ(printed.str(), StoryGraphDot(Story(), {})) << "no file asked for: the DOT on standard output";
  EXPECT_EQ(RunGraph({.input = dir / "missing.xml"}, printed), 1);
  EXPECT_EQ(RunGraph({.input = command.input, .svgFile = dir / "no/such/folder/story.svg"}, printed), 1);
}

}  // namespace
}  // namespace NoltTools
