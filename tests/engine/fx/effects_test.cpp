// Lines, trails and particle emitters: their geometry, their life on the engine clock, and the
// fields template files give them.
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/tween/tween.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

// Runs effects on the UI fixture's runtime and gathers the stopped notices of all emitters in one
// list, so a test can check both how many came and in which order.
class EffectsTest : public uitest::UiFixture {
 protected:
  // Runs whole frames until the time is covered, so a length that is no multiple of kDt is rounded
  // up. The 1e-4 margin keeps float error in the sum from adding a frame.
  void RunSeconds(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kDt) runtime.Frame(kDt);
  }
  // The listener keeps its own copy of the name and adds one entry for each notice. Tests set the
  // emitter's fields after this returns and before the next frame, which is when its first
  // particles appear.
  ParticleEmitter* AddEmitter(const std::string& name, Vec2 pos = {0, 0}) {
    auto* e = AddRect(name, pos, {10, 10})->AddComponent<ParticleEmitter>();
    e->onStopped.AddListener([this, name] { stopped.push_back(name); });
    return e;
  }

  std::vector<std::string> stopped;
};

// Compares x and y only; a difference in z goes unnoticed.
void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
}

TEST_F(EffectsTest, LinePointsWidthsAndColours) {
  auto* line = AddRect("line", {100, 0}, {10, 10})->AddComponent<LineRenderer>();
  EXPECT_FALSE(line->raycastTarget);
  line->SetPositionCount(3);
  line->SetPosition(1, {1, 2, 0});
  line->SetPosition(2, {3, 2, 0});
  EXPECT_EQ(line->GetPosition(1), (Vec3{1, 2, 0}));
  {
    // With three points, index 3 is one past the end and -1 is before the start. Each call logs
    // once, the write does not lengthen the line, and the read gives a zero vector.
    LogCapture log;
    line->SetPosition(3, {9, 9, 9});
    EXPECT_EQ(line->GetPosition(-1), (Vec3{}));
    EXPECT_EQ(log.Count("no point"), 2);
  }
  EXPECT_EQ(line->PositionCount(), 3);
  EXPECT_EQ(line->WorldPositions(), line->Positions()) << "world points by default";
  EXPECT_EQ(line->WorldScale(), 1);

  // In local space the points go through the object's placement: canvas units, 100 to the world unit.
  line->useWorldSpace = false;
  // The object sits at canvas x 100, so local x 0 and 100 land at canvas x 100 and 200, which are
  // world x 1 and 2.
  line->SetPositions({{0, 0, 0}, {100, 0, 0}});
  ExpectNear(line->WorldPositions()[0], {1, 0, 0}, "local start");
  ExpectNear(line->WorldPositions()[1], {2, 0, 0}, "local end");
  EXPECT_NEAR(line->WorldScale(), 0.01f, 1e-6f);

  // Width and colour run evenly from start to end, alpha included: halfway, 0.2 to 0 gives 0.1,
  // and red, blue and alpha each give 0.5.
  line->startWidth = 0.2f;
  line->endWidth = 0.0f;
  line->startColor = {1, 0, 0, 1};
  line->endColor = {0, 0, 1, 0};
  EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.1f);
  EXPECT_EQ(line->ColorAt(0.5f), (Color{0.5f, 0, 0.5f, 0.5f}));
  // A negative count is taken as zero and empties the line.
  line->SetPositionCount(-2);
  EXPECT_EQ(line->PositionCount(), 0);
}

