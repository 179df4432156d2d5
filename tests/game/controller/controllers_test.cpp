// The scene controllers on the booted game, with the story window's scene, the real templates and
// the engine's physics: shots, the camera band and shake, the ink line, orbit rings and effects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"
#include "engine/physics/collider2d.h"
#include "engine/platform/platform.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "game/controller/bullet_ctro.h"
#include "game/controller/camrea_controller.h"
#include "game/controller/controller.h"
#include "game/controller/line_render_controller.h"
#include "game/controller/npc_around_ctro.h"
#include "game/sys/player_data.h"
#include "game/sys/script_sys.h"
#include "game/ui/story_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

// Each test starts from a new game standing at c1-a. The second item, c1-b, lets a test move the
// plot off the item a line was drawn on.
class ControllersTest : public StoryFixture {
 protected:
  ControllersTest() {
    SetStory({{Line("c1-a", "c1-b", "甲"), Line("c1-b", "end", "乙")}});
    NewGame();
    OpenAt("c1-a");
  }

  Sys::ScriptSys& Scripts() { return *Sys::ScriptSys::Instance(); }
  SceneObject* Go(const std::string& name) { return Scripts().FindGo(name); }
  /// A shot from the scene point from at the named object, flying straight (no curve).
  SceneObject* Shoot(Vec2 from, const std::string& at) {
    SceneObject* shot = Scripts().resSvc->InstantiateObject(Sys::ScriptSys::BULLET_PATH);
    auto* bullet = shot->GetComponent<Controller::BulletCtro>();
    bullet->target = Go(at);
    bullet->offset = 0.5f;
    shot->SetLocalPosition({from.x, from.y, 0});
    return shot;
  }
  // Told by the parent alone: a shot hangs under the stage until it is released to the pool. A
  // shot resting on its target without being taken still counts as in flight.
  bool InFlight(SceneObject* shot) { return shot->Parent() == Scripts().sceneTrs.Get(); }
  /// The stage's actor of that name becomes a barrage target, as the barrage tags it.
  void TagTarget(const std::string& name) {
    for (Model::StageActor& actor : State().stage) {
      if (actor.name == name) actor.tag = "Target";
    }
    Scripts().SyncStage(State());
  }
  Controller::LineRenderController* Ink() {
    SceneObject* line = Go("LineRender");
    return line ? line->GetComponent<Controller::LineRenderController>() : nullptr;
  }
  /// The length of the drawn line in world units.
  float LineLength() {
    float length = 0;
    const auto& points = Ink()->pointList;
    for (size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).Length();
    return length;
  }
  /// A draw command through n + 1 evenly spaced points from (x0, y) to (x1, y).
  static std::string Stroke(float x0, float x1, float y, int n) {
    std::string line = "draw";
    // n counts the steps, not the points, and must be at least 1, as it divides. Stroke(-600, 600,
    // 300, 48) gives 49 points, 1200 / 48 = 25 scene units apart.
    for (int i = 0; i <= n; ++i) {
      line += " " + std::to_string(x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n)) + " " +
              std::to_string(y);
    }
    return line;
  }
  SceneObject* Camera() { return world.Find("GameRoot/UIRoot/UICamera"); }
};

TEST_F(ControllersTest, AShotOnBingSetsTheSwitchOnceAndShakesTheStage) {
  Scripts().Script("ins:兵,400,0");
  TagTarget("兵");
  SceneObject* stage = Scripts().sceneTrs.Get();
  const Vec3 rest = stage->LocalPosition();
  SceneObject* shot = Shoot({-400, 0}, "兵");
  Wait(0.3f);
  EXPECT_TRUE(InFlight(shot));
  EXPECT_EQ(Switch("c3-FjmOutbreakByYsg"), "<unset>");
  // The limit of 240 frames makes a shot that misses fail the test instead of hanging it. Stopping
  // on the frame of the hit lets the waits below count from it: 0.1 s later the shake is under
  // way, 1.2 s later it is over.
  for (int frame = 0; frame < 240 && InFlight(shot); ++frame) app.Step();
  EXPECT_FALSE(InFlight(shot)) << "taken by its target, back in the pool";
  Wait(0.1f);
  EXPECT_EQ(Switch("c3-FjmOutbreakByYsg"), "false");
  EXPECT_NE(stage->LocalPosition(), rest) << "shaking";
  Wait(1.1f);
  EXPECT_EQ(stage->LocalPosition(), rest) << "the shake ends where it began";

  // A value no hit would write: had the switch kept "false", a second write could not be told from
  // none.
  Model::PlayerData::Instance()->SwitchEventDic()->Set("c3-FjmOutbreakByYsg", "set by a script");
  Shoot({-400, 0}, "兵");
  Wait(2.8f);
  EXPECT_EQ(Switch("c3-FjmOutbreakByYsg"), "set by a script");
}

