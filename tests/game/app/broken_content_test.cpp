// The game run as a player (and a tester) runs it, on broken content: for each kind of breakage,
// the one tip that says what failed, whether the start menu stays usable, and the exit code of a
// headless run. The content is a copy of the project's start menu, story window and story.
#include <gtest/gtest.h>
#include <zip.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "game/model/characters.h"
#include "game/model/plot_data.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tools/nolt-pack/packer.h"

namespace GameData::Scripts::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using nolt::testing::TempDir;

constexpr const char* kPlotTable = "Assets/GameData/Data/Binary/PlotData.bytes";
constexpr const char* kCharacterTable = "Assets/GameData/Data/Binary/Characters.bytes";
constexpr const char* kPlotWnd = "Assets/GameData/Prefabs/UIWnd/PlotWnd.prefab";
constexpr const char* kIntroWnd = "Assets/GameData/Prefabs/UIWnd/TypeWritingWnd.prefab";
constexpr const char* kSetWnd = "Assets/GameData/Prefabs/UIWnd/SetWnd.prefab";
constexpr const char* kTipWnd = "Assets/GameData/Prefabs/UIWnd/TipWnd.prefab";
constexpr const char* kNpc = "Assets/GameData/Prefabs/Npc/Npc.prefab";
constexpr const char* kPointTarget = "Assets/GameData/Prefabs/Npc/PointTarget.prefab";
constexpr const char* kBlackMask = "Assets/GameData/Prefabs/Npc/BlackMask.prefab";
constexpr const char* kLineRender = "Assets/GameData/Prefabs/Npc/LineRender.prefab";
constexpr const char* kBullet = "Assets/GameData/Prefabs/UI/Bullet.prefab";
constexpr const char* kInkEffect = "Assets/GameData/Prefabs/Effect/EF_Ink.prefab";

/// A new game, through the chapter intro's book, into the story window, with a dump at each step
/// where a tip may show: after boot, after Start, after the book, and a while later.
constexpr const char* kScript =
    "dump\n"
    "tap StartMenuWnd/btnStart\n"
    "wait 2.5\n"
    "dump\n"
    "wait 9.5\n"
    "tap TypeWritingWnd/txtPlot\n"
    "wait 0.5\n"
    "dump\n"
    "wait 3\n"
    "dump\n";

std::string Garbage(size_t n) {
  std::string bytes;
  for (uint32_t x = 7; bytes.size() < n; x = x * 1664525 + 1013904223) bytes += static_cast<char>(x >> 24);
  return bytes;
}

void Put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Replaces the bytes of one entry of a zip archive.
void ReplaceEntry(const fs::path& archive, const char* entry, const std::string& bytes) {
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), 0, &code);
  zip_int64_t index = za ? zip_name_locate(za, entry, 0) : -1;
  zip_source_t* source = index >= 0 ? zip_source_buffer(za, bytes.data(), bytes.size(), 0) : nullptr;
  if (!source || zip_file_replace(za, static_cast<zip_uint64_t>(index), source, 0) != 0 || zip_close(za) != 0) {
    throw std::runtime_error("cannot replace " + std::string(entry) + " in " + archive.string());
  }
}

template <class T>
std::string Table(const T& record) {
  std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(record);
  return {bytes.begin(), bytes.end()};
}

/// A project of the game's own content: the scenes, the window and scene templates, the
/// interface and effect images, the menu music, the story as XML and as binary tables.
struct Project {
  fs::path root;
  fs::path bundles;

