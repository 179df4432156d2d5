#pragma once
// Reading a plot data file as the checks and the tools see it: PlotData XML or the binary table,
// told apart by content, and for XML where each chapter, item and text stands in the file, so what
// is said about a record can name its line.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/model/plot_data.h"

namespace GameData::Scripts::Model {

/// The largest plot data file read (a story of a million items is about 300 MB of XML).
inline constexpr size_t kMaxPlotFileBytes = size_t{1} << 30;

/// 1-based lines of the records of a PlotData XML file; 0 where a record has no element.
struct PlotLines {
  struct Item {
    int plot = 0;                  ///< the Plot element
    int bookText = 0;              ///< where the text of Book/Content starts
    int dialogText = 0;            ///< where the text of Dialog/Content starts
    int narratorText = 0;          ///< where the text of Narrator/Content starts
    std::vector<int> choiceTexts;  ///< where the text of each Option/Select/Content starts
  };
  int root = 0;
  std::vector<int> chapters;
  std::vector<std::vector<Item>> items;  ///< by chapter, then by item, as the records are

  /// The lines of item index of chapter chapter; null when unknown.
  const Item* ItemAt(size_t chapter, size_t index) const;
};

/// Reads a plot data file (a regular file of at most kMaxPlotFileBytes); nullopt with *error set
/// when it is neither XML nor a binary table, or does not read. For a UTF-8 XML file, *lines
/// (when given) receives where its records stand; otherwise it is left empty.
std::optional<PlotData> ReadPlotDataFile(const std::string& path, std::string* error, PlotLines* lines = nullptr);

/// ReadPlotDataFile of the bytes of a file.
std::optional<PlotData> ReadPlotData(const std::string& bytes, std::string* error, PlotLines* lines = nullptr);

}  // namespace GameData::Scripts::Model
