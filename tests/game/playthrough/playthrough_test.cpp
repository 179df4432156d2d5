// Plays the game's own story through the input scripts of tests/playthrough/, one per branch,
// from the start button back to the start menu, in both modes. A script line "# expect POINTER
// JSON" (a comment to nolt-game) checks the member at that JSON pointer of the last dump (an
// object's members in any order: the barrage's hits set their switches in the order they land).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/platform.h"
#include "game/app/game_fixture.h"
#include "tools/nolt-pack/packer.h"
#include "tools/nolt-plot/story_play.h"
#include "tests/support/temp_dir.h"

namespace GameData::Scripts::testing {
namespace {

constexpr const char* kScriptFolder = NOLT_SOURCE_DIR "/tests/playthrough";
constexpr const char* kExpect = "# expect ";

/// Every bundle of the project's layout (portraits and backgrounds included) in a temp folder,
/// packed once per test run; the tables are left to the build.
const std::string& ProjectBundles() {
  static const PackedBundles packed = [] {
    Json layout = ReadProjectJson("Assets/GameData/BundleLayout.json");
    layout.erase("tables");
    return PackedBundles(layout);
  }();
  return packed.Dir();
}

std::vector<std::string> Scripts() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kScriptFolder)) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using Case = std::tuple<std::string, const char*>;

class PlaythroughTest : public GameFixture, public ::testing::WithParamInterface<Case> {
 protected:
  PlaythroughTest() { runtime.GetPlatform().SetPackagedDataPath(ProjectBundles()); }
};

