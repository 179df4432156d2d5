/*
 * Reads a story file and, on failure, prints one error line with the path and reason, so callers
 * need only return their exit code.
 */
#include "tools/nolt-plot/story_file.h"

#include "game/model/plot_check.h"

namespace NoltTools {

std::optional<GameData::Scripts::Model::PlotData> ReadStoryOrSay(const std::string& path, std::ostream& out) {
  std::string why;
  std::optional<GameData::Scripts::Model::PlotData> data = GameData::Scripts::Model::ReadPlotDataFile(path, &why);
  if (!data) out << "nolt-plot: error: " << path << ": " << why << "\n";
  return data;
}

}  // namespace NoltTools
