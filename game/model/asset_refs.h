#pragma once
// What the plot data names outside itself, checked against the content that is packed: the
// sound of an item (AudioPath, below Sounds/, or Sounds/BGM/ for music), the portrait of a line
// (PicPath, below Images/Npc/, png), the background of a scene (BgPath, below
// Images/Location/, png), and the templates and effects its scene script makes ("ins", "point"
// and "ef" commands) with the figure of each character it stands up (below Images/Figure/, png).
// A name that points at nothing would show an empty picture or play nothing.
#include <set>
#include <string>
#include <vector>

#include "game/model/plot_check.h"
#include "game/model/plot_data.h"
#include "game/model/plot_file.h"

namespace GameData::Scripts::Model {

/// One asset an item names: the field or command that names it, and the project path it loads.
struct AssetRef {
  std::string field;  ///< "AudioPath", "PicPath", "BgPath", "Script ins:", "Script ef:"
  std::string name;   ///< as the data writes it
  std::string path;   ///< "Assets/GameData/…"
};

/// Every asset the item names, in field order; a field left empty names nothing.
std::vector<AssetRef> AssetRefsOf(const PlotItem& item);

/// An error for every name of the plot data whose asset is not among packed (project paths),
/// in item order, each with the line of its item (lines: those of the file, when known).
std::vector<PlotFinding> CheckAssetRefs(const PlotData& data, const std::set<std::string>& packed,
                                        const PlotLines* lines = nullptr);

}  // namespace GameData::Scripts::Model