TEST_P(PlaythroughTest, PlaysFromTheStartButtonBackToTheStartMenu) {
  const auto& [name, scene] = GetParam();
  std::ifstream script(std::string(kScriptFolder) + "/" + name + ".txt");
  ASSERT_TRUE(script) << name;
  Boot(scene);
  Json lastDump;
  int dumps = 0, checks = 0, lineNumber = 0;
  std::string line;
  while (std::getline(script, line)) {
    ++lineNumber;
    if (line.starts_with(kExpect)) {
      const std::string check = line.substr(std::string(kExpect).size());
      const size_t space = check.find(' ');
      ASSERT_NE(space, std::string::npos) << "line " << lineNumber << ": " << line;
      const Json::json_pointer pointer(check.substr(0, space));
      ASSERT_TRUE(lastDump.contains(pointer)) << "line " << lineNumber << ": no " << check.substr(0, space);
      EXPECT_EQ(nlohmann::json::parse(lastDump[pointer].dump()), nlohmann::json::parse(check.substr(space + 1)))
          << "line " << lineNumber;
      ++checks;
      continue;
    }
    ASSERT_TRUE(driver.RunLine(line)) << "line " << lineNumber << ": " << driverErr.str();
    if (line == "dump") {
      std::string out = driverOut.str();
      out.pop_back();
      lastDump = Json::parse(out.substr(out.rfind('\n') + 1));
      ++dumps;
    }
  }
  EXPECT_GE(dumps, 2) << "the choices and the end are dumped";
  EXPECT_GE(checks, 7);
  for (const engine::LogLine& l : log.Lines()) {
    EXPECT_NE(l.severity, engine::LogSeverity::Error) << l.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Story, PlaythroughTest,
                         ::testing::Combine(::testing::ValuesIn(Scripts()),
                                            ::testing::Values(kDeveloperScene, kReleaseScene)),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name =
                               std::get<0>(info.param) +
                               (std::get<1>(info.param) == std::string(kDeveloperScene) ? "_Developer" : "_Release");
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

/// The machine play-through of a plot data file, with the project's cast.
NoltTools::PlayOptions PlayOf(const char* plotData) {
  NoltTools::PlayOptions options;
  options.input = plotData;
  options.project = NOLT_SOURCE_DIR;
  return options;
}

/// The machine play-through on a story with an item nothing reaches and a choice whose target
/// names no item: both are reported, and the play fails.
TEST(MachinePlayTest, ReportsAnUnreachedItemAndADanglingTargetAndFails) {
  NoltTools::PlayOptions options = PlayOf(NOLT_SOURCE_DIR "/tests/tools/fixtures/broken_story.xml");
  std::ostringstream out;
  EXPECT_EQ(NoltTools::RunPlay(options, out), 1);
  const std::string text = out.str();
  EXPECT_NE(text.find("c1 断线: 4 of 5 items reached\n  never reached: c1-p9\n"), std::string::npos) << text;
  EXPECT_NE(text.find("c1 c1-失踪 (1 run; first 右边): Story: the plot id \"c1-失踪\" names no item of c1"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("endings: (unnamed) (1 run)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("c1 end (1 run; first 左边): the story reached \"end\" without naming its ending (the switch "
                      "结局)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("nolt-plot play: 1 item never reached, 1 error, 0 stuck"), std::string::npos) << text;

  options.json = true;
  std::ostringstream json;
  EXPECT_EQ(NoltTools::RunPlay(options, json), 1);
  const Json report = Json::parse(json.str());
  EXPECT_EQ(report["ok"], false);
  EXPECT_EQ(report["runs"], 2) << "one run per choice";
  EXPECT_EQ(report["chapters"][0]["unreached"], Json::array({"c1-p9"}));
  EXPECT_EQ(report["endings"], Json({{"", 1}}));
  EXPECT_EQ(report["findings"][0]["severity"], "error");
  EXPECT_EQ(report["findings"][0]["plot"], "c1-失踪");
  EXPECT_EQ(report["findings"][0]["path"], Json::array({"右边"}));
}

/// An option that offers one choice on some path (its other choice's gate never opens) fails the
/// play: every option offers at least two choices on every path.
TEST(MachinePlayTest, AnOptionOfferingOneChoiceOnAPathFails) {
  NoltTools::PlayOptions options = PlayOf(NOLT_SOURCE_DIR "/tests/tools/fixtures/lone_choice_story.xml");
  std::ostringstream out;
  EXPECT_EQ(NoltTools::RunPlay(options, out), 1);
  EXPECT_NE(out.str().find("the option c1-p3 offers only \"左边\" on this path; offer at least two choices on every "
                           "path, or write it as a line"),
            std::string::npos)
      << out.str();
}

/// Every way through the game's own story ends in one of its four named endings (the card the
/// player sees); none reaches "end" without a name.
TEST(MachinePlayTest, EveryBranchOfTheStoryEndsInANamedEnding) {
  NoltTools::PlayOptions options = PlayOf(NOLT_SOURCE_DIR "/Assets/GameData/Data/Xml/PlotData.xml");
  options.json = true;
  std::ostringstream out;
  EXPECT_EQ(NoltTools::RunPlay(options, out), 0);
  const Json report = Json::parse(out.str());
  std::vector<std::string> endings;
  for (const auto& [name, runs] : report["endings"].items()) {
    endings.push_back(name);
    EXPECT_GT(runs.get<int>(), 0) << name;
  }
  EXPECT_EQ(endings, (std::vector<std::string>{"墨线", "归来", "空碗", "钟下"})) << "in the byte order of their names";
  EXPECT_EQ(report["truncated"], false);
}

/// Asked for the whole translation, the English play fails on a string the table lacks or holds
/// for an older source, and on a language with no table, naming how many show the source text.
TEST(MachinePlayTest, TheWholeTranslationAskedFailsOnAStringInTheSourceText) {
  auto read = [](const std::string& relative) {
    std::ifstream in(NOLT_SOURCE_DIR "/" + relative);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  std::string text = read("Assets/GameData/Data/Xml/Strings/en.xml");
  // One string gone, one made stale.
  const size_t title = text.find("<String Id=\"c2.title\"");
  ASSERT_NE(title, std::string::npos);
  text.erase(title, text.find('\n', title) + 1 - title);
  const size_t hash = text.find("Hash=\"", text.find("<String Id=\"c3-p5.text\""));
  ASSERT_NE(hash, std::string::npos);
  text.replace(hash + 6, 8, "00000000");
  const nolt::testing::TempDir project("play-translated");
  project.Write("Assets/GameData/Data/Xml/Strings/en.xml", text);
  project.Write("Assets/GameData/Data/Xml/Characters.xml", read("Assets/GameData/Data/Xml/Characters.xml"));

  NoltTools::PlayOptions options = PlayOf(NOLT_SOURCE_DIR "/Assets/GameData/Data/Xml/PlotData.xml");
  options.project = project.Path();
  options.language = "en";
  std::ostringstream lenient;
  EXPECT_EQ(NoltTools::RunPlay(options, lenient), 0) << "without --translated the source text is a fallback";
  options.translated = true;
  std::ostringstream strict;
  EXPECT_EQ(NoltTools::RunPlay(options, strict), 1);
  EXPECT_NE(strict.str().find("c2 东门: 49 of 49 items reached; 1 of its "), std::string::npos) << strict.str();
  EXPECT_NE(strict.str().find("0 items never reached, 0 errors, 0 stuck, 2 strings in the source text"),
            std::string::npos)
      << strict.str();

  options.language = "fr";
  std::ostringstream none;
  EXPECT_EQ(NoltTools::RunPlay(options, none), 1);
  EXPECT_NE(none.str().find("no string table for fr"), std::string::npos) << none.str();
}

/// Random play takes its decisions from the seed: the same seed plays the same runs.
TEST(MachinePlayTest, RandomPlayRepeatsWithItsSeed) {
  NoltTools::PlayOptions options = PlayOf(NOLT_SOURCE_DIR "/Assets/GameData/Data/Xml/PlotData.xml");
  options.seed = 11;
  options.runs = 3;
  options.json = true;
  std::ostringstream first, second;
  NoltTools::RunPlay(options, first);
  NoltTools::RunPlay(options, second);
  const Json a = Json::parse(first.str());
  EXPECT_EQ(a, Json::parse(second.str()));
  EXPECT_EQ(a["mode"], "random");
  EXPECT_EQ(a["runs"], 3);
  EXPECT_TRUE(a["chapters"][1]["reached"].size() > 0) << "the runs get into chapter 2";
}

}  // namespace
}  // namespace GameData::Scripts::testing
