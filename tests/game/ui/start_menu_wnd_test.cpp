#include "game/ui/start_menu_wnd.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/platform.h"
#include "framework/ui/ui_manager.h"
#include "game/app/game_fixture.h"
#include "game/service/audio_svc.h"
#include "tests/support/temp_dir.h"

namespace GameData::Scripts::testing {
namespace {

using engine::LogSeverity;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;

class StartMenuWndTest : public GameFixture {};

TEST_F(StartMenuWndTest, EachDeveloperButtonRunsItsTool) {
  Boot(kDeveloperScene);
  const struct {
    const char* button;
    const char* expected;
  } cases[] = {{"btn1", "WritePlotDataXmlSys.ExportCurrentEventDic is not available yet"},
               {"btn2", "WritePlotDataXmlSys.CleartCurrentEventDic is not available yet"},
               {"btn3", "加载剧情文本..."},
               {"btn4", "WritePlotDataXmlSys.ExportAllEventDic is not available yet"},
               {"btn5", "WritePlotDataXmlSys.ImportAllEventDic is not available yet"}};
  // An empty project from here on, so the plot converter finds no files to change.
  nolt::testing::TempDir project{"nolt-empty-project"};
  runtime.GetPlatform().SetDataPath(project / "Assets");
  for (const auto& c : cases) {
    log.Clear();
    Run(std::string("tap StartMenuWnd/TestBtns/") + c.button);
    EXPECT_TRUE(log.Contains(c.expected, LogSeverity::Warning)) << c.button;
    EXPECT_EQ(log.Count("is not available yet"), std::string(c.button) == "btn3" ? 0 : 1) << c.button;
  }
}

TEST_F(StartMenuWndTest, ShowingTheMenuAgainKeepsTheMusicRunning) {
  Boot(kReleaseScene);
  engine::AudioSource* music = Service::AudioSvc::Instance()->bgAudio.Get();
  Wait(1);
  const float playedBefore = music->Time();
  EXPECT_GT(playedBefore, 0.9f);
  UIManager::Instance()->HideWnd(UIWndType::StartMenuWnd);
  UIManager::Instance()->ShowWnd(UIWndType::StartMenuWnd);
  EXPECT_GE(music->Time(), playedBefore) << "not restarted";
  EXPECT_FALSE(world.Find("GameRoot/UIRoot/WndRoot/StartMenuWnd/TestBtns")->ActiveSelf())
      << "release mode hides the developer buttons on every show";
}

}  // namespace
}  // namespace GameData::Scripts::testing