// Where every object of the scene but the stage's stands on the screen.
std::vector<std::pair<std::string, Vec3>> Placements(engine::World& world, const SceneObject* stage) {
  std::vector<std::pair<std::string, Vec3>> out;
  const auto roots = world.Roots();
  // A depth-first walk with its own stack. Children are pushed only after the stage check, so the
  // stage drops out with everything below it. An unchanged scene gives the same list twice, and an
  // object added or removed in between shows as a difference too.
  std::vector<SceneObject*> open(roots.begin(), roots.end());
  while (!open.empty()) {
    SceneObject* object = open.back();
    open.pop_back();
    if (object == stage) continue;
    out.emplace_back(object->Path(), object->Position());
    for (SceneObject* child : object->Children()) open.push_back(child);
  }
  return out;
}

TEST_F(ControllersTest, AShakeMovesTheStageAloneAtEveryScreenShape) {
  Scripts().Script("ins:兵,400,0|慕,-400,0");
  SceneObject* stage = Scripts().sceneTrs.Get();
  // Taken once for all shapes, so a shake that left the stage a little off would fail below and
  // not become the next round's starting point.
  const Vec3 rest = stage->LocalPosition();
  for (auto [width, height] : {std::pair{1280, 720}, {1920, 1080}, {2400, 1080}, {1024, 768}, {1080, 1920}}) {
    SCOPED_TRACE(std::to_string(width) + " × " + std::to_string(height));
    runtime.GetPlatform().SetScreenSize(width, height);
    app.Step();
    const engine::Rect viewport = Camera()->GetComponent<engine::Camera>()->viewport;
    const auto before = Placements(world, stage);
    const Vec3 bing = Go("兵")->Position();
    Scripts().ShakeStage();
    app.Step(3);
    Scripts().ShakeStage();  // a second hit while the first shakes
    app.Step(3);
    EXPECT_NE(Go("兵")->Position(), bing) << "the stage jolts";
    // Two overlapping hits must not add up: the bound lies above a single strength but below the
    // double that two full jolts in one direction would give.
    EXPECT_LE((stage->LocalPosition() - rest).Length(), 1.5f * Sys::ScriptSys::kShakeStrength);
    EXPECT_EQ(Placements(world, stage), before) << "no control, no background, no camera moves";
    const engine::Rect now = Camera()->GetComponent<engine::Camera>()->viewport;
    EXPECT_TRUE(now.x == viewport.x && now.y == viewport.y && now.width == viewport.width &&
                now.height == viewport.height)
        << "the band stays as it is";
    Wait(Sys::ScriptSys::kShakeSeconds + 0.1f);
    EXPECT_EQ(stage->LocalPosition(), rest) << "back at its place";
  }
}

TEST_F(ControllersTest, AShotFliesOnPastEveryoneButItsTargetAndIgnoresEverythingWhenNamedRecycle) {
  // Both bystanders are on the straight path from -400 to 400: 兵 at -200 without the tag, 营 at 0
  // with the tag but not as this shot's target. The shot has to pass them both.
  Scripts().Script("ins:营,0,0|巡,400,0|兵,-200,0");
  TagTarget("巡");
  TagTarget("营");
  SceneObject* shot = Shoot({-400, 0}, "巡");
  Wait(1.0f);
  EXPECT_TRUE(InFlight(shot)) << "兵 is no target, and 营 is not this shot's";
  EXPECT_EQ(Switch("c3-FjmOutbreakByYsg"), "<unset>");
  Wait(1.8f);
  EXPECT_FALSE(InFlight(shot));

  SceneObject* ghost = Shoot({-400, 0}, "巡");
  // Renamed before the next frame, so the whole flight runs under this name. The wait equals the
  // 1.0 s + 1.8 s within which the first shot was taken, so staying on the stage is due to the
  // name.
  ghost->SetName("BulletRecycle");
  Wait(2.8f);
  EXPECT_TRUE(InFlight(ghost));
  EXPECT_LT((ghost->LocalPosition() - Go("巡")->LocalPosition()).Length(), 5.0f) << "it sits on its target";
}

