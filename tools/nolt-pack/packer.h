#pragma once
// Builds the game's bundles: the binary tables from their XML sources, one zip archive per bundle
// of the layout file, and the configuration bundle "assetbundleconfig" that indexes every asset.
//
// The layout file (Assets/GameData/BundleLayout.json):
//   {"bundles": [{"name": "uiwnd", "paths": ["Assets/GameData/Prefabs/UIWnd"]}, ...],
//    "tables":  [{"source": "Assets/GameData/Data/Xml/PlotData.xml", "record": "PlotData",
//                 "output": "Assets/GameData/Data/Binary/PlotData.bytes"}, ...]}
// A table whose source file name holds a "*" stands for one table per file it matches, its
// output's "*" replaced by what the source's matched: {"source": "Assets/GameData/Data/Xml/
// Strings/*.xml", "record": "StringTable", "output": "Assets/GameData/Data/Binary/Strings_*.bytes"}
// packs every language's string table.
// An asset belongs to the bundle with the longest path that contains it; files under no bundle
// path are not packed. A template's {"asset": PATH} references make the bundles of those assets
// its dependencies. Bundle names are plain file names, and every path of the layout is relative
// and stays inside the project folder (so is every packed entry name); a path or a file name with
// a backslash is refused, as is an asset larger than the game reads whole, or a binary table
// larger than it streams. Every member of the layout is checked for its type: a fault names the
// file and the member.
//
// What the packer writes never lands on a source: a table's output is a .bytes file in the
// tables' folder (Assets/GameData/Data/Binary/) and no file the packer reads; the output folder
// lies outside Assets/; a link where an output goes is replaced by the file, never written
// through.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/asset_bundle.h"

namespace NoltTools {

struct PackOptions {
  std::string projectRoot = ".";
  std::string layoutFile = "Assets/GameData/BundleLayout.json";
  std::string outputDir = "build/StreamingAssets";
  /// The largest asset file packed: what the game reads of one asset whole.
  uint64_t maxAssetBytes = engine::kMaxAssetBytes;
  /// The largest binary table packed: what the game streams from its bundle.
  uint64_t maxTableBytes = engine::kMaxStreamedAssetBytes;
  /// Told what is being packed now ("bundle 3 of 10: npc"); may be empty.
  std::function<void(const std::string& status)> progress;
};

struct PackReport {
  int bundles = 0;           ///< bundles written or already up to date, the configuration included
  int bundlesWritten = 0;    ///< bundles whose bytes changed
  int assets = 0;
  int tables = 0;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;  ///< a bundle folder that does not exist (yet)
};

/// Packs everything; the report's errors are empty on success. A bundle whose archive already
/// holds exactly its entries is neither deflated nor written again, and a table is written only
/// when its bytes change, so a rebuild with nothing new touches nothing. Every write replaces its
/// file whole: a failure (a full disk) keeps the old file, leaves no temporary and says why.
PackReport Pack(const PackOptions& options);

/// The project paths of the assets Pack would put into bundles, sorted; empty with *errors set
/// when the layout does not read. Builds and writes nothing.
std::vector<std::string> PackedAssets(const PackOptions& options, std::vector<std::string>* errors);

}  // namespace NoltTools