  explicit Project(const fs::path& at) : root(at), bundles(at / "bundles") {
    const fs::path source = NOLT_SOURCE_DIR;
    for (const char* folder : {"Assets/GameData/Scenes", "Assets/GameData/Prefabs", "Assets/GameData/Images/UI",
                               "Assets/GameData/Images/Effect", "Assets/GameData/Sounds/BGM", "Assets/GameData/Data/Xml"}) {
      fs::create_directories(root / folder);
      fs::copy(source / folder, root / folder, fs::copy_options::recursive);
    }
    Model::PlotData plot;
    Model::Characters characters;
    std::string error;
    if (!engine::rec::FromXmlString(Read(root / "Assets/GameData/Data/Xml/PlotData.xml"), plot, &error) ||
        !engine::rec::FromXmlString(Read(root / "Assets/GameData/Data/Xml/Characters.xml"), characters, &error)) {
      throw std::runtime_error("the project's story does not read: " + error);
    }
    Put(root / kPlotTable, Table(plot));
    Put(root / kCharacterTable, Table(characters));
  }

  /// Packs the content into bundles, as the build does.
  void Pack() const {
    const Json layout = {{"bundles",
                          {{{"name", "uiwnd"}, {"paths", {"Assets/GameData/Prefabs/UIWnd"}}},
                           {{"name", "prefabs"}, {"paths", {"Assets/GameData/Prefabs"}}},
                           {{"name", "ui"}, {"paths", {"Assets/GameData/Images/UI"}}},
                           {{"name", "effect"}, {"paths", {"Assets/GameData/Images/Effect"}}},
                           {{"name", "bgm"}, {"paths", {"Assets/GameData/Sounds/BGM"}}},
                           {{"name", "data"}, {"paths", {"Assets/GameData/Data/Binary"}}}}}};
    Put(root / "layout.json", layout.dump());
    NoltTools::PackOptions options;
    options.projectRoot = root.string();
    options.layoutFile = "layout.json";
    options.outputDir = bundles.string();
    NoltTools::PackReport report = NoltTools::Pack(options);
    if (!report.errors.empty()) throw std::runtime_error("packing failed: " + report.errors.front());
  }
};

/// The tip on screen in a dump, or "" when none shows.
std::string TipOf(const Json& dump) {
  for (const Json& w : dump["windows"]) {
    if (w["kind"] == "TipWnd" && w["shown"] == true) return dump["texts"].value("TipWnd/txtTip", "");
  }
  return "";
}

bool Shown(const Json& dump, const std::string& kind) {
  for (const Json& w : dump["windows"]) {
    if (w["kind"] == kind && w["shown"] == true) return true;
  }
  return false;
}

struct Case {
  const char* name;
  std::function<void(Project&)> breakIt;      ///< before packing
  std::function<void(Project&)> breakPacked;  ///< after packing
  std::string scene;                          ///< empty: the release scene
  /// The tip on screen after boot, after Start, after the book and a while later ("" for none).
  std::array<std::string, 4> tips;
  /// Where the start menu shows, a '1' a dump: it stays usable after a story that cannot begin,
  /// and comes back after a story window that cannot open.
  const char* menu;
  int exitCode;
  bool noBuiltBundles = false;  ///< the run's one line says how to build the bundles (tips and menu unused)
};

