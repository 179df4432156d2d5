// Layout controllers: art kept at its aspect ratio inside or around its parent, and a vertical
// group that stacks only its active children; both run with the canvas's refresh.
#include <gtest/gtest.h>

#include <string>

#include "engine/tween/tween.h"
#include "engine/ui/layout.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::uitest {
namespace {

TEST_F(UiFixture, AnAspectFitterBandsOrCropsButNeverStretches) {
  SceneObject* frame = AddRect("frame", {0, 0}, {0, 0});
  auto* fitter = AddRect("art", {30, 40}, {10, 10}, frame)->AddComponent<AspectRatioFitter>();
  fitter->aspectRatio = 16.0f / 9;
  const struct {
    Vec2 parent;
    AspectMode mode;
    Vec2 size;
  } cases[] = {
      // A 4:3 parent: the 16:9 art is banded above and below, or cropped at the sides.
      {{1440, 1080}, AspectMode::FitInParent, {1440, 810}},
      {{1440, 1080}, AspectMode::EnvelopeParent, {1920, 1080}},
      // A 20:9 parent: banded at the sides, or cropped above and below.
      {{2400, 1080}, AspectMode::FitInParent, {1920, 1080}},
      {{2400, 1080}, AspectMode::EnvelopeParent, {2400, 1350}},
      // Already 16:9: the parent's own size either way.
      {{1920, 1080}, AspectMode::EnvelopeParent, {1920, 1080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.parent.x) + " x " + std::to_string(c.parent.y));
    frame->Layout().sizeDelta = c.parent;
    fitter->aspectMode = c.mode;
    runtime.Frame(kDt);
    Vec2 size = fitter->GetSceneObject()->RectSize();
    EXPECT_NEAR(size.x, c.size.x, 0.01f);
    EXPECT_NEAR(size.y, c.size.y, 0.01f);
    EXPECT_EQ(fitter->GetSceneObject()->LocalPosition().xy(), (Vec2{0, 0})) << "centred on its parent";
  }
  fitter->aspectMode = AspectMode::None;
  fitter->GetSceneObject()->Layout().sizeDelta = {10, 10};
  runtime.Frame(kDt);
  EXPECT_EQ(fitter->GetSceneObject()->RectSize(), (Vec2{10, 10})) << "None leaves the rectangle alone";
}

TEST_F(UiFixture, AVerticalGroupStacksItsActiveChildrenWithoutGaps) {
  SceneObject* group = AddRect("group", {0, 0}, {760, 300});
  auto* layout = group->AddComponent<VerticalLayoutGroup>();
  layout->spacing = 10;
  SceneObject* rows[3];
  for (int i = 0; i < 3; ++i) {
    rows[i] = AddRect("row" + std::to_string(i + 1), {200, -500}, {600, 80}, group);
    rows[i]->Layout().anchorMin = rows[i]->Layout().anchorMax = rows[i]->Layout().pivot = {0.5f, 1};
  }
  rows[1]->SetActive(false);
  auto top = [](const SceneObject* row) { return row->LocalPosition().y + row->LocalRect().y + row->RectSize().y; };
  const struct {
    VerticalAlignment alignment;
    float firstTop;
  } cases[] = {{VerticalAlignment::Upper, 150 - 5}, {VerticalAlignment::Middle, 85}, {VerticalAlignment::Lower, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    layout->childAlignment = c.alignment;
    layout->paddingTop = layout->paddingBottom = 5;
    runtime.Frame(kDt);
    // Rows 1 and 3 (80 high, 10 apart) stand together: 170 units of the group's 300.
    EXPECT_NEAR(top(rows[0]), c.firstTop, 0.01f);
    EXPECT_NEAR(top(rows[2]), c.firstTop - 90, 0.01f);
    EXPECT_NEAR(rows[0]->LocalPosition().x, 0, 0.01f) << "centred across the group";
  }
  rows[1]->SetActive(true);
  runtime.Frame(kDt);
  EXPECT_NEAR(top(rows[1]), top(rows[0]) - 90, 0.01f) << "shown again, it takes its place in child order";
  EXPECT_NEAR(top(rows[2]), top(rows[0]) - 180, 0.01f);
}

TEST_F(UiFixture, ControlsChangedAfterTheUpdateAreLaidOutBeforeTheFrameIsDrawn) {
  SceneObject* group = AddRect("group", {0, 0}, {400, 400});
  group->AddComponent<VerticalLayoutGroup>();
  SceneObject* row = AddRect("row", {0, -300}, {400, 100}, group);
  int drawn = 0;
  runtime.SetRenderer([&] {
    ++drawn;
    EXPECT_NEAR(row->LocalPosition().y, 150, 0.01f) << "the row stands at the top when drawn";
  });
  runtime.Frame(kDt);
  DoLocalMoveY(row, -300, 0.001f);  // tweens run after the canvas's update
  runtime.Frame(kDt);
  EXPECT_EQ(drawn, 2);
}

}  // namespace
}  // namespace engine::uitest
