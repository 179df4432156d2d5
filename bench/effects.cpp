// Effect costs in the game's space: a frame with 50 trails on circling dots, 10 looping emitters
// (about 50 particles each) and a 100-point line, simulated headless and drawn with SDL's
// software renderer at 1920 × 1080.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/game_canvas.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"
#include "engine/sdl/offscreen.h"

namespace {

using namespace engine;

/// Turns its object a little every frame: children off its centre circle it.
class Turner : public Component {
  NOLT_COMPONENT("BenchTurner")
 public:
  float degreesPerFrame = 4;

 protected:
  void Update() override {
    // Reads the angles back each frame and changes z alone, so the turn adds up on the object
    // itself and any x or y tilt is kept.
    Vec3 e = GetSceneObject()->LocalEulerAngles();
    GetSceneObject()->SetLocalEulerAngles({e.x, e.y, e.z + degreesPerFrame});
  }
};

// Owns a runtime with the whole effects scene in it. The constructor builds the scene and runs it
// until it is steady, so a benchmark that makes one before its loop times settled frames only.
class EffectsScene {
 public:
  EffectsScene() {
    World& world = runtime_.GetWorld();
    SceneObject* root = bench::BeginGameCanvas(runtime_);
    // Positions are canvas units relative to the parent, so a child placed off a hub's centre is
    // carried round when the hub turns.
    auto place = [&](const std::string& name, SceneObject* parent, Vec2 pos) {
      SceneObject* so = world.CreateObject(name, parent);
      so->AddLayout().anchoredPosition = pos;
      return so;
    };
    for (int i = 0; i < 50; ++i) {
      // Ten columns by five rows, from integer remainder and division: i = 23 is column 3, row 2,
      // which gives x = -850 + 510 = -340 and y = -400 + 400 = 0.
      SceneObject* hub = place("hub", root, {-850 + 170.0f * (i % 10), -400 + 200.0f * (i / 10)});
      // Speeds cycle through 3, 4, 5 and 6 degrees a frame, so the trails differ in length. With
      // half a second of trail, 30 frames, the slowest covers an arc of 90 degrees and the fastest
      // 180.
      hub->AddComponent<Turner>()->degreesPerFrame = 3 + i % 4;
      auto* trail = place("dot", hub, {60, 0})->AddComponent<TrailRenderer>();
      trail->time = 0.5f;
      trail->startWidth = 0.12f;
      trail->endColor = {1, 1, 1, 0};
    }
    for (int i = 0; i < 10; ++i) {
      auto* e = place("sparks", root, {-800 + 180.0f * i, 0})->AddComponent<ParticleEmitter>();
      e->loop = true;
      // Rate times lifetime sets the load: 50 a second living 1 second keeps about 50 alive per
      // emitter, about 500 over the ten. Changing either one changes what is measured.
      e->rateOverTime = 50;
      e->startLifetime = 1;
      e->startSpeed = 200;
      e->startSize = 14;
      e->colorOverLifetime = {{0, Color::White()}, {1, {1, 0.3f, 0.1f, 0}}};
    }
    auto* line = place("line", root, {0, 0})->AddComponent<LineRenderer>();
    std::vector<Vec3> points;
    for (int i = 0; i < 100; ++i) {
      // Dividing by 99, not 100, puts the last of the 100 points exactly at x = 9, so the line
      // runs evenly from -9 to 9.
      float x = -9 + 18 * static_cast<float>(i) / 99;
      points.push_back({x, 2 * std::sin(x * 1.7f), 0});
    }
    line->SetPositions(points);
    line->startWidth = 0.15f;
    line->endWidth = 0.05f;
    // Closes the load batch that BeginGameCanvas opened. It has to come after the last field is
    // set and before the first frame.
    world.EndLoad();
    // 120 frames are 2 seconds, longer than both the 0.5 second trails and the 1 second particle
    // life.
    for (int i = 0; i < 120; ++i) Frame();  // trails and emitters at their steady state
  }

  void Frame() { runtime_.Frame(1.0f / 60); }
  size_t Particles() const {
    size_t n = 0;
    // The cast is needed because the method is const and GetWorld is called on a non-const
    // runtime; the walk only reads counts.
    for (SceneObject* root : const_cast<Runtime&>(runtime_).GetWorld().Roots()) {
      for (ParticleEmitter* e : root->GetComponentsInChildren<ParticleEmitter>()) n += e->ParticleCount();
    }
    return n;
  }

 private:
  Runtime runtime_;
};

void BM_EffectsFrameHeadless(benchmark::State& state) {
  EffectsScene scene;
  for (auto _ : state) scene.Frame();
  state.counters["particles"] = static_cast<double>(scene.Particles());
}
BENCHMARK(BM_EffectsFrameHeadless)->Unit(benchmark::kMicrosecond);

void BM_EffectsFrameSoftwareRendered(benchmark::State& state) {
  EffectsScene scene;
  OffscreenRenderer renderer;
  // One render before the loop keeps first-draw costs out of the timing.
  renderer.Render();
  for (auto _ : state) {
    scene.Frame();
    // The timed pass covers simulation and drawing together; the headless benchmark gives the
    // simulation share to compare with.
    benchmark::DoNotOptimize(renderer.Render());
  }
  state.counters["particles"] = static_cast<double>(scene.Particles());
}
BENCHMARK(BM_EffectsFrameSoftwareRendered)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
