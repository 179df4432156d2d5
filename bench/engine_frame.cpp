// Engine frame costs: a scene of 1,000 objects each with a running tween and a component Update,
// and instantiating a 50-node template.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/record/record.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_file.h"
#include "engine/tween/tween.h"

namespace {

using namespace engine;

// The per-object load for these benchmarks. It is added directly by type in the frame benchmark
// and by its name, "BenchSpinner", from the JSON template, so that name must stay the same in the
// macro, the record and the template.
class Spinner : public Component {
  NOLT_COMPONENT("BenchSpinner")
 public:
  float speed = 90;
  static const rec::TypeDesc& Describe() {
    // The static makes the description once, on the first call; later calls return the same
    // object, so the reference stays valid.
    static const auto& d = rec::RecordBuilder<Spinner>("BenchSpinner").Field("speed", &Spinner::speed).Build();
    return d;
  }
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void Update() override {
    Vec3 e = GetSceneObject()->LocalEulerAngles();
    // Speed is in degrees a second and the step is a fixed sixtieth, whatever the frame's real
    // length: the default 90 turns 1.5 degrees a frame.
    GetSceneObject()->SetLocalEulerAngles({e.x, e.y, e.z + speed / 60.0f});
  }
};

void BM_FrameOf1000TweenedObjects(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  ComponentRegistry::Register<Spinner>();
  Runtime runtime;
  World& world = runtime.GetWorld();
  SceneObject* root = world.CreateObject("root");
  for (int i = 0; i < 1000; ++i) {
    SceneObject* so = world.CreateObject("o" + std::to_string(i), root);
    so->AddComponent<Spinner>();
    // Endless yoyo loops keep all 1,000 tweens running however many iterations the benchmark
    // takes; a finite tween would end after 2 seconds of game time and make later frames cheaper.
    // The targets differ, from 100 to 1099.
    DoLocalMoveX(so, 100.0f + i, 2.0f).SetLoops(-1, LoopType::Yoyo);
  }
  // Runs the first frame untimed, so start-up work for the new objects and tweens is not counted.
  runtime.Frame(1.0f / 60);
  for (auto _ : state) runtime.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOf1000TweenedObjects)->Unit(benchmark::kMicrosecond);

nlohmann::ordered_json FiftyNodeTemplate() {
  using Json = nlohmann::ordered_json;
  Json root = {{"name", "root"}, {"children", Json::array()}};
  // 7 branches of 7 leaves under the root: 50 nodes.
  for (int b = 0; b < 7; ++b) {
    // Branches set speed to 45 through the fields block, while the leaves below give no fields and
    // keep the default 90, so both forms of component entry are exercised.
    Json branch = {{"name", "b" + std::to_string(b)},
                   {"position", {b * 10, 0, 0}},
                   {"components", Json::array({{{"type", "BenchSpinner"}, {"fields", {{"speed", 45}}}}})},
                   {"children", Json::array()}};
    for (int l = 0; l < 6; ++l) {
      branch["children"].push_back({{"name", "l" + std::to_string(l)},
                                    {"layout", {{"sizeDelta", {100, 40}}}},
                                    {"components", Json::array({{{"type", "BenchSpinner"}}})}});
    }
    // The array stores a copy of the branch, so the leaves must already be in it; any added to the
    // local afterwards would not reach the template.
    root["children"].push_back(branch);
  }
  root["children"].push_back({{"name", "extra"}});
  return root;
}

void BM_Instantiate50NodeTemplate(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  // Registration comes before instantiation because the template names the component only by its
  // type string.
  ComponentRegistry::Register<Spinner>();
  Runtime runtime;
  World& world = runtime.GetWorld();
  // Built once outside the loop, so making the JSON document is not part of the measured time.
  auto doc = FiftyNodeTemplate();
  for (auto _ : state) {
    SceneObject* so = InstantiateTemplate(world, doc, nullptr, "bench");
    benchmark::DoNotOptimize(so);
    // Destruction happens with the clock stopped, and within the same iteration, so the world does
    // not grow and later passes meet the same conditions as the first.
    state.PauseTiming();
    world.DestroyImmediate(so);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Instantiate50NodeTemplate)->Unit(benchmark::kMicrosecond);

void BM_Clone50NodeTree(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  ComponentRegistry::Register<Spinner>();
  Runtime runtime;
  World& world = runtime.GetWorld();
  // The JSON document is a temporary that is gone after this statement; each clone below is made
  // from this live tree, which stays in the world for the whole run.
  SceneObject* original = InstantiateTemplate(world, FiftyNodeTemplate(), nullptr, "bench");
  for (auto _ : state) {
    // With a null parent, as in the template benchmark, so the two times can be set side by side.
    SceneObject* so = Clone(original, nullptr);
    benchmark::DoNotOptimize(so);
    state.PauseTiming();
    world.DestroyImmediate(so);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Clone50NodeTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
