// The story camera's 16:9 viewport band at the screen sizes the game meets: where world points
// land, what the canvas scales to, what a tap hits; and the camera shake inside the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/tween/tween.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::uitest {
namespace {

struct Screen {
  int width, height;
  Rect viewport;  // the band the camera controller sets for that screen
};

class ViewportTest : public UiFixture, public ::testing::WithParamInterface<Screen> {};

TEST_P(ViewportTest, TheBandMapsTheCanvasAndTapsLandOnWhatIsDrawn) {
  const Screen& s = GetParam();
  runtime.GetPlatform().SetScreenSize(s.width, s.height);
  camera->viewport = s.viewport;
  scaler->matchWidthOrHeight = 0.5f;  // as the game's canvas
  Image* corner = AddImage("corner", {800, 400}, {100, 100});
  runtime.Frame(kDt);

  auto w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  Rect band{s.viewport.x * w, s.viewport.y * h, s.viewport.width * w, s.viewport.height * h};
  Rect pixels = camera->PixelRect();
  EXPECT_NEAR(pixels.x, band.x, 1e-3f);
  EXPECT_NEAR(pixels.y, band.y, 1e-3f);
  EXPECT_NEAR(pixels.width, band.width, 1e-3f);
  EXPECT_NEAR(pixels.height, band.height, 1e-3f);
  EXPECT_NEAR(camera->Aspect(), 16.0f / 9, 1e-4f);

  // The canvas keeps the band's scale (1920 × 1080 units over the whole band) and covers the
  // part of the band on the screen: all of it, or a narrower one where the band is cropped.
  EXPECT_NEAR(canvas->ScaleFactor(), band.height / 1080, 1e-5f);
  float shownLeft = std::max(band.x, 0.0f), shownRight = std::min(band.x + band.width, w);
  EXPECT_NEAR(root->RectSize().x, (shownRight - shownLeft) / canvas->ScaleFactor(), 0.01f);
  EXPECT_NEAR(root->RectSize().y, 1080, 0.01f);
  Rect rect = root->LocalRect();
  EXPECT_NEAR(canvas->WorldToScreen(root->TransformPoint({rect.x, rect.y})).x, shownLeft, 0.01f);
  EXPECT_NEAR(canvas->WorldToScreen(root->TransformPoint({rect.x + rect.width, rect.y})).x, shownRight, 0.01f);

  // Its corners and centre are the view's corners and centre on the plane in front of the camera.
  struct Corner {
    Vec2 screen;
    Vec2 world;
  };
  for (const Corner& c : {Corner{{band.x, band.y}, {-9.6f, -5.4f}},
                          Corner{{band.x + band.width, band.y + band.height}, {9.6f, 5.4f}},
                          Corner{{band.x + band.width / 2, band.y + band.height / 2}, {0, 0}}}) {
    Vec3 world = camera->ScreenToWorldPoint({c.screen.x, c.screen.y, 100});
    EXPECT_NEAR(world.x, c.world.x, 1e-3f);
    EXPECT_NEAR(world.y, c.world.y, 1e-3f);
    EXPECT_NEAR(world.z, 0, 1e-4f);
    Vec3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
  }

  // A tap where the corner tile is drawn hits it; a tap in a black bar hits nothing.
  Vec2 tile{band.x + (800 + 960) / 1920.0f * band.width, band.y + (400 + 540) / 1080.0f * band.height};
  EXPECT_EQ(EventSystem::RaycastAll(tile), (std::vector<Graphic*>{corner}));
  Vec2 local;
  ASSERT_TRUE(Canvas::ScreenToLocalPoint(*corner->GetSceneObject(), tile, &local));
  EXPECT_NEAR(local.x, 0, 0.05f);
  EXPECT_NEAR(local.y, 0, 0.05f);
  if (band.x > 0) {
    EXPECT_TRUE(EventSystem::RaycastAll({band.x / 2, h / 2}).empty()) << "left bar";
  }
  if (band.y > 0) {
    EXPECT_TRUE(EventSystem::RaycastAll({w / 2, band.y / 2}).empty()) << "bottom bar";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ViewportTest,
                         ::testing::Values(Screen{1920, 1080, {0, 0, 1, 1}}, Screen{2400, 1080, {0.1f, 0, 0.8f, 1}},
                                           Screen{1080, 1920, {0, 0.341796875f, 1, 0.31640625f}},
                                           // Narrower than 16:9: the band reaches past both sides
                                           // and the canvas is 1440 units wide.
                                           Screen{1440, 1080, {-1.0f / 6, 0, 4.0f / 3, 1}}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(UiFixture, ShakingTheCameraInsideTheCanvasShakesTheViewAndEndsWhereItBegan) {
  // As in the game's scene: the camera is a child of the canvas it draws.
  cameraObject->SetParent(root, false);
  cameraObject->SetLocalPosition({0, 0, -100});
  Image* target = AddImage("target", {0, 0}, {40, 40});
  runtime.Frame(kDt);
  Vec2 centre{960, 540};
  EXPECT_NEAR(camera->ScreenToWorldPoint({centre.x, centre.y, 1}).x, 0, 1e-5f);

  DoShakePosition(cameraObject, 1, {3, 3, 0}, 10, 90, false, true);
  float farthest = 0;
  for (int i = 0; i < 50; ++i) {
    runtime.Frame(kDt);
    Vec3 seen = camera->ScreenToWorldPoint({centre.x, centre.y, 1});
    farthest = std::max(farthest, std::hypot(seen.x, seen.y));
    // What is drawn where is still what a tap there hits.
    Vec2 drawn = canvas->WorldToScreen(target->GetSceneObject()->Position());
    ASSERT_EQ(EventSystem::RaycastAll(drawn), (std::vector<Graphic*>{target})) << "frame " << i;
  }
  // Three canvas units at most, in world units.
  EXPECT_GT(farthest, 0.005f);
  EXPECT_LE(farthest, 0.03f * std::sqrt(2.0f) + 1e-4f);
  for (int i = 0; i < 20; ++i) runtime.Frame(kDt);
  EXPECT_EQ(cameraObject->LocalPosition(), (Vec3{0, 0, -100}));
  EXPECT_NEAR(camera->ScreenToWorldPoint({centre.x, centre.y, 1}).x, 0, 1e-5f);
}

}  // namespace
}  // namespace engine::uitest
