/*
 * Hides and shows the start menu again in a booted release scene, then checks that the background
 * music plays on and that the developer buttons stay hidden.
 */
#include "game/ui/start_menu_wnd.h"

#include <gtest/gtest.h>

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

TEST_F(StartMenuWndTest, ShowingTheMenuAgainKeepsTheMusicRunning) {
  Boot(kReleaseScene);
  engine::AudioSource* music = Service::AudioSvc::Instance()->bgAudio.Get();
  Wait(1);
  // After a one-second wait the clip's clock is close to 1.0, so music restarted by the second
  // show would read near 0 and fail the comparison.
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
