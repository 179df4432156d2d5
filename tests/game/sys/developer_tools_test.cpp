// The developer tools in the running game: the hotkeys E, S, A, L, R (developer mode only) and the
// start menu's five developer buttons, on a copy of the project's story in a temp project folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/platform.h"
#include "framework/ui/ui_manager.h"
#include "game/app/game_fixture.h"
#include "game/sys/player_data.h"
#include "game/sys/write_plot_data_xml_sys.h"
#include "support/temp_dir.h"

namespace GameData::Scripts::testing {
namespace {

namespace fs = std::filesystem;
using engine::LogSeverity;
using Model::PlayerData;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;

/// Runs the test with the working directory in a folder (the converter's paths start there).
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~WorkingDirectory() { fs::current_path(before_); }

 private:
  fs::path before_;
};

class DeveloperToolsTest : public GameFixture {
 protected:
  DeveloperToolsTest() {
    std::ifstream story(std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Data/Xml/PlotData.xml", std::ios::binary);
    project.Write("Assets/GameData/Data/Xml/PlotData.xml",
                  std::string(std::istreambuf_iterator<char>(story), std::istreambuf_iterator<char>()));
    runtime.GetPlatform().SetDataPath(project / "Assets");
  }

  bool Exists(const std::string& relative) const { return fs::exists(project / relative); }
  /// A game in progress: a new game's maps with one switch set and one property raised.
  static void SetUpGameState() {
    PlayerData& player = *PlayerData::Instance();
    player.InitPlayerData();
    player.SwitchEventDic()->TryAdd("c1-答老人", "实话");
    player.AddProperty("勇气", "2");
  }

  nolt::testing::TempDir project{"nolt-devtools"};
  WorkingDirectory cwd{project.Path()};
};

TEST_F(DeveloperToolsTest, HotkeysRunTheirToolsInDeveloperMode) {
  Boot(kDeveloperScene);
  EXPECT_TRUE(Sys::WritePlotDataXmlSys::Instance()->timerSvc) << "InitSys ran at boot";
  SetUpGameState();

  Run("key s");
  EXPECT_TRUE(Exists("Assets/GameData/Data/Xml/CurrentSwitch.xml"));
  EXPECT_TRUE(Exists("Assets/GameData/Data/Xml/CurrentProperty.xml"));
  EXPECT_TRUE(log.Contains("保存 当前已激活开关事件 成功...", LogSeverity::Info));

  Run("key a");
  PlayerData& player = *PlayerData::Instance();
  EXPECT_EQ(player.SwitchEventDic()->Count(), 0u);
  EXPECT_EQ(*player.PropertyEventDic()->Find("勇气"), 2) << "A leaves the properties as they were";

  project.Write("Assets/GameData/Data/SwitchEventData.xml",
                "<EventData><SwitchSetEvent Id=\"c1-夜路\" Value=\"钟楼\" EventType=\"SwitchValue\" /></EventData>");
  project.Write("Assets/GameData/Data/PropertyEventData.xml",
                "<EventData><PropertySetEvent Id=\"勇气\" Value=\"5\" EventType=\"Property\" /></EventData>");
  Run("key l");
  EXPECT_EQ(*player.SwitchEventDic()->Find("c1-夜路"), "钟楼");
  EXPECT_EQ(*player.PropertyEventDic()->Find("勇气"), 5);

  log.Clear();
  Run("key e");
  EXPECT_TRUE(log.Contains("加载剧情文本...", LogSeverity::Warning)) << "E runs the converter (no Plot.xml here)";

  UIManager::Instance()->ShowWndAndHideOtherWnd(UIWndType::TypeWritingWnd, true);
  Run("key r");
  Json dump = Dump();
  for (const Json& wnd : dump["windows"]) {
    EXPECT_EQ(wnd["shown"].get<bool>(), wnd["kind"] == "StartMenuWnd") << wnd.dump();
  }
}

TEST_F(DeveloperToolsTest, HotkeysDoNothingInReleaseMode) {
  Boot(kReleaseScene);
  SetUpGameState();
  log.Clear();
  for (const char* key : {"e", "s", "a", "l", "r"}) Run(std::string("key ") + key);
  EXPECT_EQ(PlayerData::Instance()->SwitchEventDic()->Count(), 1u);
  EXPECT_FALSE(Exists("Assets/GameData/Data/Xml/CurrentSwitch.xml"));
  EXPECT_FALSE(log.Contains("加载剧情文本..."));
}

TEST_F(DeveloperToolsTest, EachDeveloperButtonRunsItsTool) {
  Boot(kDeveloperScene);
  SetUpGameState();
  const struct {
    const char* button;
    const char* expected;
    LogSeverity severity;
  } cases[] = {{"btn1", "保存 当前所有角色属性数值 成功...", LogSeverity::Info},
               {"btn2", "清除当前已触发的开关事件...", LogSeverity::Warning},
               {"btn3", "加载剧情文本...", LogSeverity::Warning},
               {"btn4", "导出 Property 事件表 xml 成功...", LogSeverity::Warning},
               {"btn5", "导入 Property 事件表 xml 成功...", LogSeverity::Warning}};
  for (const auto& c : cases) {
    log.Clear();
    Run(std::string("tap StartMenuWnd/TestBtns/") + c.button);
    EXPECT_TRUE(log.Contains(c.expected, c.severity)) << c.button;
  }
  EXPECT_TRUE(Exists("Assets/GameData/Data/SwitchEventData.xml"));
  // The story's choices set 细心 +1 first (照实说), and button 5 read the table back.
  EXPECT_EQ(*PlayerData::Instance()->PropertyEventDic()->Find("细心"), 1);
  EXPECT_EQ(*PlayerData::Instance()->SwitchEventDic()->Find("c1-答老人"), "实话");
}

}  // namespace
}  // namespace GameData::Scripts::testing
