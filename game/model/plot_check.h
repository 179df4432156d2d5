#pragma once
// The rules plot data must respect for the story runtime to walk it, checked over a whole file:
// next ids, no-match ids and choice targets that name an item of their chapter (or "end", or a
// "next-" id with a chapter after it), unique plot ids, a "-p1" book opening every chapter, the
// payload of each item's kind, property amounts that are 32-bit integers, at most three visible
// choices, scene scripts whose commands would be skipped or do nothing, tap targets of scripts and
// set pieces (ScriptId) that name nothing, and (as warnings) hidden events and hidden choices
// that nothing can fire and items that no path from the chapter's start reaches (a path follows
// next ids, no-match ids, choices, a scene script's tap targets, and a hidden choice when
// something fires it).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/model/plot_data.h"

namespace GameData::Scripts::Model {

struct PlotFinding {
  bool error = true;    ///< false: a warning
  std::string chapter;  ///< "c" + the chapter's position, from 1
  std::string plotId;   ///< empty for a finding about the chapter as a whole
  std::string message;

  bool operator==(const PlotFinding&) const = default;
};

/// Every break of the rules in the plot data, chapter by chapter, in item order.
std::vector<PlotFinding> CheckPlotData(const PlotData& data);

/// Reads a plot data file, PlotData XML or the binary table, told apart by content; nullopt with
/// *error set when it is neither or does not read.
std::optional<PlotData> ReadPlotDataFile(const std::string& path, std::string* error);

/// Checks each file and prints one line per finding ("FILE: CHAPTER PLOTID: error: MESSAGE") to
/// out, then a summary. 0 when no file has errors (warnings allowed), 1 otherwise; a file that
/// cannot be read counts as an error.
int RunCheck(const std::vector<std::string>& files, std::ostream& out);

}  // namespace GameData::Scripts::Model
