// story-gen: writes a generated story of N items as a project of its own — the game's content
// (copied from the source tree) with the story as PlotData.xml, packed by nolt-pack's own code
// into bundles and the binary table — and the same story as ink source for the peer. Prints one
// JSON line: the sizes of the three forms and the pack time (median of clean packs).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "game/config/path_define.h"
#include "bench/story-scale/story_model.h"
#include "engine/core/log.h"
#include "engine/platform/file_io.h"
#include "framework/resource/serialize_opt.h"
#include "tools/nolt-pack/packer.h"

namespace {

namespace fs = std::filesystem;
using GameData::Scripts::Config::PathDefine;

/// The game's content that the story project shares (copied: nolt-pack names assets by their
/// real paths, so links would lead out of the project).
constexpr const char* kSharedContent[] = {"Assets/GameData/Images", "Assets/GameData/Prefabs", "Assets/GameData/Sounds",
                                          "Assets/GameData/Scenes", "Assets/GameData/Data/Xml/Characters.xml",
                                          "Assets/GameData/BundleLayout.json"};

bool CopyContent(const fs::path& source, const fs::path& project) {
  for (const char* rel : kSharedContent) {
    fs::path target = project / rel;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::remove_all(target, ec);
    fs::copy(source / rel, target, fs::copy_options::recursive, ec);
    if (ec) {
      std::cerr << "story-gen: cannot copy " << (source / rel) << ": " << ec.message() << "\n";
      return false;
    }
  }
  return true;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Writes a generated story of N items as a packed project and as ink source."};
  int items = 1000;
  int repeat = 3;
  std::string out;
  std::string source = NOLT_SOURCE_DIR;
  std::string shapeName = "written";
  cli.add_option("--items", items, "Story size in plot items (whole chapters of 500)")->check(CLI::PositiveNumber);
  cli.add_option("--out", out, "Folder of the story project")->required();
  cli.add_option("--repeat", repeat, "Clean packs to time")->check(CLI::PositiveNumber);
  cli.add_option("--shape", shapeName, "written (two switches a chapter) or switch-heavy (two more every 20 items)")
      ->check(CLI::IsMember({"written", "switch-heavy"}))
      ->capture_default_str();
  cli.add_option("--source", source, "The game's source tree, whose content the story shares")->capture_default_str();
  CLI11_PARSE(cli, argc, argv);

  const StoryScale::Shape shape = shapeName == "switch-heavy" ? StoryScale::Shape::SwitchHeavy : StoryScale::Shape::Written;
  const fs::path project = fs::absolute(out);
  if (!CopyContent(source, project)) return 1;
  const fs::path xml = project / PathDefine::XML_PATH;
  std::error_code ec;
  fs::create_directories(xml.parent_path(), ec);
  {
    const auto plot = StoryScale::MakePlotData(items, shape);
    if (!NoltFramework::ResFram::ConifigFrame::SerializeOpt::Xmlserialize(xml.string(), plot)) return 1;
  }
  const fs::path ink = project / "story.ink";
  std::string inkError;
  if (!engine::WriteFileAtomic(ink.string(), StoryScale::MakeInkSource(items, shape), &inkError, engine::Durability::NoFlush)) {
    std::cerr << "story-gen: " << inkError << "\n";
    return 1;
  }

  // Each pack starts clean (no table, no bundles), as a first build of the story does.
  std::vector<double> packMs;
  const fs::path bundles = project / "StreamingAssets";
  for (int r = 0; r < repeat; ++r) {
    fs::remove_all(project / "Assets/GameData/Data/Binary", ec);
    fs::remove_all(bundles, ec);
    NoltTools::PackOptions options;
    options.projectRoot = project.string();
    options.outputDir = bundles.string();
    const auto start = std::chrono::steady_clock::now();
    NoltTools::PackReport report = NoltTools::Pack(options);
    packMs.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    if (!report.errors.empty()) {
      std::cerr << "story-gen: nolt-pack failed: " << report.errors.front() << "\n";
      return 1;
    }
  }
  nlohmann::ordered_json result = {{"items", items},
                                   {"shape", shapeName},
                                   {"chapters", (items + StoryScale::kChapterItems - 1) / StoryScale::kChapterItems},
                                   {"xml_bytes", fs::file_size(xml)},
                                   {"table_bytes", fs::file_size(project / PathDefine::BYTE_PATH)},
                                   {"ink_bytes", fs::file_size(ink)},
                                   {"pack_ms", Median(packMs)},
                                   {"pack_ms_runs", packMs}};
  std::cout << result.dump() << "\n";
  return 0;
}
