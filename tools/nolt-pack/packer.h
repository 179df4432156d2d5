#pragma once
// Builds the game's bundles: the binary tables from their XML sources, one zip archive per bundle
// of the layout file, and the configuration bundle "assetbundleconfig" that indexes every asset.
//
// The layout file (Assets/GameData/BundleLayout.json):
//   {"bundles": [{"name": "uiwnd", "paths": ["Assets/GameData/Prefabs/UIWnd"]}, ...],
//    "tables":  [{"source": "Assets/GameData/Data/Xml/PlotData.xml", "record": "PlotData",
//                 "output": "Assets/GameData/Data/Binary/PlotData.bytes"}, ...]}
// An asset belongs to the bundle with the longest path that contains it; files under no bundle
// path are not packed. A template's {"asset": PATH} references make the bundles of those assets
// its dependencies.
#include <string>
#include <vector>

namespace NoltTools {

struct PackOptions {
  std::string projectRoot = ".";
  std::string layoutFile = "Assets/GameData/BundleLayout.json";
  std::string outputDir = "build/StreamingAssets";
};

struct PackReport {
  int bundles = 0;           ///< bundles written or already up to date, the configuration included
  int bundlesWritten = 0;    ///< bundles whose bytes changed
  int assets = 0;
  int tables = 0;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;  ///< a bundle folder that does not exist (yet)
};

/// Packs everything; the report's errors are empty on success. Writes only files whose bytes
/// change, so a rebuild with nothing new touches nothing.
PackReport Pack(const PackOptions& options);

}  // namespace NoltTools
