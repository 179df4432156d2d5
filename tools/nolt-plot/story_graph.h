#pragma once
// The story graph: the plot data as a Graphviz DOT document, one cluster per chapter. Item kinds
// have their own shapes (book: tab, scene: 3-D box, dialogue: rounded box, narration: note,
// option: hexagon); gated items show their conditions, no-match edges the failing test, choice
// edges their number, text and gate; hidden events, hidden choices and scene-script listener
// jumps are purple and dotted; "next-…" and "end" are nodes of their own ("next-…" names the
// chapter it opens); a target that names no item is a red node on a red edge. Runs of plain
// lines (one way in, one way out, no gate, events, script or sound) fold into one node unless
// every item is asked for.
#include <ostream>
#include <string>
#include <vector>

#include "game/model/plot_data.h"

namespace NoltTools {

struct GraphOptions {
  bool everyItem = false;  ///< one node per item, no folding of plain runs
};

/// The DOT document of the story.
std::string StoryGraphDot(const GameData::Scripts::Model::PlotData& data, const GraphOptions& options);

struct GraphCommand {
  std::string input = "Assets/GameData/Data/Xml/PlotData.xml";  ///< PlotData XML or binary table
  std::string dotFile;  ///< where to write the DOT document ("" none; with no file at all: standard output)
  std::string svgFile;  ///< where to write the SVG picture ("" none)
  std::string pngFile;  ///< where to write the PNG picture ("" none)
  GraphOptions options;
};

/// Reads the plot data, writes the files asked for (atomically), and prints what it wrote; with
/// no file asked for, prints the DOT document to out. 0 on success, 1 with a line on out when
/// the input cannot be read, Graphviz fails or a file cannot be written.
int RunGraph(const GraphCommand& command, std::ostream& out);

}  // namespace NoltTools