TEST_F(EffectsTest, TrailRecordsTheObjectsPathAndLetsItFade) {
  SceneObject* dot = AddRect("dot", {-500, 0}, {10, 10});
  auto* trail = dot->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.1f;  // ten canvas units
  runtime.Frame(kDt);
  EXPECT_EQ(trail->PointCount(), 1u);
  RunSeconds(0.3f);
  EXPECT_EQ(trail->PointCount(), 1u) << "standing still records nothing new";

  // 1000 canvas units in one second, linear so that the speed is the same on every frame and the
  // number of points can be predicted.
  DoLocalMove(dot, {500, 0, 0}, 1.0f).SetEase(Ease::Linear);
  RunSeconds(0.5f);
  // Half a second of motion at 10 world units a second, a point a frame, none older than 0.5 s.
  EXPECT_GE(trail->PointCount(), 25u);
  EXPECT_LE(trail->PointCount(), 31u);
  std::vector<TrailRenderer::RibbonPoint> ribbon = trail->Ribbon();
  ExpectNear(ribbon.back().position, dot->Position(), "the ribbon ends at the object");
  EXPECT_EQ(ribbon.back().age, 0);
  for (size_t i = 1; i < ribbon.size(); ++i) EXPECT_LE(ribbon[i].age, ribbon[i - 1].age) << "older towards the tail";
  // Ages here are fractions of the trail's time, not seconds: the tail is more than 0.8 of the way
  // to vanishing, although time is only 0.5 s.
  EXPECT_LT(ribbon.front().age, 1);
  EXPECT_GT(ribbon.front().age, 0.8f);

  trail->emitting = false;
  // 0.6 s outlasts the 0.5 s life of every point. The move also ends within it, so once emitting
  // is on again the dot stands still and the trail holds a single point.
  RunSeconds(0.6f);
  EXPECT_EQ(trail->PointCount(), 0u) << "not emitting, the old points fade";
  trail->emitting = true;
  RunSeconds(0.6f);
  EXPECT_EQ(trail->PointCount(), 1u) << "the move is over";

  // Handed out again somewhere else: no streak from where it was.
  dot->SetActive(false);
  dot->SetLocalPosition({-300, 200, 0});
  dot->SetActive(true);
  // No frame has run since the object came back, so activation by itself must have dropped the old
  // points.
  ASSERT_EQ(trail->Ribbon().size(), 1u);
  ExpectNear(trail->Ribbon().front().position, dot->Position(), "a fresh start");
}

TEST_F(EffectsTest, EmitterReportsStoppedOnceAndAgainAfterARestart) {
  ParticleEmitter* e = AddEmitter("spark");
  e->rateOverTime = 0;
  // Twelve particles at 0 s and three at 0.1 s, with emission over at 0.2 s. Living 0.5 s, the
  // last three die at about 0.6 s. The checks just after 0.15, 0.35 and 0.65 s therefore see both
  // bursts out, emission over with particles still alive, and the end.
  e->bursts = {{0, 12}, {0.1f, 3}};
  e->duration = 0.2f;
  e->startLifetime = 0.5f;
  runtime.Frame(kDt);
  EXPECT_TRUE(e->IsEmitting());
  EXPECT_EQ(e->ParticleCount(), 12u);
  RunSeconds(0.15f);
  EXPECT_EQ(e->ParticleCount(), 15u);
  RunSeconds(0.2f);
  EXPECT_FALSE(e->IsEmitting());
  EXPECT_TRUE(e->IsAlive());
  EXPECT_TRUE(stopped.empty()) << "particles still alive";
  RunSeconds(0.3f);
  EXPECT_FALSE(e->IsAlive());
  EXPECT_EQ(stopped, std::vector<std::string>{"spark"});
  RunSeconds(1);
  EXPECT_EQ(stopped.size(), 1u) << "once per play";

  e->Restart();
  runtime.Frame(kDt);
  EXPECT_EQ(e->ParticleCount(), 12u);
  RunSeconds(1);
  EXPECT_EQ(stopped, (std::vector<std::string>{"spark", "spark"}));

  // Stopped by hand with the particles cleared: the notice comes at the next step.
  e->Play();
  runtime.Frame(kDt);
  e->Stop(true);
  EXPECT_EQ(e->ParticleCount(), 0u);
  runtime.Frame(kDt);
  EXPECT_EQ(stopped.size(), 3u);
}

TEST_F(EffectsTest, EmissionFollowsTheRateAndLoops) {
  ParticleEmitter* e = AddEmitter("smoke");
  e->rateOverTime = 20;
  // The lifetime outlasts the test, so the count of live particles is the count emitted: 20 a
  // second for 1 s. Had emission gone on, the second check at 1.5 s would find about 30.
  e->startLifetime = 10;
  e->duration = 1;
  RunSeconds(1);
  EXPECT_NEAR(static_cast<double>(e->ParticleCount()), 20, 1);
  RunSeconds(0.5f);
  EXPECT_NEAR(static_cast<double>(e->ParticleCount()), 20, 1) << "one cycle, then no more";

  ParticleEmitter* looping = AddEmitter("fountain");
  looping->loop = true;
  looping->rateOverTime = 10;
  looping->startLifetime = 0.5f;
  // Without a cap, 10 a second living 0.5 s each would keep about 5 alive, so a limit of 4 is
  // really reached.
  looping->maxParticles = 4;
  RunSeconds(3);
  EXPECT_TRUE(looping->IsEmitting());
  EXPECT_EQ(looping->ParticleCount(), 4u) << "capped";
  // Without the argument, Stop ends emission but leaves the live particles to finish their 0.5 s:
  // some remain after 0.3 s, none after 0.6 s.
  looping->Stop();
  RunSeconds(0.3f);
  EXPECT_TRUE(looping->IsAlive());
  RunSeconds(0.3f);
  EXPECT_FALSE(looping->IsAlive());
  EXPECT_EQ(std::count(stopped.begin(), stopped.end(), "fountain"), 1);
}

