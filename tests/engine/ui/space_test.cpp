/*
 * Checks how points travel between screen pixels, world units and canvas units, and how cameras
 * are looked up. The fixture's orthographic view is 10.8 world units high on a 1080-pixel screen,
 * so one world unit spans 100 pixels, and the canvas plane lies 100 units in front of the camera.
 * Camera conversions are read straight after a change, while canvas sizes are read after a frame
 * or a Refresh.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::uitest {
namespace {

// One absolute tolerance serves both world units and pixels; the label names the conversion,
// because a failure is reported at these lines and not at the caller's.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class SpaceTest : public UiFixture {};

TEST_F(SpaceTest, CameraMapsScreenToWorldAndBack) {
  struct Case {
    Vec3 screen;
    Vec3 world;
  };
  // Screen z is the distance in front of the camera, and x and y do not shrink with it: (480, 810,
  // 50) lies 480 pixels left of the centre and 270 above, giving (-4.8, 2.7) at z = -100 + 50.
  const std::vector<Case> cases = {
      {{960, 540, 100}, {0, 0, 0}},
      {{0, 0, 100}, {-9.6f, -5.4f, 0}},
      {{1920, 1080, 100}, {9.6f, 5.4f, 0}},
      {{480, 810, 50}, {-4.8f, 2.7f, -50}},
  };
  for (const Case& c : cases) {
    ExpectNear(camera->ScreenToWorldPoint(c.screen), c.world, "screen to world");
    ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, "world to screen");
  }
  // Viewport x and y are fractions of a 19.2 by 10.8 view: (0.25 - 0.5) * 19.2 = -4.8.
  ExpectNear(camera->ViewportToWorldPoint({0.25f, 0.75f, 100}), {-4.8f, 2.7f, 0}, "viewport");

  cameraObject->SetLocalPosition({5, 2, -100});
  ExpectNear(camera->ScreenToWorldPoint({960, 540, 100}), {5, 2, 0}, "moved camera");
}

TEST_F(SpaceTest, ViewportBandOnAWideScreen) {
  runtime.GetPlatform().SetScreenSize(2400, 1080);
  // The band covers pixels 240 to 2160 of 2400, and screen points still count from the screen's
  // edge, not the band's.
  camera->viewport = {0.1f, 0, 0.8f, 1};  // a centred 16:9 band
  EXPECT_NEAR(camera->Aspect(), 16.0f / 9, 1e-4f);
  ExpectNear(camera->ScreenToWorldPoint({240, 0, 100}), {-9.6f, -5.4f, 0}, "band corner");
  ExpectNear(camera->ScreenToWorldPoint({1200, 540, 100}), {0, 0, 0}, "band centre");
  ExpectNear(camera->WorldToScreenPoint({9.6f, 5.4f, 0}), {2160, 1080, 100}, "band far corner");
}

TEST_F(SpaceTest, CanvasPointsSitOnThePlaneAtOneWorldUnitPerHundred) {
  EXPECT_EQ(root->LocalScale(), (Vec3{0.01f, 0.01f, 0.01f}));
  SceneObject* dot = AddRect("dot", {100, 50}, {10, 10});
  ExpectNear(dot->Position(), {1, 0.5f, 0}, "canvas point");
  Vec2 screen = canvas->WorldToScreen(dot->Position());
  EXPECT_NEAR(screen.x, 1060, 1e-3f);
  EXPECT_NEAR(screen.y, 590, 1e-3f);
  Vec2 local;
  // The result is relative to the dot, not the canvas: its centre is at pixel 960 + 100, so 1065
  // is 5 units to the right.
  ASSERT_TRUE(Canvas::ScreenToLocalPoint(*dot, {1065, 590}, &local));
  EXPECT_NEAR(local.x, 5, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
  EXPECT_EQ(Canvas::Of(dot), canvas);
}

TEST_F(SpaceTest, CanvasScalerSizesTheCanvasFromTheScreen) {
  struct Case {
    int width, height;
    float match;
    Vec2 canvasSize;
  };
  const float blend = std::sqrt(0.75f);  // halfway, in log space, between 0.75 and 1
  // Match 0 scales by width and 1 by height. At 1440x1080 the ratios are 0.75 and 1, so 0.5 gives
  // about 0.866 and a canvas of roughly 1663 by 1247 units.
  const std::vector<Case> cases = {
      {1920, 1080, 0, {1920, 1080}}, {3840, 2160, 0.5f, {1920, 1080}}, {1440, 1080, 0, {1920, 1440}},
      {1440, 1080, 1, {1440, 1080}}, {1440, 1080, 0.5f, {1440 / blend, 1080 / blend}},
  };
  SceneObject* full = AddRect("full", {0, 0}, {0, 0});
  full->Layout().anchorMin = {0, 0};
  full->Layout().anchorMax = {1, 1};
  Image* image = full->AddComponent<Image>();
  for (const Case& c : cases) {
    std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " match " + std::to_string(c.match);
    runtime.GetPlatform().SetScreenSize(c.width, c.height);
    scaler->matchWidthOrHeight = c.match;
    runtime.Frame(kDt);
    EXPECT_NEAR(root->RectSize().x, c.canvasSize.x, 0.01f) << label;
    EXPECT_NEAR(root->RectSize().y, c.canvasSize.y, 0.01f) << label;
    EXPECT_NEAR(canvas->ScaleFactor(), c.height / c.canvasSize.y, 1e-4f) << label;
    // The view stays 10.8 world units high, so a canvas 1440 units high needs a scale of 0.0075.
    EXPECT_NEAR(root->LocalScale().x, 10.8f / c.canvasSize.y, 1e-6f) << label;
    // The canvas exactly fills the screen: its stretched child is hit at both corners, not past them.
    auto w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    EXPECT_EQ(EventSystem::RaycastAll({0.5f, 0.5f}), (std::vector<Graphic*>{image})) << label;
    EXPECT_EQ(EventSystem::RaycastAll({w - 0.5f, h - 0.5f}), (std::vector<Graphic*>{image})) << label;
    EXPECT_TRUE(EventSystem::RaycastAll({w + 2, h / 2}).empty()) << label;
  }
}

TEST_F(SpaceTest, BadReferenceResolutionFallsBackToScaleOneAndSaysSoOnce) {
  LogCapture log;
  // A zero width gives no usable ratio, so one unit becomes one pixel; the three frames must still
  // log a single message.
  scaler->referenceResolution = {0, 1080};
  for (int i = 0; i < 3; ++i) runtime.Frame(kDt);
  EXPECT_EQ(canvas->ScaleFactor(), 1);
  EXPECT_EQ(root->RectSize(), (Vec2{1920, 1080}));
  EXPECT_EQ(log.Count("reference resolution"), 1);
}

TEST_F(SpaceTest, CanvasWithoutCameraLiesOverTheScreenInPixels) {
  runtime.GetPlatform().SetScreenSize(1440, 1080);
  canvas->worldCamera = nullptr;
  // Without a camera, world units are pixels from the screen's corner: the centre is (720, 540),
  // and 100 canvas units at scale 1440 / 1920 = 0.75 add 75.
  canvas->Refresh();
  EXPECT_EQ(root->RectSize(), (Vec2{1920, 1440}));
  EXPECT_FLOAT_EQ(root->LocalScale().x, 0.75f);
  SceneObject* dot = AddRect("dot", {100, 0}, {10, 10});
  ExpectNear(dot->Position(), {720 + 75, 540, 0}, "overlay point");
  EXPECT_EQ(canvas->WorldToScreen(dot->Position()), (Vec2{795, 540}));
}

TEST_F(SpaceTest, FindsTheMainAndTheUICamera) {
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_EQ(Camera::UI(), camera);
  // The disabled camera is tagged first, so a lookup that ignored the enabled state could return
  // it.
  SceneObject* off = world.CreateObject("off");
  off->SetTag("MainCamera");
  off->AddComponent<Camera>()->SetEnabled(false);
  SceneObject* on = world.CreateObject("main");
  on->SetTag("MainCamera");
  auto* main = on->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), main);

  // Untagged, the UI camera is still found through the canvas that uses it.
  cameraObject->SetTag("Untagged");
  EXPECT_EQ(Camera::UI(), camera);
}

}  // namespace
}  // namespace engine::uitest
