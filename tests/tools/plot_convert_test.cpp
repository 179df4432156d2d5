/*
 * Converts a short plot text to the game's plot data in a temporary project folder and checks the
 * exit code, the printed messages, the file written and the data left in PlayerData. The plot
 * checker is also run on converted output, so converter and checker must agree on the rules. The
 * last test does this with the project's own story and compares the result with the stored copy.
 */
#include "tools/nolt-plot/plot_convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/sys/player_data.h"
#include "game/model/plot_check.h"
#include "tests/support/temp_dir.h"

namespace NoltTools {
namespace {

namespace fs = std::filesystem;
using GameData::Scripts::Model::PlayerData;
using NoltFramework::Util::NoltLog;

// The second item has no PicPath, so its portrait must be worked out; the third sets PicPath and
// ToId itself.
constexpr const char* kPlotText = R"(<?xml version="1.0" encoding="utf-8"?>
<PlotText><Chapter Id="c1" Title="一">
  <Plot PlotType="B" Name="书">序</Plot>
  <Plot Name="慕遥">你来了。</Plot>
  <Plot PlotType="R" Name="林栖" PicPath="林" ToId="end">嗯。</Plot>
</Chapter></PlotText>)";

constexpr const char* kCharacters = R"(<?xml version="1.0" encoding="utf-8"?>
<Characters><Character Name="慕遥"><CharacterInfo Narrow="慕" Sex="0" /></Character></Characters>)";

class PlotConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NoltLog::InitEngine();
    options.projectRoot = project.Path();
    // Put opens files without creating their parent folders, so this one must exist first.
    fs::create_directories(Path("Assets/GameData/Data/Xml"));
  }
  fs::path Path(const std::string& relative) const { return fs::path(options.projectRoot) / relative; }
  void Put(const std::string& relative, const std::string& text) { std::ofstream(Path(relative)) << text; }

  engine::Runtime runtime;
  engine::LogCapture log;
  nolt::testing::TempDir project{"nolt-plotconvert"};
  ConvertOptions options;
  std::ostringstream out;
};

TEST_F(PlotConvertTest, ConvertsWithTheCharacterTableAndPassesCheck) {
  Put(options.input, kPlotText);
  Put(options.characters, kCharacters);
  ASSERT_EQ(RunConvert(options, out), 0) << out.str();
  std::string output = Path(options.output).lexically_normal().string();
  EXPECT_EQ(out.str(), "nolt-plot: wrote " + output + ": 1 chapter, 3 items\n");
  ASSERT_NE(PlayerData::Instance()->plotData, nullptr);
  const auto& items = PlayerData::Instance()->plotData->ChapterList.at(0).PlotItemList;
  // Sex="0" in the character table gives 慕遥 the female portrait; item 0 is the book.
  EXPECT_EQ(items.at(1).Dialog->PicPath, "女");
  EXPECT_EQ(items.at(2).NextPlotId, "end");
  std::ostringstream report;
  EXPECT_EQ(GameData::Scripts::Model::RunCheck({output}, report), 0) << report.str();
}

TEST_F(PlotConvertTest, WithoutACharacterTableEveryDefaultPortraitIsMale) {
  Put(options.input, kPlotText);
  // A relative output is taken from the project root, not from the working folder.
  options.output = "Out.xml";
  ASSERT_EQ(RunConvert(options, out), 0);
  EXPECT_NE(out.str().find("warning: no character table at"), std::string::npos) << out.str();
  EXPECT_TRUE(fs::exists(Path("Out.xml")));
  EXPECT_EQ(PlayerData::Instance()->plotData->ChapterList.at(0).PlotItemList.at(1).Dialog->PicPath, "男");
}

TEST_F(PlotConvertTest, UnreadableInputsFailWithoutWriting) {
  EXPECT_EQ(RunConvert(options, out), 1);
  EXPECT_NE(out.str().find("was not converted"), std::string::npos) << out.str();
  EXPECT_FALSE(fs::exists(Path(options.output)));

  // The plot text is now readable but the character table is cut short. A missing table only
  // brings a warning, as the test above shows, while a broken one fails the run and no output is
  // written.
  Put(options.input, kPlotText);
  Put(options.characters, "<Characters><Character");
  std::ostringstream again;
  EXPECT_EQ(RunConvert(options, again), 1);
  EXPECT_NE(again.str().find("the character table"), std::string::npos) << again.str();
  EXPECT_FALSE(fs::exists(Path(options.output)));
}

// The story that ships converts and keeps every rule.
TEST_F(PlotConvertTest, TheProjectStoryConvertsCleanly) {
  ConvertOptions shipped;
  shipped.projectRoot = NOLT_SOURCE_DIR;
  ASSERT_TRUE(fs::exists(fs::path(shipped.projectRoot) / shipped.input)) << "the project's plot text is missing";
  // An absolute path in the temporary folder keeps the run from overwriting the stored
  // PlotData.xml that it is compared with below.
  shipped.output = Path("PlotData.xml").string();
  ASSERT_EQ(RunConvert(shipped, out), 0) << out.str();
  std::ostringstream report;
  EXPECT_EQ(GameData::Scripts::Model::RunCheck({shipped.output}, report), 0) << report.str();
  auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Both files are read in binary, so even a difference in line endings counts.
  EXPECT_EQ(read(shipped.output), read(fs::path(NOLT_SOURCE_DIR) / "Assets/GameData/Data/Xml/PlotData.xml"))
      << "PlotData.xml is not what Plot.xml converts to: run build/tools/nolt-plot convert";
}

}  // namespace
}  // namespace NoltTools