TEST_F(ControllersTest, AShotIsStoppedByADrawnLineWithASparkWhereItHits) {
  Scripts().Script("ins:兵,400,0;ins:LineRender,0,0");
  TagTarget("兵");
  // An upright line at x = 100 across the shot's path, 300 short of 兵. It is 600 scene units long,
  // or 6 world units, so the ink lasts for all five points.
  Run("draw 100 300 100 150 100 0 100 -150 100 -300");
  ASSERT_EQ(Ink()->pointList.size(), 5u);
  SceneObject* shot = Shoot({-400, 0}, "兵");
  for (int frame = 0; frame < 240 && InFlight(shot); ++frame) app.Step();
  EXPECT_FALSE(InFlight(shot));
  SceneObject* spark = Go("EF_InkSpark");
  ASSERT_NE(spark, nullptr) << "the blocked shot sparks";
  EXPECT_NEAR(spark->LocalPosition().x, 100, 30) << "on the line";
  EXPECT_LT(std::abs(spark->LocalPosition().y), 300.0f);
  app.Step();
  EXPECT_GT(spark->GetComponent<engine::ParticleEmitter>()->ParticleCount(), 0);
  // Long enough for an unblocked shot to have covered the 800 units to 兵, so the unset switch
  // shows that the shot is gone and not merely late.
  Wait(2.8f);
  EXPECT_EQ(Switch("c3-FjmOutbreakByYsg"), "<unset>") << "the line took it before 兵 did";
  EXPECT_EQ(Go("EF_InkSpark"), nullptr) << "the spark is spent and back in the pool";
}

TEST_F(ControllersTest, TheInkRunsOutAfterAboutTenUnitsAndAStrokeThatSpentInkEndsTheDrawing) {
  Scripts().Script("ins:LineRender,0,0");
  Run(Stroke(-600, 600, 300, 48));  // 12 world units in steps of a quarter
  // Ten units are 40 of the 48 segments, so the stroke is cut while points are still coming, and
  // 41 segments are the most the upper bound lets by.
  EXPECT_GE(LineLength(), 10.0f);
  EXPECT_LE(LineLength(), 10.25f) << "the last segment may overrun by one step";
  EXPECT_LE(Ink()->maxValue, 0.0f);
  EXPECT_FALSE(Ink()->canDraw);

  // Every segment is a box tagged "Shield", as long as the segment and as high as the line's end.
  SceneObject* segment = Go("LineRender")->Child(0);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->Name(), "Collider");
  EXPECT_EQ(segment->Tag(), "Shield");
  engine::Rect bounds = segment->GetComponent<engine::BoxCollider2D>()->Bounds();
  EXPECT_NEAR(bounds.width, 0.25f, 1e-3f);
  EXPECT_NEAR(bounds.height, Go("LineRender")->GetComponent<engine::LineRenderer>()->endWidth, 1e-3f);
  EXPECT_EQ(Go("LineRender")->ChildCount(), Ink()->pointList.size() - 1);
}

TEST_F(ControllersTest, AStrokeMayNotStartOnOrCrossAnObstacle) {
  Scripts().Script("ins:兵,0,0;ins:LineRender,0,0");
  Run("draw 0 0 10 10 20 0");
  EXPECT_TRUE(Ink()->pointList.empty()) << "started on 兵";
  EXPECT_TRUE(Ink()->canDraw) << "a stroke that drew nothing does not end the drawing";

  // Possible only because the refused stroke left canDraw true. The points come every 50 scene
  // units, or 0.5 world units, so -1.0 is the last one the bound of -0.75 lets through. A line
  // resumed on the far side of 兵 would fail as well.
  Run(Stroke(-400, 400, 0, 16));
  ASSERT_FALSE(Ink()->pointList.empty());
  for (const Vec3& p : Ink()->pointList) EXPECT_LT(p.x, -0.75f) << "the stroke stops growing at 兵";
}

TEST_F(ControllersTest, TheLineTakesPointsOnlyOnItsPlotItemAndStartsAfreshWhenReused) {
  Scripts().Script("ins:LineRender,0,0");
  Run("draw -300 200 -200 200");
  EXPECT_EQ(Ink()->pointList.size(), 2u);
  EXPECT_FALSE(Ink()->canDraw) << "the lift of a stroke that spent ink ends the drawing";
  Plot().StandAt("c1-b");
  // Set by hand, since the first stroke switched it off. With drawing allowed, the move to c1-b is
  // what is left to refuse the points.
  Ink()->canDraw = true;
  Run("draw -300 100 -200 100");
  EXPECT_EQ(Ink()->pointList.size(), 2u) << "another plot item: no points";

  // Release and insert bring the used line back. Points, segment boxes, ink and plot item must all
  // be reset, or the old stroke would stay and a new one would be refused.
  Scripts().Script("rel:LineRender");
  Scripts().Script("ins:LineRender,0,0");
  ASSERT_NE(Ink(), nullptr);
  Wait(0.1f);
  EXPECT_TRUE(Ink()->pointList.empty());
  EXPECT_EQ(Go("LineRender")->ChildCount(), 0u);
  EXPECT_EQ(Ink()->maxValue, Controller::LineRenderController::kFullInk);
  EXPECT_EQ(Ink()->currentPlotId, "c1-b");
}

