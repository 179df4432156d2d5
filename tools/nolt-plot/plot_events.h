#pragma once
// The story's events outside the game: the two event tables that the game's developer tools
// export (the same builder), and a list of every switch and property with where the story sets
// and tests it, for the author.
#include <ostream>
#include <string>

namespace NoltTools {

struct EventsExportOptions {
  std::string plotData = "Assets/GameData/Data/Xml/PlotData.xml";  ///< PlotData XML or binary table
  std::string outputDir = "Assets/GameData/Data";                   ///< the project data folder's GameData/Data
};

/// Writes SwitchEventData.xml and PropertyEventData.xml into the output folder, exactly as the
/// game's ExportAllEventDic does, and prints what it wrote. 0 on success; 1 with a line on out when
/// the plot data cannot be read or a table cannot be written. Needs a live engine runtime (the
/// log's time stamps).
int RunEventsExport(const EventsExportOptions& options, std::ostream& out);

/// Prints every switch and property of the story, sorted as the tables are: each place that sets
/// it (item, choice, hidden event, with the value; "kept" marks the entry the table holds) and
/// each gate that tests it; then warnings for switches tested but never set and properties tested
/// but never changed. 0 when the file reads (warnings allowed), 1 otherwise.
int RunEventsList(const std::string& plotData, std::ostream& out);

}  // namespace NoltTools
