// Lines, trails and particles as the desktop front end draws them: where, in which colours, with
// soft edges; and a showcase of all three in the game's letterboxed 16:9 band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/asset/asset_system.h"
#include "engine/runtime/runtime.h"
#include "engine/core/world.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"
#include "engine/platform/platform.h"
#include "engine/sdl/offscreen.h"
#include "engine/tween/tween.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "tests/support/png_writer.h"

namespace engine {
namespace {

// One frame at 60 a second, so the frame counts below read as time: 30 frames are half a second.
constexpr float kDt = 1.0f / 60;
// Black has alpha 1 because the tests compare it exactly with pixels on which nothing was drawn.
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

// A plain average that leaves alpha out: white gives 1, but pure red or an even mix of red and
// blue gives only 1/3, so thresholds depend on the colour drawn.
float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

// A 200 × 100 screen with a canvas lying over it: world units are screen pixels.
class EffectDrawingTest : public ::testing::Test {
 protected:
  EffectDrawingTest() {
    runtime.GetPlatform().SetScreenSize(200, 100);
    root = world.CreateObject("Overlay");
    root->AddComponent<Canvas>();
  }
  // Places a new child of the canvas by its offset from the screen's centre: {-80, 0} lands on
  // pixel (100 - 80, 50) = (20, 50). The layout is in place before the component is added.
  template <class T>
  T* Add(const std::string& name, Vec2 pos = {0, 0}) {
    SceneObject* so = world.CreateObject(name, root);
    so->AddLayout().anchoredPosition = pos;
    return so->AddComponent<T>();
  }
  // Refreshes the canvases before drawing, as a test may come here without having run a single
  // frame; the line test does.
  void Render() {
    Canvas::RefreshAll();
    ASSERT_TRUE(offscreen.Render());
  }
  Color At(int x, int y) const { return offscreen.PixelAt(x, y); }

  // Declared first because the world reference is bound from it and the constructor body uses
  // both. It is also destroyed last, after the renderer.
  Runtime runtime;
  World& world = runtime.GetWorld();
  SceneObject* root = nullptr;
  OffscreenRenderer offscreen;
};

TEST_F(EffectDrawingTest, ALineIsARibbonInItsWidthAndColoursWithSoftEdges) {
  auto* line = Add<LineRenderer>("line");
  line->SetPositions({{20, 50, 0}, {180, 50, 0}});
  // A width of 10 about y = 50 covers y from 45 to 55, so the samples below at 53 and 58 fall on
  // either side of the edge.
  line->startWidth = line->endWidth = 10;
  line->startColor = kRed;
  line->endColor = kBlue;
  Render();
  EXPECT_GT(At(25, 50).r, 0.9f);
  EXPECT_LT(At(25, 50).b, 0.1f);
  EXPECT_GT(At(175, 50).b, 0.9f);
  // x = 100 is halfway from 20 to 180, where red and blue have mixed evenly. The samples at 25 and
  // 175 are only 5 pixels from the ends, about 3% into the blend.
  EXPECT_NEAR(At(100, 50).r, 0.5f, 0.05f);
  EXPECT_NEAR(At(100, 50).b, 0.5f, 0.05f);
  // The even mix has a brightness of (0.5 + 0 + 0.5) / 3 = 0.33, hence a limit as low as 0.3.
  EXPECT_GT(Brightness(At(100, 53)), 0.3f) << "inside its width";
  EXPECT_EQ(At(100, 58), kBlack) << "outside it";
  EXPECT_EQ(At(10, 50), kBlack) << "before its start";

  // A slanted line shows in-between shades along its edges: it is not drawn in hard steps.
  line->SetPositions({{20, 20, 0}, {180, 80, 0}});
  line->startColor = line->endColor = kWhite;
  line->startWidth = line->endWidth = 4;
  Render();
  // The line is about 171 pixels long and 4 wide, some 680 pixels in area. The two minimums ask
  // for a good share of both full and partly covered pixels without fixing exact counts.
  int soft = 0, solid = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      float b = Brightness(At(x, y));
      // Each comparison adds 0 or 1. The black background is below 0.1 and so counts as neither
      // soft nor solid.
      soft += b > 0.1f && b < 0.9f;
      solid += b >= 0.9f;
    }
  }
  EXPECT_GT(solid, 300);
  EXPECT_GT(soft, 200);
}

