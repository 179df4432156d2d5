// Physics costs in the game's space (a 1920 × 1080 canvas, 100 canvas units to the world unit):
// a frame in which 200 kinematic trigger shots move among 20 targets and 60 shield segments, 100
// ray tests run from Update (as line drawing does), and one physics step finds the contacts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/game_canvas.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace {

using namespace engine;

constexpr int kShots = 200, kTargets = 20, kShields = 60, kRays = 100;
// Shared by the shield boxes and the ray mask. The two must agree, or the rays would pass the
// shields by.
constexpr int kShieldLayer = 9;

/// Moves the shots along their circles and runs the ray tests, every frame.
class Barrage : public Component {
  NOLT_COMPONENT("BenchBarrage")
 public:
  // Filled by BarrageScene while it builds; the pointers are borrowed from the world, so the
  // objects must outlive their use in Update.
  std::vector<SceneObject*> shots;
  // Zero turns the ray tests off; the division by this count sits inside the loop, so it is then
  // never reached.
  int rays = 0;
  // A running total over all frames, including the one the scene's constructor runs.
  int hits = 0;

 protected:
  void Update() override {
    ++frame_;
    for (size_t i = 0; i < shots.size(); ++i) {
      // Shots sit one radian apart and advance 0.05 radians a frame: at frame 20, shot 10 is at 1
      // + 10 = 11 radians.
      float a = 0.05f * static_cast<float>(frame_) + static_cast<float>(i);
      // Radii grow from 200 to 797. Flattening y by 0.55 keeps the outermost shot within about 438
      // units of the centre, inside the canvas's half height of 540.
      float r = 200 + 3 * static_cast<float>(i);
      shots[i]->SetLocalPosition({r * std::cos(a), 0.55f * r * std::sin(a), 0});
    }
    PhysicsWorld& physics = Runtime::Get().Physics();
    int32_t shields = PhysicsWorld::LayerMask({kShieldLayer});
    for (int i = 0; i < rays; ++i) {
      // Origins are spread in world units from -9 up to just short of 9; with 100 rays, number 50
      // starts at x = 0. They start low, at y = -5, and slant up through the shield band around y
      // = -2.
      float x = -9 + 18 * static_cast<float>(i) / rays;
      hits += physics.Raycast({x, -5}, {0.2f, 1}, 10, shields) ? 1 : 0;
    }
  }

 private:
  int frame_ = 0;
};

// Builds the scene in one load batch, then runs a frame so that the shots have been placed before
// any timing starts.
class BarrageScene {
 public:
  BarrageScene() {
    World& world = runtime_.GetWorld();
    SceneObject* root = bench::BeginGameCanvas(runtime_);
    SceneObject* scene = world.CreateObject("SceneTrs", root);
    scene->AddLayout();
    barrage_ = scene->AddComponent<Barrage>();
    barrage_->rays = kRays;
    // Gives the layout and the collider the same size, and returns the collider so that callers
    // can reach both it and its object for tags, layers or a body.
    auto box = [&](const std::string& name, Vec2 pos, Vec2 size, float turn) {
      SceneObject* so = world.CreateObject(name, scene);
      so->AddLayout().anchoredPosition = pos;
      so->Layout().sizeDelta = size;
      so->SetLocalEulerAngles({0, 0, turn});
      auto* collider = so->AddComponent<BoxCollider2D>();
      collider->size = size;
      return collider;
    };
    for (int i = 0; i < kTargets; ++i) {
      box("target", {-900 + 90.0f * i, 350 - 35.0f * (i % 5)}, {60, 80}, 0)->GetSceneObject()->SetTag("Target");
    }
    for (int i = 0; i < kShields; ++i) {
      // Segments are 20 wide and 20 apart, along a wave, turned 0, 30 or 60 degrees in rotation:
      // number 4 is at x = -520 and turned 30.
      box("Collider", {-600 + 20.0f * i, -200 + 60 * std::sin(i * 0.3f)}, {20, 8}, 30.0f * (i % 3))
          ->GetSceneObject()
          ->SetLayer(kShieldLayer);
    }
    for (int i = 0; i < kShots; ++i) {
      // All shots start at the centre; Barrage moves them onto their circles in its first Update.
      BoxCollider2D* shot = box("Bullet", {0, 0}, {24, 12}, 0);
      shot->isTrigger = true;
      shot->GetSceneObject()->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
      barrage_->shots.push_back(shot->GetSceneObject());
    }
    world.EndLoad();
    Frame();
  }

  // Advances by exactly the fixed step, so the physics keeps pace with the frames.
  void Frame() { runtime_.Frame(Runtime::kFixedStep); }
  Runtime& GetRuntime() { return runtime_; }
  Barrage& GetBarrage() { return *barrage_; }

 private:
  Runtime runtime_;
  Barrage* barrage_ = nullptr;
};

void BM_FrameWith200TriggerShotsAnd100RayTests(benchmark::State& state) {
  BarrageScene scene;
  for (auto _ : state) scene.Frame();
  state.counters["touching"] = static_cast<double>(scene.GetRuntime().Physics().TouchingCount());
  // The added one is the constructor's frame, whose hits are in the total too: 999 iterations mean
  // 1,000 frames.
  state.counters["rayHitsPerFrame"] =
      static_cast<double>(scene.GetBarrage().hits) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(BM_FrameWith200TriggerShotsAnd100RayTests)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepWith200TriggerShots(benchmark::State& state) {
  BarrageScene scene;
  // Keeps ray tests out of the untimed frames, which otherwise would only lengthen the run.
  scene.GetBarrage().rays = 0;
  PhysicsWorld& physics = scene.GetRuntime().Physics();
  for (auto _ : state) {
    state.PauseTiming();
    scene.Frame();  // moves the shots (and steps once)
    state.ResumeTiming();
    physics.Step(Runtime::kFixedStep);
  }
}
BENCHMARK(BM_PhysicsStepWith200TriggerShots)->Unit(benchmark::kMicrosecond);

void BM_OneRayTest(benchmark::State& state) {
  BarrageScene scene;
  PhysicsWorld& physics = scene.GetRuntime().Physics();
  int32_t shields = PhysicsWorld::LayerMask({kShieldLayer});
  float x = -9;
  for (auto _ : state) {
    // Moves the origin each pass so that hits and misses are mixed. From -9 it takes 49 steps to
    // reach 9.13, which is still cast, and then wraps to -9.
    x = x > 9 ? -9 : x + 0.37f;
    benchmark::DoNotOptimize(physics.Raycast({x, -5}, {0.2f, 1}, 10, shields));
  }
}
BENCHMARK(BM_OneRayTest)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
