/*
 * Checks that graphic tweens reach their exact end values, complete once, stop with their target
 * and refuse a null one. Tweens advance only as frames run, so the tests step time by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/ui_tweens.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::uitest {
namespace {

class UiTweensTest : public UiFixture {
 protected:
  void Play(float seconds) {
    // Runs one step beyond the duration, so rounding in the summed time cannot leave a tween short
    // of its end.
    for (float t = 0; t < seconds + kDt; t += kDt) runtime.Frame(kDt);
  }
};

TEST_F(UiTweensTest, FadeAndColourReachTheirEndAndCompleteOnce) {
  Image* mask = AddImage("imgMask", {0, 0}, {100, 100});
  mask->color = {0.2f, 0.3f, 0.4f, 0};
  int done = 0;
  DoFade(mask, 1, 0.5f).OnComplete([&] { ++done; });
  runtime.Frame(kDt);
  runtime.Frame(kDt);
  EXPECT_GT(mask->Alpha(), 0);
  EXPECT_LT(mask->Alpha(), 1);
  Play(0.5f);
  // The fade must change alpha alone, hence the uneven starting colour.
  EXPECT_EQ(mask->color, (Color{0.2f, 0.3f, 0.4f, 1}));
  EXPECT_EQ(done, 1);

  DoColor(mask, {1, 0, 0, 0.5f}, 0.25f);
  Play(0.25f);
  EXPECT_EQ(mask->color, (Color{1, 0, 0, 0.5f}));
}

TEST_F(UiTweensTest, TweenDiesWithItsGraphicAndNullIsRefused) {
  Image* image = AddImage("img", {0, 0}, {100, 100});
  Tween fade = DoFade(image, 0, 1);
  runtime.Frame(kDt);
  world.Destroy(image->GetSceneObject());
  Play(1);
  EXPECT_FALSE(fade.IsActive());

  LogCapture log;
  EXPECT_FALSE(DoFade(nullptr, 0, 1).IsActive());
  EXPECT_FALSE(DoColor(nullptr, Color::White(), 1).IsActive());
  // One message for each refused call.
  EXPECT_EQ(log.Count("no graphic"), 2);
}

}  // namespace
}  // namespace engine::uitest