TEST_F(EffectsTest, ParticlesAreTheSameEveryPlayAndFlyAsSet) {
  auto make = [this](const std::string& name, uint32_t seed) {
    ParticleEmitter* e = AddEmitter(name);
    e->randomSeed = seed;
    e->rateOverTime = 0;
    e->bursts = {{0, 20}};
    e->startSpeed = 100;  // canvas units a second: the emitter lives in local space
    e->spreadAngle = 90;
    e->shapeRadius = 5;
    // Longer than the 0.5 s runs below, so all twenty particles are still there when the lists are
    // compared.
    e->startLifetime = 2;
    e->Restart();  // the seed is taken at every play
    return e;
  };
  ParticleEmitter* a = make("a", 7);
  ParticleEmitter* b = make("b", 7);
  ParticleEmitter* c = make("c", 8);
  RunSeconds(0.5f);
  auto positions = [](const ParticleEmitter* e) {
    std::vector<Vec3> out;
    for (const auto& p : e->Particles()) out.push_back(p.position);
    return out;
  };
  // Compared exactly, with no tolerance: the same seed must give the same particles in the same
  // order.
  EXPECT_EQ(positions(a), positions(b));
  EXPECT_NE(positions(a), positions(c));
  std::vector<Vec3> first = positions(a);
  for (const auto& p : a->Particles()) {
    // Up, within 45 degrees either side, at 100 units a second.
    EXPECT_GT(p.velocity.y, 0);
    // Within 45 degrees of straight up, the sideways speed cannot exceed the upward speed; they
    // are equal at 45. The spread of 90 is thus the full angle, half to each side.
    EXPECT_LE(std::abs(p.velocity.x), p.velocity.y + 1e-3f);
    EXPECT_NEAR(p.velocity.Length(), 100, 1e-3f);
  }
  // Restart must also drop the twenty live particles, or the list would hold forty and could not
  // equal the first one.
  a->Restart();
  RunSeconds(0.5f);
  EXPECT_EQ(positions(a), first) << "a restart plays the same";

  // Colour and size over the particle's life; the size in world units through the canvas.
  a->colorOverLifetime = {{0, {1, 1, 1, 1}}, {1, {1, 0, 0, 0}}};
  a->startColor = {1, 1, 0, 1};
  a->endSizeScale = 0;
  const ParticleEmitter::Particle& p = a->Particles().front();
  // About 0.5 s into a life of 2 s, so t is near 0.25. Green and alpha are 1 in startColor, which
  // leaves the gradient's own fall from 1 to 0: about 0.75 here. Size shrinks by the same factor.
  float t = p.age / p.lifetime;
  EXPECT_NEAR(a->ColorOf(p).g, 1 - t, 1e-4f);
  EXPECT_NEAR(a->ColorOf(p).a, 1 - t, 1e-4f);
  EXPECT_NEAR(a->WorldSize(p), p.size * (1 - t) * 0.01f, 1e-6f) << "canvas units to world units";
}

TEST_F(EffectsTest, AnEmitterRestartsWhenItsObjectComesBackAndRestsWhileAway) {
  ParticleEmitter* e = AddEmitter("puff");
  e->rateOverTime = 0;
  e->bursts = {{0, 5}};
  e->startLifetime = 5;
  e->duration = 0.5f;
  RunSeconds(1);
  ASSERT_EQ(e->ParticleCount(), 5u);
  ASSERT_FALSE(e->IsEmitting());
  e->GetSceneObject()->SetActive(false);
  // Twice the 5 s lifetime, so the particles would all be gone if they aged while the object is
  // inactive.
  RunSeconds(10);
  EXPECT_EQ(e->ParticleCount(), 5u) << "nothing ages while it is away";
  EXPECT_TRUE(stopped.empty());
  e->GetSceneObject()->SetActive(true);
  EXPECT_TRUE(e->IsEmitting()) << "restarted on reuse";
  // Activation drops the old five at once; the new burst waits for the next frame.
  EXPECT_EQ(e->ParticleCount(), 0u);
  runtime.Frame(kDt);
  EXPECT_EQ(e->ParticleCount(), 5u);
}

