#pragma once
// The plot text conversion outside the game: the character table from its XML form, then the
// converter the game's developer hotkey runs, from the authoring file to the PlotData XML.
#include <ostream>
#include <string>

namespace NoltTools {

struct ConvertOptions {
  std::string projectRoot = ".";  ///< relative paths below are taken from here
  std::string input = "Assets/GameData/Data/Xml/Plot.xml";
  std::string output = "Assets/GameData/Data/Xml/PlotData.xml";
  std::string characters = "Assets/GameData/Data/Xml/Characters.xml";
};

/// Installs the character table (for the speakers' default portraits; a missing file is a warning,
/// and every default portrait is then "男"), converts input into output and prints what it wrote.
/// 0 on success; 1 with one line on out, naming the file and the reason, when the character table
/// or the plot text cannot be read or the output cannot be written (the old output is then kept).
/// Needs a live engine runtime (the log's time stamps).
int RunConvert(const ConvertOptions& options, std::ostream& out);

}  // namespace NoltTools