TEST_F(ControllersTest, TheViewportIsACentred16By9Band) {
  struct Case {
    int width, height;
    engine::Rect viewport;
  };
  // The viewport is in fractions of the screen. At 2400 × 1080 the band is 1080 · 16 / 9 = 1920
  // wide, so 1920 / 2400 = 0.8, with (1 - 0.8) / 2 = 0.1 on each side. At 1080 × 1920 it is 1080 ·
  // 9 / 16 = 607.5 high, so 607.5 / 1920 = 0.31640625, with 0.341796875 above and below.
  for (const Case& c : {Case{1920, 1080, {0, 0, 1, 1}}, Case{2400, 1080, {0.1f, 0, 0.8f, 1}},
                        Case{1080, 1920, {0, 0.341796875f, 1, 0.31640625f}}}) {
    SCOPED_TRACE(std::to_string(c.width) + " × " + std::to_string(c.height));
    runtime.GetPlatform().SetScreenSize(c.width, c.height);
    app.Step();
    const engine::Rect v = Camera()->GetComponent<engine::Camera>()->viewport;
    EXPECT_NEAR(v.x, c.viewport.x, 1e-6f);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-6f);
    EXPECT_NEAR(v.width, c.viewport.width, 1e-6f);
    EXPECT_NEAR(v.height, c.viewport.height, 1e-6f);
  }
  runtime.GetPlatform().SetScreenSize(1920, 1080);
}

TEST_F(ControllersTest, TheOrbitRingTakesTheCharactersColourAndTurns) {
  Scripts().Script("ins:兵+,0,0");
  SceneObject* ring = Go("兵")->Find("Around");
  const engine::Color olive{0x7B / 255.0f, 0x87 / 255.0f, 0x40 / 255.0f, 1};
  for (const char* part : {"Halo", "Dot1", "Dot2"}) {
    EXPECT_EQ(ring->Find(part)->GetComponent<engine::Image>()->color, olive) << part;
  }
  EXPECT_EQ(ring->Find("Dot1")->GetComponent<engine::TrailRenderer>()->startColor, olive);
  const Vec3 centre = Go("兵")->Position();
  const Vec3 start = ring->Find("Dot1")->Position() - centre;
  Wait(0.9f);
  const Vec3 now = ring->Find("Dot1")->Position() - centre;
  // 0.9 s at 100 degrees a second is 90 degrees, and the 2.5 allowed is 0.025 s of turning. The
  // difference is not wrapped, so it holds only while the dot does not pass ±180 degrees on the
  // way; a start above 90 would read as about -270.
  const float turned = std::atan2(now.y, now.x) - std::atan2(start.y, start.x);
  EXPECT_NEAR(turned * 180 / 3.14159265f, 90, 2.5f) << "100 degrees a second, counter-clockwise";
  EXPECT_NEAR(now.Length(), start.Length(), 1e-3f);
}

TEST_F(ControllersTest, AnEffectReleasesItselfWhenItsParticlesHaveStopped) {
  Scripts().Script("ef:Spark");
  engine::Ref<SceneObject> spark(Go("EF_Spark"));
  ASSERT_TRUE(spark);
  Wait(0.5f);
  EXPECT_EQ(spark->Parent(), Scripts().sceneTrs.Get());
  Wait(1.5f);
  EXPECT_NE(spark->Parent(), Scripts().sceneTrs.Get()) << "back in the pool";
  Scripts().Script("ef:Spark");
  EXPECT_EQ(Go("EF_Spark"), spark.Get()) << "reused, playing again";
  Wait(0.1f);
  EXPECT_GT(spark->GetComponent<engine::ParticleEmitter>()->ParticleCount(), 0u);
}

/// A controller that only uses the base's helpers.
class Stagehand : public Controller::Controller {
  NOLT_COMPONENT("Stagehand")
};

TEST_F(ControllersTest, TheControllerBaseTakesTheTimerAndClearsANode) {
  SceneObject* node = world.CreateObject("node");
  world.CreateObject("a", node);
  world.CreateObject("b", node);
  auto* hand = node->AddComponent<Stagehand>();
  hand->Init();
  EXPECT_EQ(hand->timerSvc.Get(), Service::TimerSvc::Instance());
  hand->RemoveAllChildren(node);
  // The children are counted after some frames, so the check holds whether they go at once or at
  // the end of a frame.
  Wait(0.05f);
  EXPECT_EQ(node->ChildCount(), 0u);
}

}  // namespace
}  // namespace GameData::Scripts::testing