TEST_F(EffectsTest, AStoppedHandlerMayReleaseOrDestroyTheEffect) {
  SceneObject* pool = world.CreateObject("pool", root);
  pool->SetActive(false);
  ParticleEmitter* released = AddEmitter("released");
  ParticleEmitter* destroyed = AddEmitter("destroyed");
  for (ParticleEmitter* e : {released, destroyed}) {
    e->rateOverTime = 0;
    e->bursts = {{0, 3}};
    e->duration = 0.1f;
    e->startLifetime = 0.2f;
  }
  // The pool is inactive, so this switches the emitter's object off while its own notice is still
  // being delivered. The other handler goes further and destroys the object.
  released->onStopped.AddListener([&] { released->GetSceneObject()->SetParent(pool, true); });
  destroyed->onStopped.AddListener([&] { world.Destroy(destroyed->GetSceneObject()); });
  RunSeconds(1);
  // The second emitter must still get its turn after the first one's handler has taken its object
  // away.
  EXPECT_EQ(stopped, (std::vector<std::string>{"released", "destroyed"}));
  EXPECT_EQ(released->GetSceneObject()->Parent(), pool);
  // Looked up by name, since the pointer must not be used once its object is destroyed.
  EXPECT_EQ(root->Find("destroyed"), nullptr);
}

TEST_F(EffectsTest, TemplatesDescribeEveryEffect) {
  auto doc = nlohmann::ordered_json::parse(R"({
    "name": "EF_Test", "layout": {"sizeDelta": [10, 10]},
    "components": [
      {"type": "LineRenderer", "fields": {"positions": [{"x": 1, "y": 2, "z": 0}, {"x": 3, "y": 4, "z": 0}],
        "startWidth": 0.2, "endWidth": 0.05, "endColor": {"r": 0, "g": 1, "b": 0, "a": 1}, "loop": true}},
      {"type": "TrailRenderer", "fields": {"time": 0.3, "startWidth": 0.15, "startColor": {"r": 1, "g": 0, "b": 0, "a": 1}}},
      {"type": "ParticleEmitter", "fields": {"duration": 2, "loop": true, "playOnAwake": false, "randomSeed": 42,
        "bursts": [{"time": 0.5, "count": 7}], "simulationSpace": "World",
        "colorOverLifetime": [{"time": 0, "color": {"r": 1, "g": 1, "b": 1, "a": 1}}, {"time": 1, "color": {"r": 1, "g": 1, "b": 1, "a": 0}}],
        "endSizeScale": 0.5}}
    ]})");
  SceneObject* fx = InstantiateTemplate(world, doc, root, "EF_Test.prefab");
  ASSERT_NE(fx, nullptr);
  SceneObject* copy = Clone(fx, root);
  // The copy goes through the same checks as the original, so a checked field that the template
  // sets but cloning loses fails here.
  for (SceneObject* so : {fx, copy}) {
    auto* line = so->GetComponent<LineRenderer>();
    auto* trail = so->GetComponent<TrailRenderer>();
    auto* emitter = so->GetComponent<ParticleEmitter>();
    ASSERT_TRUE(line && trail && emitter);
    EXPECT_EQ(line->Positions(), (std::vector<Vec3>{{1, 2, 0}, {3, 4, 0}}));
    EXPECT_FLOAT_EQ(line->endWidth, 0.05f);
    EXPECT_EQ(line->endColor, (Color{0, 1, 0, 1}));
    EXPECT_TRUE(line->loop);
    EXPECT_FLOAT_EQ(trail->time, 0.3f);
    EXPECT_EQ(trail->startColor, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(emitter->loop);
    EXPECT_FALSE(emitter->playOnAwake);
    // With playOnAwake off, the emitter waits for a call to Play, even though it is set to loop.
    EXPECT_FALSE(emitter->IsEmitting());
    EXPECT_EQ(emitter->randomSeed, 42u);
    ASSERT_EQ(emitter->bursts.size(), 1u);
    EXPECT_EQ(emitter->bursts[0].count, 7);
    EXPECT_EQ(emitter->simulationSpace, ParticleSpace::World);
    ASSERT_EQ(emitter->colorOverLifetime.size(), 2u);
    EXPECT_EQ(emitter->colorOverLifetime[1].color.a, 0);
    EXPECT_FLOAT_EQ(emitter->endSizeScale, 0.5f);
  }
}

}  // namespace
}  // namespace engine