TEST(BrokenContent, EachBreakageIsToldInOneTipAndEndsTheRunWithAnError) {
  TempDir dir("nolt-broken");
  const std::string bundles = "BUNDLES";
  const std::string unreadable = "（内容无法读取）", missing = "（找不到）";
  const std::string plotFault = std::string("读取 PlotData 失败：") + kPlotTable;
  const std::string windowFault = std::string("打开窗口失败：") + kPlotWnd;
  const std::string xmlFault = "读取 PlotData 失败：Assets/GameData/Data/Xml/PlotData.xml" + missing;
  auto always = [](const std::string& tip) { return std::array<std::string, 4>{tip, tip, tip, tip}; };
  auto garbleFile = [](const char* relative) {
    return [relative](Project& p) { Put(p.root / relative, Garbage(3000)); };
  };
  auto removeFile = [](const char* relative) { return [relative](Project& p) { fs::remove(p.root / relative); }; };
  auto templateFault = [&](const char* path) { return "加载模板失败：" + std::string(path) + missing; };
  auto atBoot = [](const std::string& tip) { return std::array<std::string, 4>{tip, "", "", ""}; };
  const std::string introFault = "打开窗口失败：" + std::string(kIntroWnd);
  const Case cases[] = {
      {"the game's own content", {}, {}, "", {}, "1000", 0},
      // Without built bundles nothing runs but the line that says how to get them.
      {"no bundle folder", {}, [](Project& p) { fs::remove_all(p.bundles); }, "", {}, "", 4, true},
      // Without the window templates there is no start menu: the tip stays on its own.
      {"every bundle garbled",
       {},
       [](Project& p) {
         for (const auto& e : fs::directory_iterator(p.bundles)) Put(e.path(), Garbage(2000));
       },
       "", always("读取资源索引失败：" + bundles + "/assetbundleconfig" + unreadable), "0000", 4},
      {"no asset index", {}, [](Project& p) { fs::remove(p.bundles / "assetbundleconfig"); }, "", {}, "", 4, true},
      {"the window bundle garbled", {}, [](Project& p) { Put(p.bundles / "uiwnd", Garbage(3000)); }, "",
       always("资源包无法打开：" + bundles + "/uiwnd" + unreadable), "0000", 4},
      {"the music bundle missing", {}, [](Project& p) { fs::remove(p.bundles / "bgm"); }, "",
       {"资源包无法打开：" + bundles + "/bgm" + missing, "", "", ""}, "1000", 4},
      // A story that does not read is told at boot, and again when Start cannot begin it.
      {"the plot table garbled", garbleFile(kPlotTable), {}, "", {plotFault + unreadable, plotFault + unreadable, "", ""},
       "1111", 4},
      {"no plot table", [](Project& p) { fs::remove(p.root / kPlotTable); }, {}, "",
       {plotFault + missing, plotFault + missing, "", ""}, "1111", 4},
      {"the plot table holds the character table",
       [](Project& p) { fs::copy_file(p.root / kCharacterTable, p.root / kPlotTable, fs::copy_options::overwrite_existing); },
       {}, "", {plotFault + unreadable, plotFault + unreadable, "", ""}, "1111", 4},
      {"a plot table without chapters", [](Project& p) { Put(p.root / kPlotTable, Table(Model::PlotData{})); }, {}, "",
       {plotFault + "（没有任何章节）", "读取 PlotData 失败：没有第 1 章的剧情", "", ""}, "1111", 4},
      {"a first chapter without its book",
       [](Project& p) {
         Model::PlotData plot;
         plot.ChapterList.emplace_back().PlotItemList.emplace_back(Model::PlotType::Narrator, "c1-start", "end");
         Put(p.root / kPlotTable, Table(plot));
       },
       {}, "", {"", "读取 PlotData 失败：章节开篇的书页 c1-p1 不存在", "", ""}, "1111", 4},
      {"the character table garbled", garbleFile(kCharacterTable), {}, "",
       {std::string("读取角色表失败：") + kCharacterTable + unreadable, "", "", ""}, "1000", 4},
      // A story window that does not load is told at boot; when the story needs it, the player is
      // sent back to the start menu.
      {"no story window template", [](Project& p) { fs::remove(p.root / kPlotWnd); }, {}, "",
       {windowFault, "", windowFault, ""}, "1011", 4},
      // (The packer refuses a template that is not JSON: the archive is broken after packing.)
      {"the story window template garbled", {},
       [](Project& p) { ReplaceEntry(p.bundles / "uiwnd", kPlotWnd, "{\"name\": \"PlotWnd\", "); }, "",
       {windowFault, "", windowFault, ""}, "1011", 4},
      // Every other window, and every object a scene script stands up, is checked at boot too:
      // without the intro no story begins; without the others it begins, to stop where they are
      // needed.
      {"no chapter intro template", removeFile(kIntroWnd), {}, "", {introFault, introFault, "", ""}, "1111", 4},
      {"no settings template", removeFile(kSetWnd), {}, "", atBoot("打开窗口失败：" + std::string(kSetWnd)), "1000", 4},
      {"no tip template", removeFile(kTipWnd), {}, "", atBoot("打开窗口失败：" + std::string(kTipWnd)), "1000", 4},
      {"no character template", removeFile(kNpc), {}, "", atBoot(templateFault(kNpc)), "1000", 4},
      {"no tap target template", removeFile(kPointTarget), {}, "", atBoot(templateFault(kPointTarget)), "1000", 4},
      {"no black mask template", removeFile(kBlackMask), {}, "", atBoot(templateFault(kBlackMask)), "1000", 4},
      {"no line drawing template", removeFile(kLineRender), {}, "", atBoot(templateFault(kLineRender)), "1000", 4},
      {"no shot template", removeFile(kBullet), {}, "", atBoot(templateFault(kBullet)), "1000", 4},
      {"no effect template the story names", removeFile(kInkEffect), {}, "", atBoot(templateFault(kInkEffect)), "1000",
       4},
      {"the story window template without its window",
       [](Project& p) { Put(p.root / kPlotWnd, R"({"name": "PlotWnd", "layer": 5, "components": []})"); }, {}, "",
       {"", "", windowFault, ""}, "1011", 4},
      {"developer mode without the plot data XML",
       [](Project& p) { fs::remove(p.root / "Assets/GameData/Data/Xml/PlotData.xml"); }, {},
       "Assets/GameData/Scenes/GameDev.scene", {xmlFault, xmlFault, "", ""}, "1111", 4},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project(dir / ("case" + std::to_string(n++)));
    if (c.breakIt) c.breakIt(project);
    project.Pack();
    if (c.breakPacked) c.breakPacked(project);
    std::vector<std::string> argv = {NOLT_GAME_EXE, "--headless", "--project", project.root.string(),
                                     "--packaged", project.bundles.string(), "--input", "-"};
    if (!c.scene.empty()) argv.insert(argv.end(), {"--scene", (project.root / c.scene).string()});
    nolt::testing::ProcessResult run = nolt::testing::RunProcess(argv, kScript);
    if (c.noBuiltBundles) {
      // Nothing a script asks for is there: the run says so in its one line and stops.
      EXPECT_EQ(run.exitCode, 4);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "nolt-game: the game's content is missing: no built bundles in " + project.bundles.string() +
                             "; build them with `make build`, or give their folder with --packaged DIR\n");
      continue;
    }
    std::vector<Json> dumps;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("{")) dumps.push_back(Json::parse(line));
    }
    ASSERT_EQ(dumps.size(), 4u) << run.out << run.err;
    auto expected = [&](std::string tip) {
      size_t at = tip.find(bundles);
      return at == std::string::npos ? tip : tip.replace(at, bundles.size(), project.bundles.string());
    };
    for (size_t k = 0; k < dumps.size(); ++k) {
      EXPECT_EQ(TipOf(dumps[k]), expected(c.tips[k])) << "dump " << k;
      EXPECT_EQ(Shown(dumps[k], "StartMenuWnd"), c.menu[k] == '1') << "dump " << k;
    }
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 4) {
      std::string first;
      for (const std::string& tip : c.tips) {
        if (first.empty()) first = tip;
      }
      EXPECT_NE(run.err.find("nolt-game: the game's content is broken: " + expected(first)), std::string::npos)
          << run.err;
    } else {
      EXPECT_TRUE(Shown(dumps[3], "PlotWnd")) << "the story window is open";
    }
  }
}

// A screenshot run shows the tip in its picture and ends with an error too.
TEST(BrokenContent, AScreenshotRunOfBrokenContentEndsWithAnError) {
  TempDir dir("nolt-broken");
  Project project(dir / "project");
  project.Pack();
  fs::remove(project.bundles / "assetbundleconfig");
  std::string shot = dir / "shot.png";
  nolt::testing::ProcessResult run = nolt::testing::RunProcess(
      {NOLT_GAME_EXE, "--screenshot", shot, "--frames", "30", "--project", project.root.string(), "--packaged",
       project.bundles.string()});
  EXPECT_EQ(run.exitCode, 4) << run.err;
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
}  // namespace GameData::Scripts::testing
