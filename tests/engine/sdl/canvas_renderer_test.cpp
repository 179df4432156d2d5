/*
 * Draws small canvas scenes into an offscreen target and checks the result pixel by pixel, with
 * the renderer's counters where a picture cannot tell the difference. A test builds images,
 * buttons or text under one overlay canvas, calls Render, which refreshes the canvases before
 * drawing, and then samples colours. One offscreen renderer serves a whole test, so a second
 * Render meets the textures, text layouts and picture kept from the first. Pixels are addressed
 * with y counted upwards from the bottom of the screen, as the pointer is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "engine/asset/asset_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/sdl/canvas_renderer.h"
#include "engine/sdl/glyph_atlas.h"
#include "engine/sdl/offscreen.h"
#include "engine/sdl/text_raster.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/support/png_writer.h"

namespace engine {
namespace {

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

// Text tests need a font with Chinese glyphs; a missing one is a broken setup, not a reason to skip.
constexpr const char* kNoFont =
    "no font with Chinese glyphs is installed: run scripts/setup.sh (it installs fonts-wqy-microhei)";

/// A graphic kind the renderer does not know.
class Marker : public Graphic {
  NOLT_COMPONENT("Marker")
};

// A PNG of w × h pixels coloured by fn(x, y), rows top to bottom.
std::string MakePng(int w, int h, const std::function<Color(int, int)>& fn) {
  return nolt::testing::MakePng(w, h, [&fn](int x, int y) {
    const Color c = fn(x, y);
    // Truncates and does not clamp, so channels must lie in 0..1: 0.5 becomes 127, and 0.2 becomes
    // 51, which is 0.2 again when divided by 255.
    auto byte = [](float v) { return static_cast<uint8_t>(v * 255); };
    return nolt::testing::Rgba{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  });
}

// A 200 × 100 screen with a canvas lying over it: canvas units are screen pixels, (0, 0) the centre.
class OffscreenTest : public ::testing::Test {
 protected:
  OffscreenTest() {
    runtime.GetPlatform().SetScreenSize(200, 100);
    root = world.CreateObject("Overlay");
    canvas = root->AddComponent<Canvas>();
  }

  // Positions count from the screen centre (100, 50) and sizes are full extents: pos {-50, 0} with
  // size {40, 20} covers x 30–70 and y 40–60. Without a parent the object goes under the canvas
  // root, after the siblings already there, and is drawn over them.
  SceneObject* AddRect(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* so = world.CreateObject(name, parent ? parent : root);
    so->AddLayout().anchoredPosition = pos;
    so->Layout().sizeDelta = size;
    return so;
  }
  Image* AddImage(const std::string& name, Vec2 pos, Vec2 size, Color color, Sprite* sprite = nullptr) {
    auto* image = AddRect(name, pos, size)->AddComponent<Image>();
    image->color = color;
    image->sprite = sprite;
    return image;
  }
  // The y given to fn runs downwards, against the upward y of PixelAt: row 0 of the sprite shows
  // at the top of the image.
  Sprite* MakeSprite(int w, int h, const std::function<Color(int, int)>& fn) {
    return runtime.Assets()
        .LoadFromMemory("Assets/Test/sprite.png", AssetKind::Sprite, MakePng(w, h, fn))
        ->As<Sprite>();
  }
  // Refreshing comes first so that changes made since the last frame are drawn. On a failure the
  // ASSERT leaves just this helper; the calling test runs on.
  void Render() {
    Canvas::RefreshAll();
    ASSERT_TRUE(offscreen.Render());
  }
  // Alpha is not compared. The 0.03 allowed per channel is about 7 of 255 levels, room for
  // rounding in a blend.
  void ExpectColor(int x, int y, Color expected, const std::string& what) {
    Color c = offscreen.PixelAt(x, y);
    EXPECT_NEAR(c.r, expected.r, 0.03f) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.g, expected.g, 0.03f) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.b, expected.b, 0.03f) << what << " at " << x << "," << y;
  }
  // Screen pixels where the colour clearly dominates, within the column range [x0, x1).
  int CountPixels(Color like, int x0 = 0, int x1 = 200) {
    int n = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = x0; x < x1; ++x) {
        Color c = offscreen.PixelAt(x, y);
        // The wide tolerance takes in partly covered glyph pixels yet keeps full and half strength
        // apart: a red of 0.5 is 0.5 away from kRed and is not counted.
        if (std::abs(c.r - like.r) < 0.3f && std::abs(c.g - like.g) < 0.3f && std::abs(c.b - like.b) < 0.3f) ++n;
      }
    }
    return n;
  }

  // Declaration order matters: world is bound from runtime, so runtime must come first, and
  // offscreen is destroyed before the runtime whose canvases it draws.
  Runtime runtime;
  World& world = runtime.GetWorld();
  SceneObject* root = nullptr;
  Canvas* canvas = nullptr;
  OffscreenRenderer offscreen;
};

TEST_F(OffscreenTest, ImagesLandWhereTheLayoutPlacesThemTheRightWayUp) {
  AddImage("plain", {-50, 0}, {40, 20}, kRed);
  // Quadrants of 2 × 2 pixels: red top-left, green top-right, blue bottom-left, white bottom-right.
  Sprite* quads =
      MakeSprite(4, 4, [](int x, int y) { return y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite); });
  AddImage("quads", {50, 0}, {40, 40}, kWhite, quads);
  Render();

  // The plain image covers x 30–70, y 40–60 and the sprite x 130–170, y 30–70. Each quadrant is 20
  // pixels wide and is sampled at its middle, away from filtered edges.
  ExpectColor(50, 50, kRed, "plain rectangle");
  ExpectColor(28, 50, kBlack, "left of it");
  ExpectColor(50, 62, kBlack, "above it");
  ExpectColor(140, 60, kRed, "sprite top-left");
  ExpectColor(160, 60, kGreen, "sprite top-right");
  ExpectColor(140, 40, kBlue, "sprite bottom-left");
  ExpectColor(160, 40, kWhite, "sprite bottom-right");
  ExpectColor(100, 50, kBlack, "between them");
}

TEST_F(OffscreenTest, ColoursBlendTintAndHide) {
  AddImage("base", {0, 0}, {200, 100}, kRed);
  AddImage("glass", {-60, 0}, {40, 40}, {1, 1, 1, 0.5f});
  Image* disabled = AddImage("disabled", {0, 0}, {40, 40}, kWhite);
  disabled->GetSceneObject()->AddComponent<Button>()->interactable = false;
  AddImage("pressedLater", {60, 0}, {40, 40}, kBlue)->GetSceneObject()->AddComponent<Button>();
  // Alpha 0 and an inactive object must both leave the red base visible. The two strips lie at y
  // 85–95 and y 5–15, clear of the squares, so neither sample depends on another image.
  AddImage("clear", {0, 40}, {40, 10}, {0, 1, 0, 0});
  AddImage("hidden", {0, -40}, {40, 10}, kGreen)->GetSceneObject()->SetActive(false);
  Render();

  ExpectColor(40, 50, {1, 0.5f, 0.5f, 1}, "half-transparent white over red");
  // Disabled tint (0.78, 0.78, 0.78, 0.5) on white, over red.
  ExpectColor(100, 50, {0.89f, 0.39f, 0.39f, 1}, "disabled button");
  ExpectColor(160, 50, kBlue, "button at rest");
  ExpectColor(100, 90, kRed, "fully transparent image");
  ExpectColor(100, 10, kRed, "inactive image");
}

TEST_F(OffscreenTest, AButtonLightsUpUnderThePointerAndDarkensWhilePressed) {
  world.CreateObject("EventSystem")->AddComponent<EventSystem>();
  // A dark sprite leaves headroom: the hover tint of 1.6 gives 0.32, whereas white would clip at 1
  // and show no change.
  Sprite* dark = MakeSprite(4, 4, [](int, int) { return Color{0.2f, 0.2f, 0.2f, 1}; });
  AddImage("button", {0, 0}, {80, 60}, kWhite, dark)->GetSceneObject()->AddComponent<Button>();
  Input& input = runtime.GetInput();
  auto shade = [&] {
    // The frame lets the event system take in the pointer and change the button's state; Render
    // then draws with the tint of that state.
    runtime.Frame(1.0f / 60);
    Render();
    return offscreen.PixelAt(100, 50).r;
  };
  input.MovePointer({10, 10});
  EXPECT_NEAR(shade(), 0.2f, 0.02f) << "at rest";
  input.MovePointer({100, 50});
  EXPECT_NEAR(shade(), 0.2f * 1.6f, 0.02f) << "under the pointer: a tint above 1 brightens";
  input.PressPointer(PointerButton::Primary);
  EXPECT_NEAR(shade(), 0.2f * 0.6f, 0.02f) << "pressed";
}

TEST_F(OffscreenTest, TheKeyboardFocusIsFramedAndTheFrameGoesWithIt) {
  auto* events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
  SceneObject* left = AddImage("left", {-50, 0}, {40, 20}, kBlue)->GetSceneObject();
  left->AddComponent<Button>();
  AddImage("right", {50, 0}, {40, 20}, kBlue)->GetSceneObject()->AddComponent<Button>();
  runtime.Frame(1.0f / 60);
  Render();
  ExpectColor(50, 37, kBlack, "no focus, no frame");
  events->SetSelected(left);
  Render();
  // The left control spans x 30–70, y 40–60 (from the top); its frame lies 4–7 pixels outside.
  const Color ring{0.95f, 0.68f, 0.38f, 1};
  // Row 34 is 5 to 6 pixels past the control's edge at y 40, and column 24 as far past its edge at
  // x 30, both within the band. Row 38 is less than 4 pixels out, in the gap.
  ExpectColor(50, 34, ring, "above the focused control");
  ExpectColor(24, 50, ring, "left of it");
  ExpectColor(50, 38, kBlack, "the gap between the control and its frame");
  ExpectColor(150, 34, kBlack, "no frame around the other control");
  // A window drawn over the focused control covers its frame as well.
  Image* cover = AddImage("window", {-50, 0}, {100, 60}, kRed);
  Render();
  ExpectColor(50, 34, kRed, "under a window above it");
  // The window has to go as well, or (50, 34) would stay red whether or not the frame was drawn.
  cover->GetSceneObject()->SetActive(false);
  events->SetSelected(nullptr);
  Render();
  ExpectColor(50, 34, kBlack, "the frame goes with the focus");
}

TEST_F(OffscreenTest, NineSliceKeepsTheBordersWhileSimpleStretchesThem) {
  // 8 × 8 sprite: a 2-pixel red frame (a quarter of its side) around blue.
  auto framed = [](int x, int y) { return x < 2 || y < 2 || x > 5 || y > 5 ? kRed : kBlue; };
  Image* sliced = AddImage("sliced", {-50, 0}, {80, 60}, kWhite, MakeSprite(8, 8, framed));
  sliced->type = ImageType::Sliced;
  AddImage("simple", {50, 0}, {80, 60}, kWhite, MakeSprite(8, 8, framed));
  Render();

  // The sliced image spans x 10..90: its frame stays 2 units wide.
  ExpectColor(11, 50, kRed, "sliced frame");
  ExpectColor(15, 50, kBlue, "sliced middle near the edge");
  ExpectColor(50, 21, kRed, "sliced bottom frame");
  ExpectColor(50, 25, kBlue, "sliced middle near the bottom");
  // The simple one spans x 110..190: its frame is stretched to a quarter of the size.
  ExpectColor(115, 50, kRed, "stretched frame");
  // A quarter of 80 is 20, so the stretched frame reaches x 130: 115 is in it and 135 just past
  // it. In the sliced image, 5 pixels from the edge is already blue.
  ExpectColor(135, 50, kBlue, "stretched middle");
}

TEST_F(OffscreenTest, CameraViewportLetterboxesAndHitsAgreeWithDrawing) {
  // A 400 × 100 screen; the camera draws a centred 16:9 band, the scaled canvas fills it.
  runtime.GetPlatform().SetScreenSize(400, 100);
  SceneObject* eye = world.CreateObject("UICamera");
  eye->SetLocalPosition({0, 0, -100});
  auto* camera = eye->AddComponent<Camera>();
  // At height 100 the band is 177.8 pixels wide, 0.444 of the 400; centred, it runs from x 111.1
  // to 288.9.
  float band = (100.0f * 16 / 9) / 400;
  camera->viewport = {(1 - band) / 2, 0, band, 1};
  camera->backgroundColor = kGreen;
  // Matching the height alone scales 1080 units to 100 pixels, so the 960 × 540 image comes out
  // 88.9 × 50 pixels and covers x 155.6–244.4, y 25–75.
  root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 1;
  canvas->worldCamera = camera;
  world.CreateObject("EventSystem")->AddComponent<EventSystem>();
  Image* half = AddImage("half", {0, 0}, {960, 540}, kRed);  // half the 1920 × 1080 canvas
  Render();

  ExpectColor(200, 50, kRed, "image in the middle");
  ExpectColor(150, 50, kGreen, "camera background beside it");
  ExpectColor(30, 50, kBlack, "letterbox left");
  ExpectColor(380, 50, kBlack, "letterbox right");
  // Where the image is drawn is where the pointer finds it.
  std::vector<Graphic*> hits = EventSystem::RaycastAll({240, 70});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front(), half);
  ExpectColor(240, 70, kRed, "hit point");
  // (250, 80) is outside the image but inside the camera's band, so the miss comes from the
  // image's rectangle and not from the viewport.
  EXPECT_TRUE(EventSystem::RaycastAll({250, 80}).empty());
  ExpectColor(250, 80, kGreen, "missed point");
}

TEST_F(OffscreenTest, SpriteTexturesGoWithTheirSprites) {
  Sprite* sprite = MakeSprite(2, 2, [](int, int) { return kBlue; });
  AddImage("img", {0, 0}, {40, 40}, kWhite, sprite);
  Render();
  ASSERT_NE(offscreen.Canvases(), nullptr);
  EXPECT_EQ(offscreen.Canvases()->CachedTextureCount(), 1u);
  ExpectColor(100, 50, kBlue, "sprite");

  ASSERT_TRUE(runtime.Assets().UnloadAsset(sprite));
  // The count is read after another Render, the step by which the texture of an unloaded sprite
  // must be gone.
  Render();
  EXPECT_EQ(offscreen.Canvases()->CachedTextureCount(), 0u);
  ExpectColor(100, 50, kWhite, "a missing sprite draws the plain colour");
}

TEST_F(OffscreenTest, UnknownGraphicsGoToTheDrawersOrAreReportedOnce) {
  SceneObject* so = AddRect("marker", {0, 0}, {20, 20});
  so->AddComponent<Marker>();
  LogCapture log;
  Render();
  Render();
  EXPECT_EQ(log.Count("nothing draws graphics of the kind Marker"), 1);
  ExpectColor(100, 50, kBlack, "undrawn marker");

  std::vector<std::string> seen;
  offscreen.Canvases()->AddGraphicDrawer([&](CanvasRenderer& r, const Canvas& c, const Graphic& g) {
    seen.push_back(g.GetSceneObject()->Name());
    const SceneObject* o = g.GetSceneObject();
    // The corners are given in the object's own space, counter-clockwise from the bottom left, and
    // TransformPoint turns them into the positions DrawQuad takes. Returning true claims the
    // graphic as drawn.
    r.DrawQuad(c,
               {o->TransformPoint({-10, -10}), o->TransformPoint({10, -10}), o->TransformPoint({10, 10}),
                o->TransformPoint({-10, 10})},
               kGreen);
    return true;
  });
  Render();
  EXPECT_EQ(seen, std::vector<std::string>{"marker"});
  ExpectColor(100, 50, kGreen, "drawn marker");
  ExpectColor(85, 50, kBlack, "beside the marker");
}

class TextDrawTest : public OffscreenTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing font shows as this
    // message and not as a string of wrong pixel counts.
    ASSERT_TRUE(TextRaster().HasFont()) << kNoFont;
  }
  Text* AddText(const std::string& content, int size, TextAnchor alignment) {
    auto* text = AddRect("text", {0, 0}, {200, 100})->AddComponent<Text>();
    text->SetText(content);
    text->fontSize = size;
    text->alignment = alignment;
    return text;
  }
};

TEST_F(TextDrawTest, RunsKeepTheirColoursAndTheImageIsRedrawnOnlyWhenTheTextChanges) {
  Text* text = AddText("<color=#FF0000>红红</color><color=#00FF00>绿绿</color>", 30, TextAnchor::MiddleCenter);
  Render();
  // Four characters of about 30 pixels, centred on x 100, span roughly 40–160. The zero counts
  // start 5 pixels off the middle to allow for a glyph edge there.
  EXPECT_GT(CountPixels(kRed, 0, 100), 20);
  EXPECT_EQ(CountPixels(kRed, 105, 200), 0);
  EXPECT_GT(CountPixels(kGreen, 100, 200), 20);
  EXPECT_EQ(CountPixels(kGreen, 0, 95), 0);
  const CanvasRenderer& r = *offscreen.Canvases();
  EXPECT_EQ(r.TextLayoutCount(), 1);

  Render();
  text->SetAlpha(0.5f);
  Render();
  EXPECT_EQ(r.TextLayoutCount(), 1) << "same text, other alpha: the layout is reused";
  EXPECT_EQ(CountPixels(kRed), 0) << "half alpha darkens the glyphs";
  EXPECT_GT(CountPixels({0.5f, 0, 0, 1}, 0, 100), 20);

  // Each of the two changes gets its own Render and so its own layout: 1 + 1 + 1 = 3.
  text->SetText("绿");
  Render();
  text->fontSize = 20;
  Render();
  EXPECT_EQ(r.TextLayoutCount(), 3);
}

TEST_F(TextDrawTest, AlignmentPlacesTheTextInItsRectangle) {
  Text* text = AddText("<color=#FF0000>红</color>", 20, TextAnchor::UpperLeft);
  // The cast relies on the nine anchors being numbered row by row from UpperLeft at 0.
  for (int anchor = 0; anchor < 9; ++anchor) {
    text->alignment = static_cast<TextAnchor>(anchor);
    Render();
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (offscreen.PixelAt(x, y).r > 0.5f) {
          sx += x;
          sy += y;
          ++n;
        }
      }
    }
    ASSERT_GT(n, 0) << "anchor " << anchor;
    // The centroid of the red pixels is sorted into thirds of the screen, and the row is flipped
    // because y grows upwards. A centroid at (190, 50) gives column 570 / 200 = 2 and row 2 - 150
    // / 100 = 1, which is anchor 5.
    int column = static_cast<int>(sx / n) * 3 / 200, row = 2 - static_cast<int>(sy / n) * 3 / 100;
    EXPECT_EQ(column, anchor % 3) << "anchor " << anchor;
    EXPECT_EQ(row, anchor / 3) << "anchor " << anchor;
  }
}

TEST_F(TextDrawTest, TheFontGivesTheLayoutItsAdvances) {
  TextRaster raster;
  FontMetrics* metrics = raster.Metrics(20);
  ASSERT_NE(metrics, nullptr);
  EXPECT_GE(metrics->LineSkip(), 20);
  EXPECT_GT(metrics->Advance(U'一'), metrics->Advance(U'i'));
  EXPECT_GT(metrics->Advance(U'i'), 0);
  EXPECT_GT(metrics->Advance(U' '), 0);
  // Latin words wrap at the space in the font's own widths.
  const int hello = metrics->Advance(U'h') + metrics->Advance(U'e') + 2 * metrics->Advance(U'l') + metrics->Advance(U'o');
  // The width holds one hello and the space but not a second hello, so the break falls at the
  // space and the second line starts without it.
  TextLayout layout = LayOutText({{"hello hello", kWhite}}, *metrics, {hello + metrics->Advance(U' '), 0, true, {}});
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.LineText(1), "hello");
  EXPECT_EQ(raster.Metrics(0), nullptr);
  EXPECT_EQ(raster.Draw(20, U' ').surface, nullptr) << "a space leaves no ink";
}

TEST_F(TextDrawTest, TextOfAnyLengthDrawsWithMemoryBoundedByTheCharactersShown) {
  // A story line of 400,000 characters, and a scene name of 30,000 lines, at 1920 × 1080.
  runtime.GetPlatform().SetScreenSize(1920, 1080);
  std::string line, lines;
  for (int i = 0; i < 400000; ++i) line += i % 2 ? "长" : "句";
  // The ten digits and two characters here join the two of the long line: 14 glyphs in all, within
  // the bound of 16 checked below.
  for (int i = 0; i < 30000; ++i) lines += "第" + std::to_string(i) + "行\n";
  Text* longLine = AddText("<color=#FF0000>" + line + "</color>", 40, TextAnchor::UpperLeft);
  Text* manyLines = AddText(lines, 40, TextAnchor::LowerRight);
  manyLines->wrapping = false;
  for (Text* text : {longLine, manyLines}) text->GetSceneObject()->Layout().sizeDelta = {1920, 1080};
  // CountPixels stops at 200 × 100, so the corner is scanned here; y 980–1079 are the top rows.
  // The test on green keeps white text from counting as red.
  auto redInTopLeft = [&] {
    int n = 0;
    for (int y = 980; y < 1080; ++y) {
      for (int x = 0; x < 200; ++x) n += offscreen.PixelAt(x, y).r > 0.5f && offscreen.PixelAt(x, y).g < 0.3f;
    }
    return n;
  };
  Render();
  const CanvasRenderer& r = *offscreen.Canvases();
  EXPECT_EQ(r.TextLayoutCount(), 2);
  // Two Chinese characters, the digits and 行 and 第: a dozen glyphs in one page.
  EXPECT_LE(r.Glyphs().GlyphCount(), 16u);
  EXPECT_EQ(r.Glyphs().PageCount(), 1u);
  EXPECT_GT(redInTopLeft(), 50) << "the long line shows";

  // Unwrapped, the long line is a single row about 400,000 × 40 = 16 million pixels wide, and the
  // centred lines run off both the top and the bottom. Neither may cost another glyph page.
  longLine->wrapping = false;
  manyLines->alignment = TextAnchor::MiddleCenter;
  Render();
  EXPECT_EQ(r.Glyphs().PageCount(), 1u);
  EXPECT_GT(redInTopLeft(), 50);
}

TEST_F(TextDrawTest, EllipsisKeepsTheTextInsideItsBox) {
  // A box 100 wide and 24 high in the middle of the screen: room for one line at 20 pixels.
  Text* text = AddText("<color=#FF0000>一二三四五六七八九十一二三四五六七八九十</color>", 20, TextAnchor::UpperLeft);
  // The box covers x 50–150 and y 38–62. Twenty characters of about 20 pixels wrap five to a line,
  // so uncut they need some 80 pixels of height.
  text->GetSceneObject()->Layout().sizeDelta = {100, 24};
  auto redRows = [&] {
    // With y growing upwards, top is the largest row and bottom the smallest. If nothing is red
    // the start values remain: 1000 would pass the check on bottom, but -1 fails the one that the
    // dots reach the end.
    int top = -1, bottom = 1000, rightmost = -1;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (offscreen.PixelAt(x, y).r < 0.5f) continue;
        top = std::max(top, y), bottom = std::min(bottom, y), rightmost = std::max(rightmost, x);
      }
    }
    return std::tuple<int, int, int>{top, bottom, rightmost};
  };
  Render();
  auto [top, bottom, right] = redRows();
  EXPECT_LT(bottom, 38) << "without a cut the lines run past the box's bottom (y 38)";

  text->overflow = TextOverflow::Ellipsis;
  Render();
  std::tie(top, bottom, right) = redRows();
  EXPECT_LE(top, 62);
  EXPECT_GE(bottom, 38) << "one line, inside the box";
  EXPECT_LE(right, 150) << "and not past its right edge";
  EXPECT_GT(right, 130) << "the dots reach its end";
}

// A frame that would draw what the target already holds is not drawn; any change on screen, a
// texture made or let go, or an invalidated target draws again.
TEST_F(OffscreenTest, AFrameWithNothingChangedIsNotDrawn) {
  Image* red = AddImage("red", {-50, 0}, {40, 20}, kRed);
  Image* blue = AddImage("blue", {50, 0}, {40, 20}, kBlue);
  // The renderer is fetched after a first Render, which also fills the target that later frames
  // may keep.
  CanvasRenderer& canvases = *[&] {
    Render();
    return offscreen.Canvases();
  }();
  // Repeats the steps of Render because an ASSERT needs a function returning void. A frame counts
  // as drawn when the skip counter stands still across it.
  auto drawn = [&] {
    Canvas::RefreshAll();
    int64_t skipped = canvases.SkippedFrameCount();
    EXPECT_TRUE(offscreen.Render());
    return canvases.SkippedFrameCount() == skipped;
  };
  EXPECT_FALSE(drawn());
  ExpectColor(50, 50, kRed, "the kept picture");
  EXPECT_FALSE(drawn());

  red->color = kGreen;
  EXPECT_TRUE(drawn());
  ExpectColor(50, 50, kGreen, "the new colour");
  blue->GetSceneObject()->Layout().anchoredPosition = {60, 0};
  EXPECT_TRUE(drawn());
  EXPECT_FALSE(drawn());
  red->SetEnabled(false);
  EXPECT_TRUE(drawn());
  ExpectColor(50, 50, kBlack, "nothing where the hidden image was");
  // Nothing on screen has changed here: invalidating alone forces one redraw, after which skipping
  // resumes.
  canvases.Invalidate();
  EXPECT_TRUE(drawn());
  EXPECT_FALSE(drawn());
  AddImage("sprite", {0, 30}, {10, 10}, kWhite, MakeSprite(2, 2, [](int, int) { return kWhite; }));
  EXPECT_TRUE(drawn()) << "a new texture";
}

// On the software renderer only the regions where a frame's calls differ are drawn again, and
// images are kept stretched and tinted; the picture is the one a whole first redraw gives, step
// after step.
TEST_F(TextDrawTest, FramesDrawnInPartsMatchFramesDrawnWhole) {
  Sprite* checker = MakeSprite(8, 8, [](int x, int y) { return (x + y) % 2 ? kRed : kBlue; });
  AddImage("bg", {0, 0}, {200, 100}, kWhite, checker);
  // A dimming layer: an opaque sprite tinted translucent, stretched.
  AddImage("dim", {0, 10}, {200, 60}, {0, 0, 0, 0.45f}, MakeSprite(4, 4, [](int, int) { return kWhite; }));
  Image* box = AddImage("box", {-40, 0}, {60, 40}, {0, 1, 0, 0.5f});
  Text* text = AddText("", 16, TextAnchor::UpperLeft);
  Image* mover = AddImage("mover", {50, 20}, {20, 20}, kWhite);
  Image* veil = AddImage("veil", {0, 0}, {200, 100}, {0, 0, 0, 0});
  const std::string typed = "雨停了，我们该出发了。山路还很长。";
  // Counts bytes, not characters: those in typed take three bytes each in UTF-8, so steps of 3
  // never cut one apart.
  size_t shown = 0;
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"nothing yet", [] {}},
      {"a character typed", [&] { text->SetText(typed.substr(0, shown += 3)); }},
      {"another", [&] { text->SetText(typed.substr(0, shown += 3)); }},
      {"the mover moves", [&] { mover->GetSceneObject()->Layout().anchoredPosition = {60, -10}; }},
      {"the box fades", [&] { box->color.a = 0.2f; }},
      {"the mover goes", [&] { mover->GetSceneObject()->SetActive(false); }},
      {"it comes back under the box", [&] {
         mover->GetSceneObject()->SetActive(true);
         // Index 1 puts it right after bg, so dim, which covers y 30–90, is now drawn over the
         // mover at y 30–50 instead of under it.
         mover->GetSceneObject()->SetSiblingIndex(1);
       }},
      {"the box turns", [&] { box->GetSceneObject()->SetLocalEulerAngles({0, 0, 30}); }},
      {"the text, typed whole", [&] { text->SetText(typed); }},
      {"the veil darkens everything", [&] { veil->color.a = 0.4f; }},
      {"nothing more", [] {}},
  };
  // Gives the first step a kept picture to be compared with.
  Render();
  int partial = 0;
  for (const auto& [what, step] : steps) {
    step();
    Render();
    const auto& regions = offscreen.Canvases()->DrawnRegions();
    // A step counts as partial when it drew exactly one region smaller than 10,000 pixels, half
    // the screen.
    partial += regions.size() == 1 && regions[0].width * regions[0].height < 200 * 100 / 2;
    // A new renderer has no earlier picture to build on, so it must be made afresh in each step.
    // It needs no refresh of its own, as Render has just done one.
    OffscreenRenderer whole;
    ASSERT_TRUE(whole.Render());
    int differ = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        // Tinted images kept tinted round a little differently from those tinted as drawn.
        const Color a = offscreen.PixelAt(x, y), b = whole.PixelAt(x, y);
        // The largest channel difference may be 2 levels of 255; from 3 on the pixel counts as
        // different.
        differ += std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) > 2.5f / 255;
      }
    }
    EXPECT_EQ(differ, 0) << what;
  }
  // Without this check, redrawing the whole screen at each step would pass the comparison too.
  EXPECT_GE(partial, 4) << "typing, moving and fading a small box draw only their regions";
}

}  // namespace
}  // namespace engine