TEST_F(EffectDrawingTest, ATrailFadesBehindItsObject) {
  auto* trail = Add<TrailRenderer>("trail", {-80, 0});  // screen (20, 50)
  trail->time = 1;
  trail->minVertexDistance = 2;
  trail->startWidth = trail->endWidth = 8;
  trail->startColor = kGreen;
  // The same green with alpha 0, so the tail fades into the black behind it without changing hue.
  trail->endColor = {0, 1, 0, 0};
  // One frame at rest, so that the trail is already running at x = 20 when the move begins.
  runtime.Frame(kDt);
  DoLocalMove(trail->GetSceneObject(), {80, 0, 0}, 0.5f).SetEase(Ease::Linear);
  // The move takes 30 frames and the object then rests at x = 180 for 3 more. That makes 0.55 s in
  // all, less than the trail's time of 1, so even its earliest part has not run out.
  for (int i = 0; i < 33; ++i) runtime.Frame(kDt);
  Render();
  EXPECT_GT(At(176, 50).g, 0.8f) << "bright at the object";
  // The object passed x = 40 after an eighth of its move, about 0.49 s before the picture, and x =
  // 160 only about 0.11 s before it.
  EXPECT_LT(At(40, 50).g, At(160, 50).g) << "fading towards the tail";
  EXPECT_GT(At(40, 50).g, 0.2f) << "still there";
  // A width of 8 about y = 50 ends at y = 54.
  EXPECT_EQ(At(100, 58), kBlack) << "no wider than it is";
  EXPECT_EQ(At(190, 50), kBlack) << "nothing ahead of it";
}

TEST_F(EffectDrawingTest, ParticlesAreRoundDotsOrTheirSprite) {
  auto* dot = Add<ParticleEmitter>("dot", {-50, 0});  // screen (50, 50)
  auto* square = Add<ParticleEmitter>("square", {50, 0});
  // Both emitters get the same still particle: no steady rate, one burst at the start, no speed,
  // and a lifetime far longer than the single frame run here. Shape and colour are then the only
  // differences left to compare.
  for (ParticleEmitter* e : {dot, square}) {
    e->rateOverTime = 0;
    e->bursts = {{0, 1}};
    e->startSpeed = 0;
    e->startSize = 20;
    e->startColor = kGreen;
    e->startLifetime = 5;
  }
  // A plain white sprite leaves the tint unchanged, so the square should come out in pure blue.
  std::string white = nolt::testing::MakePng(4, 4, [](int, int) { return nolt::testing::Rgba{255, 255, 255, 255}; });
  square->sprite = runtime.Assets().LoadFromMemory("Assets/Test/white.png", AssetKind::Sprite, white)->As<Sprite>();
  // Replaces the green set in the loop, before the first frame emits anything.
  square->startColor = kBlue;
  runtime.Frame(kDt);
  Render();
  EXPECT_GT(At(50, 50).g, 0.95f);
  // Size 20 means 10 pixels to each side of the centre: y = 58 is inside and y = 62 outside.
  EXPECT_GT(At(50, 58).g, 0.95f);
  EXPECT_EQ(At(50, 62), kBlack);
  // (57, 57) is 7 pixels off on both axes, about 9.9 from the centre and so right at the rim of a
  // dot of radius 10. The square still covers (158, 58), 8 pixels off on both axes.
  EXPECT_LT(At(57, 57).g, 0.9f) << "the corner of the square is outside the dot";
  EXPECT_GT(At(150, 50).b, 0.95f) << "the sprite, tinted";
  EXPECT_GT(At(158, 58).b, 0.95f) << "square";
  EXPECT_EQ(At(150, 62), kBlack);
}

// The showcase: a zig-zag line, two trails circling, a fountain of sparks, over a dark canvas in
// the game's 16:9 band (what the camera controller sets: a centred band, black bars outside).
class EffectShowcaseTest : public ::testing::TestWithParam<std::pair<int, int>> {};

