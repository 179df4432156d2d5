#pragma once
// A reader of a second, flatter XML layout of the plot data (chapter c1 only), beside the record
// codec; the game itself does not call it.
#include <string>
#include <unordered_map>

#include "game/model/plot_data.h"

namespace GameData::Scripts::Util {

class XmlUtil {
 public:
  /// The items of "PlotData/Chapter[@Id='c1']" by PlotId. Each child element gives one item from
  /// its PlotId, NextPlotId and PlotType attributes and its payload elements (Dialog/Pic with
  /// attribute Location, Dialog/Dialogue with attribute Name; Book; Scene; Narrator; for an option
  /// its first three child elements, each a choice with attribute NextPlot).
  ///
  /// Never fails as a whole: a missing or malformed file, or no chapter c1, gives an empty map
  /// with an error line; an item whose PlotType is not a member is skipped, a repeated PlotId keeps
  /// the first item, a missing payload element or attribute leaves its fields empty, and an option
  /// with fewer than three choices keeps those it has — each with an error line.
  static std::unordered_map<std::string, Model::PlotItem> LoadPlotData(const std::string& path);
};

}  // namespace GameData::Scripts::Util
