#include "game/ui/start_menu_wnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/ui/ui_manager.h"
#include "game/app/game_fixture.h"
#include "game/service/audio_svc.h"

namespace GameData::Scripts::testing {
namespace {

using engine::LogSeverity;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;

class StartMenuWndTest : public GameFixture {};

/// Runs the test from an empty working directory, so the plot converter finds no files to change.
class InEmptyFolder {
 public:
  InEmptyFolder() : before_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "nolt-cwd-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : before_.string();
    std::filesystem::current_path(folder_);
  }
  ~InEmptyFolder() {
    std::filesystem::current_path(before_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::filesystem::path before_;
  std::filesystem::path folder_;
};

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
  InEmptyFolder cwd;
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