// Builds the scene at the given screen size, runs 45 frames, draws once, then samples the bars,
// the backdrop, the line and the sparks. Sample points inside the band go through the camera, so
// the same checks serve every screen shape.
TEST_P(EffectShowcaseTest, DrawsInsideTheBandWithBlackBars) {
  auto [width, height] = GetParam();
  Runtime runtime;
  World& world = runtime.GetWorld();
  runtime.GetPlatform().SetScreenSize(width, height);
  auto w = static_cast<float>(width), h = static_cast<float>(height);
  // Built as a scene file is: every field set before anything wakes.
  world.BeginLoad();
  SceneObject* root = world.CreateObject("UIRoot");
  SceneObject* eye = world.CreateObject("UICamera", root);
  eye->SetLocalPosition({0, 0, -100});
  auto* camera = eye->AddComponent<Camera>();
  // The share of the screen that a 16:9 band takes at full height or at full width; the next line
  // uses the one that suits the orientation. 2400 × 1080 gives 1920 / 2400 = 0.8 of the width,
  // starting at 0.1. 1080 × 1920 gives 607.5 / 1920, about 0.32 of the height.
  float bandWidth = h / 9 * 16 / w, bandHeight = 9 * (w / 16) / h;
  camera->viewport = w > h ? Rect{(1 - bandWidth) / 2, 0, bandWidth, 1} : Rect{0, (1 - bandHeight) / 2, 1, bandHeight};
  root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
  root->AddComponent<Canvas>()->worldCamera = camera;
  auto place = [&](const std::string& name, Vec2 pos, Vec2 size = {10, 10}) {
    SceneObject* so = world.CreateObject(name, root);
    so->AddLayout().anchoredPosition = pos;
    so->Layout().sizeDelta = size;
    return so;
  };
  // With its anchors on opposite corners and no size of its own, the backdrop stretches over the
  // whole canvas.
  SceneObject* backdrop = place("backdrop", {0, 0}, {0, 0});
  backdrop->Layout().anchorMin = {0, 0};
  backdrop->Layout().anchorMax = {1, 1};
  backdrop->AddComponent<Image>()->color = {0.08f, 0.09f, 0.16f, 1};

  auto* line = place("line", {0, 0})->AddComponent<LineRenderer>();
  // These points are in world units, while the layouts around them use canvas units.
  line->SetPositions({{-7, -3, 0}, {-4, 1, 0}, {-1, -2, 0}, {2, 2.5f, 0}, {5, -1, 0}, {7.5f, 1.5f, 0}});
  line->startWidth = 0.25f;
  line->endWidth = 0.08f;
  line->startColor = {1, 0.85f, 0.2f, 1};
  line->endColor = {1, 0.3f, 0.1f, 1};

  struct Orbit {
    Vec2 centre;
    Color color;
  };
  for (const Orbit& o : {Orbit{{-350, 250}, {0.3f, 0.9f, 1, 1}}, Orbit{{350, 250}, {1, 0.4f, 0.8f, 1}}}) {
    // The hub itself draws nothing. Its child sits 160 units to the side, so turning the hub
    // carries the child round a circle of that radius.
    SceneObject* hub = place("hub", o.centre);
    SceneObject* dot = world.CreateObject("dot", hub);
    dot->AddLayout().anchoredPosition = {160, 0};
    auto* trail = dot->AddComponent<TrailRenderer>();
    trail->time = 0.6f;
    trail->startWidth = 0.22f;
    trail->startColor = o.color;
    trail->endColor = {o.color.r, o.color.g, o.color.b, 0};
    // Turned a little every frame below, the dot circles the hub.
    hub->SetName("hub" + std::to_string(o.centre.x > 0));
  }
  // The emitter's -380 in canvas units is the height written as -3.8 in world units where the
  // sparks are counted below.
  auto* sparks = place("sparks", {0, -380})->AddComponent<ParticleEmitter>();
  sparks->loop = true;
  // The 45 frames last 0.75 s, so about 60 sparks are emitted, and with a lifetime of 1.2 s none
  // has expired when the picture is taken.
  sparks->rateOverTime = 80;
  sparks->startLifetime = 1.2f;
  sparks->startSpeed = 420;
  sparks->startSize = 18;
  sparks->spreadAngle = 50;
  sparks->gravity = 400;
  sparks->startColor = {1, 0.8f, 0.3f, 1};
  // The last key has alpha 0, so a spark fades out instead of vanishing at full strength.
  sparks->colorOverLifetime = {{0, kWhite}, {0.6f, {1, 0.5f, 0.2f, 0.9f}}, {1, {1, 0.1f, 0.1f, 0}}};
  sparks->endSizeScale = 0.3f;
  world.EndLoad();

  // 45 turns of 6 degrees make three quarters of a circle, and a trail time of 0.6 s spans 36 of
  // those frames.
  for (int i = 0; i < 45; ++i) {
    // The hubs are found by the names given above, where the comparison of the centre's x with 0
    // turns into the digit 0 for the left one and 1 for the right one.
    for (SceneObject* hub : {root->Find("hub0"), root->Find("hub1")}) {
      Vec3 e = hub->LocalEulerAngles();
      hub->SetLocalEulerAngles({0, 0, e.z + 6});
    }
    runtime.Frame(kDt);
  }
  OffscreenRenderer offscreen;
  Canvas::RefreshAll();
  ASSERT_TRUE(offscreen.Render());
  // A picture is saved only when the variable is set. The screen size in its name keeps the runs
  // from overwriting each other.
  if (const char* dir = std::getenv("NOLT_SHOT_DIR")) {
    offscreen.SavePng(std::string(dir) + "/effects-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
  }

  Rect band = camera->PixelRect();
  auto screenOf = [&](Vec3 world) { return camera->WorldToScreenPoint(world); };
  auto pixel = [&](Vec3 s) { return offscreen.PixelAt(static_cast<int>(s.x), static_cast<int>(s.y)); };
  // A screen of exactly 16:9 has no bars and skips both blocks. Otherwise each bar is sampled in
  // its middle: at 2400 × 1080 the band starts at x = 240, so the samples are at 120 and 2280.
  if (band.x > 1) {
    EXPECT_EQ(offscreen.PixelAt(static_cast<int>(band.x / 2), height / 2), kBlack) << "left bar";
    EXPECT_EQ(offscreen.PixelAt(static_cast<int>(w - band.x / 2), height / 2), kBlack) << "right bar";
  }
  // Pixel rows count upwards from the bottom of the screen, so the small y is the bottom bar.
  if (band.y > 1) {
    EXPECT_EQ(offscreen.PixelAt(width / 2, static_cast<int>(band.y / 2)), kBlack) << "bottom bar";
    EXPECT_EQ(offscreen.PixelAt(width / 2, static_cast<int>(h - band.y / 2)), kBlack) << "top bar";
  }
  EXPECT_NEAR(pixel(screenOf({-8, 4, 0})).b, 0.16f, 0.02f) << "the backdrop inside the band";
  Color onLine = pixel(screenOf({-5.5f, -1, 0}));  // halfway along the first segment
  EXPECT_GT(onLine.r, 0.9f);
  // The point is about a tenth of the way along the whole line, so its green has only dropped from
  // 0.85 to about 0.79 on its way to 0.3.
  EXPECT_GT(onLine.g, 0.6f);
  int sparkPixels = 0;
  // Steps of 2 on both axes look at a quarter of the band's pixels, enough for a rough minimum.
  for (int y = static_cast<int>(band.y); y < static_cast<int>(band.y + band.height); y += 2) {
    for (int x = static_cast<int>(band.x); x < static_cast<int>(band.x + band.width); x += 2) {
      Color c = offscreen.PixelAt(x, y);
      // Counts warm pixels up to a fifth of the band's height above the emitter. The backdrop
      // fails on red, the left trail's colour on red too, and the right one's on blue.
      sparkPixels += c.r > 0.8f && c.g > 0.3f && c.b < 0.5f && screenOf({0, -3.8f, 0}).y + band.height * 0.2f > y;
    }
  }
  EXPECT_GT(sparkPixels, 20) << "sparks over the emitter";
}

// One screen that the band fills exactly, one wider with bars at the sides, and one upright with
// bars above and below.
INSTANTIATE_TEST_SUITE_P(Screens, EffectShowcaseTest,
                         ::testing::Values(std::pair{1920, 1080}, std::pair{2400, 1080}, std::pair{1080, 1920}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, hence the x between the numbers.
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace engine
