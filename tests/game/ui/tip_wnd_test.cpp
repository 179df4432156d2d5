/*
 * Shows tips through the UI manager, lets simulated time pass, and reads position, alpha and size
 * from the tip's own scene object. The fixture boots the release scene before each test, and
 * ShowTip returns the window that the other helpers then inspect. Hiding keeps the window object,
 * so one pointer serves for several tips in a test. Waits add up, so changing one moves the moment
 * of the checks after it.
 */
#include "game/ui/tip_wnd.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/ui/ui_manager.h"
#include "game/app/game_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;

class TipWndTest : public GameFixture {
 protected:
  void SetUp() override { Boot(kReleaseScene); }

  // The cast yields null when no window or one of another type comes back, so tests assert on the
  // first result before the helpers dereference it.
  UIWnd::TipWnd* ShowTip(const std::string& text) {
    return dynamic_cast<UIWnd::TipWnd*>(UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {text}));
  }
  bool Shown(const UIWnd::TipWnd* tip) const { return tip->GetSceneObject()->ActiveInHierarchy(); }
  float Y(const UIWnd::TipWnd* tip) const { return tip->GetSceneObject()->LocalPosition().y; }
  float TextAlpha(const UIWnd::TipWnd* tip) const {
    return tip->GetSceneObject()->Find("txtTip")->GetComponent<engine::Text>()->Alpha();
  }
  float BackgroundAlpha(const UIWnd::TipWnd* tip) const {
    return tip->GetSceneObject()->GetComponent<engine::Image>()->Alpha();
  }
};

TEST_F(TipWndTest, ATipSlidesInStaysASecondAndHides) {
  UIWnd::TipWnd* tip = ShowTip("未完待续...");
  ASSERT_NE(tip, nullptr);
  EXPECT_FLOAT_EQ(Y(tip), -70);
  EXPECT_EQ(TextAlpha(tip), 0) << "set up transparent";
  EXPECT_EQ(Dump()["texts"]["TipWnd/txtTip"], "未完待续...");
  Wait(0.15f);
  EXPECT_FLOAT_EQ(TextAlpha(tip), 1);
  EXPECT_FLOAT_EQ(BackgroundAlpha(tip), 0.4f);
  Wait(0.2f);
  EXPECT_FLOAT_EQ(Y(tip), 0);
  // 0.15 + 0.2 + 0.85 puts this check at 1.2 s; the next wait makes 1.4 s, so the hiding is only
  // pinned to that interval.
  Wait(0.85f);
  EXPECT_TRUE(Shown(tip)) << "1.2 s after it was asked for";
  Wait(0.2f);
  EXPECT_FALSE(Shown(tip)) << "1.4 s after";
  EXPECT_EQ(UIManager::Instance()->FindWnd(UIWndType::TipWnd), tip) << "hidden, not closed";

  EXPECT_EQ(ShowTip("再来一次"), tip);
  EXPECT_TRUE(Shown(tip));
  EXPECT_FLOAT_EQ(Y(tip), -70);
}

// A tip holds its text whatever the language: its designed width while the text fits there, the
// widest every screen shape shows when not, then a second line.
TEST_F(TipWndTest, ATipGrowsToHoldItsText) {
  auto size = [](const UIWnd::TipWnd* tip) { return tip->GetSceneObject()->Layout().sizeDelta; };
  const UIWnd::TipWnd* tip = ShowTip("存档失败...");
  ASSERT_NE(tip, nullptr);
  EXPECT_FLOAT_EQ(size(tip).x, 900);
  EXPECT_FLOAT_EQ(size(tip).y, 100);
  // The result is not needed: the tip already held is reused and resized in place.
  ShowTip("The save file cannot be read; saving is off for now");
  EXPECT_FLOAT_EQ(size(tip).x, 1340);
  EXPECT_FLOAT_EQ(size(tip).y, 100);
  ShowTip("The saved line is no longer in the story; it goes on from the nearest line before it, as it must");
  EXPECT_FLOAT_EQ(size(tip).x, 1340);
  EXPECT_GT(size(tip).y, 100) << "a second line";
  ShowTip("存档失败...");
  EXPECT_FLOAT_EQ(size(tip).x, 900) << "and back";
  EXPECT_FLOAT_EQ(size(tip).y, 100);
}

TEST_F(TipWndTest, ASecondTipReplacesTheTextAndGetsItsOwnFullTime) {
  UIWnd::TipWnd* tip = ShowTip("第一条");
  Wait(0.8f);
  ShowTip("第二条");
  Wait(0.1f);
  // A quadratic ease-out leaves (1 - 1/3)² = 4/9 of the way after a third of the slide, so y is
  // about -31.1.
  EXPECT_NEAR(Y(tip), -70 * (2 / 3.0f) * (2 / 3.0f), 0.5f) << "the slide starts over (ease-out, a third of the way)";
  // The first tip's own time would have run out by 1.4 s, so being shown at 0.8 + 0.1 + 1.1 = 2.0
  // s proves the second restarted it.
  Wait(1.1f);
  EXPECT_TRUE(Shown(tip)) << "2.0 s after the first, 1.2 s after the second";
  EXPECT_EQ(Dump()["texts"]["TipWnd/txtTip"], "第二条");
  Wait(0.2f);
  EXPECT_FALSE(Shown(tip));
}

TEST_F(TipWndTest, WithoutAParameterTheTipIsEmpty) {
  auto* tip = dynamic_cast<UIWnd::TipWnd*>(UIManager::Instance()->ShowWnd(UIWndType::TipWnd));
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(Dump()["texts"]["TipWnd/txtTip"], "");
}

}  // namespace
}  // namespace GameData::Scripts::testing
