#pragma once
// Reading the story file a nolt-plot command is given.
#include <optional>
#include <ostream>
#include <string>

#include "game/model/plot_data.h"

namespace NoltTools {

/// The plot data of a PlotData XML file or binary table; nothing, with the line
/// "nolt-plot: error: PATH: why" on out, when it cannot be read.
std::optional<GameData::Scripts::Model::PlotData> ReadStoryOrSay(const std::string& path, std::ostream& out);

}  // namespace NoltTools
