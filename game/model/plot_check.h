#pragma once
// The rules plot data must respect for the story runtime to walk it, checked over a whole file:
// at least one chapter; next ids, no-match ids and choice targets that name an item of their
// chapter (or "end", or a "next-" id with a chapter after it), unique plot ids, a "-p1" book
// opening every chapter, the payload of each item's kind, property amounts that are 32-bit
// integers, at most three visible choices, scene scripts whose commands would be skipped or do
// nothing, tap targets of scripts and set pieces (ScriptId) that name nothing, no loop the story
// can enter and never leave, texts that are UTF-8 with colour tags the text control reads and
// pairs; and (as warnings) hidden events and hidden choices that nothing can fire, objects a
// scene script places where a screen of some supported shape would not show them, and items that
// no path from the chapter's start reaches (a path follows next ids, no-match ids, choices, a
// scene script's tap targets, and a hidden choice when something fires it).
//
// The rules on the data's shape live here; the checks of what the data names outside itself
// (portraits, sounds, backgrounds, templates, effects) are in asset_refs.h beside this one.
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/model/plot_data.h"
#include "game/model/plot_file.h"
#include "game/model/string_table.h"

namespace GameData::Scripts::Model {

struct PlotFinding {
  bool error = true;    ///< false: a warning
  std::string chapter;  ///< "c" + the chapter's position, from 1; empty for the file as a whole
  std::string plotId;   ///< empty for a finding about the chapter as a whole
  std::string message;
  int line = 0;         ///< the line in the file it is about; 0 when unknown (binary tables)

  bool operator==(const PlotFinding&) const = default;
};

/// Every break of the rules in the plot data, chapter by chapter, in item order; lines (those of
/// the file the data came from, when known) give each finding its line. language is the one the
/// data's words are in (an edition's): the marks the views add to them are its.
std::vector<PlotFinding> CheckPlotData(const PlotData& data, const PlotLines* lines = nullptr,
                                       std::string_view language = kSourceLanguage);

/// Checks each file and prints one line per finding ("FILE:LINE: CHAPTER PLOTID: error: MESSAGE",
/// without ":LINE" where it is unknown) to out, then a summary. With packed (the project paths
/// of the packed assets), every portrait, sound, background, template and effect the data names
/// is checked to be among them too (see asset_refs.h). 0 when no file has errors (warnings
/// allowed), 1 otherwise; a file that cannot be read counts as an error, and the files after it
/// are still checked.
/// progress, when given, is told each step ("reading FILE", "checking FILE: …") as it starts,
/// and "" before the findings print.
int RunCheck(const std::vector<std::string>& files, std::ostream& out, const std::set<std::string>* packed = nullptr,
             const std::function<void(const std::string& status)>& progress = {});

}  // namespace GameData::Scripts::Model
