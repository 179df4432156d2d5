/*
 * Chooses whether a plot check also covers asset names: it lists what the layout packs and hands
 * that set to RunCheck, or passes a null set when there is no layout and none was asked for.
 */
#include "tools/nolt-plot/plot_check_assets.h"

#include <filesystem>
#include <set>

#include "engine/platform/platform.h"
#include "game/model/plot_check.h"
#include "tools/common/progress.h"

namespace NoltTools {

int RunCheckWithAssets(const std::vector<std::string>& files, const PackOptions& packing, bool required,
                       std::ostream& out) {
  const std::string layout =
      engine::ProjectFilePath(std::filesystem::absolute(packing.projectRoot).string(), packing.layoutFile);
  Progress progress("nolt-plot check");
  auto tell = [&progress](const std::string& status) { progress.Show(status); };
  std::error_code ec;
  // With the error code, exists returns false instead of throwing. A required layout skips this
  // test, so PackedAssets reports its absence.
  if (!required && !std::filesystem::exists(layout, ec)) {
    return GameData::Scripts::Model::RunCheck(files, out, nullptr, tell);
  }
  tell("listing the packed content of " + layout);
  std::vector<std::string> errors;
  std::vector<std::string> assets = PackedAssets(packing, &errors);
  if (!errors.empty()) {
    out << "nolt-plot: error: the names cannot be checked against the packed content: " << errors.front() << "\n";
    return 1;
  }
  const std::set<std::string> packed(assets.begin(), assets.end());
  return GameData::Scripts::Model::RunCheck(files, out, &packed, tell);
}

}  // namespace NoltTools
