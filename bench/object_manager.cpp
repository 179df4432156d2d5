// Object manager costs: handing out a 50-node window template's instance and taking it back
// through the pool (a ResetProp pass over the recorded nodes and two re-parentings), against
// making the instance anew from the template and destroying it each time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/asset/asset.h"
#include "engine/asset/asset_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/object_manager.h"
#include "framework/resource/offline_data.h"
#include "framework/resource/resource_manager.h"
#include "framework/util/crc32.h"

namespace {

using namespace NoltFramework::ResFram;
using Json = nlohmann::ordered_json;

const std::string kPath = "Assets/GameData/Prefabs/UIWnd/BenchWnd.prefab";

/// A window of 7 rows of 6 cells under its root, plus a footer: 50 nodes, with window offline data.
Json FiftyNodeWindow() {
  Json root = {{"name", "BenchWnd"},
               {"layout", {{"sizeDelta", {1920, 1080}}}},
               {"components", Json::array({{{"type", "UIOfflineDataBase"}}})},
               {"children", Json::array()}};
  for (int r = 0; r < 7; ++r) {
    Json row = {{"name", "row" + std::to_string(r)}, {"position", {0, r * -60, 0}}, {"children", Json::array()}};
    for (int c = 0; c < 6; ++c) {
      row["children"].push_back({{"name", "cell" + std::to_string(c)}, {"layout", {{"sizeDelta", {120, 50}}}}});
    }
    root["children"].push_back(row);
  }
  root["children"].push_back({{"name", "footer"}, {"active", false}});
  return root;
}

/// A runtime whose resource manager holds the window template in its cache, and an object manager
/// with its two parent nodes.
struct Bench {
  Bench() {
    engine::Log::SetStderrEnabled(false);
    OfflineData::RegisterOfflineDataComponents();
    Json doc = FiftyNodeWindow();
    OfflineData::BindTemplateOfflineData(doc, kPath);
    engine::Asset* asset = runtime.Assets().LoadFromMemory(kPath, engine::AssetKind::Template, doc.dump());
    auto item = std::make_shared<Item::ResouceItem>();
    item->crc = NoltFramework::Util::Crc32::GetCrc32(kPath);
    item->obj = asset;
    item->guid = asset->GetInstanceId();
    item->clear = false;
    rm.SetRefrenceResouceItemDic({{item->crc, item}});
    engine::World& world = runtime.GetWorld();
    recycle = world.CreateObject("RecyclePoolTrs");
    recycle->SetActive(false);
    om.Init(recycle, world.CreateObject("SceneTrs"));
  }
  engine::Runtime runtime;
  Manager::ResourceManager& rm = *Manager::ResourceManager::Instance();
  Manager::ObjectManager& om = *Manager::ObjectManager::Instance();
  engine::SceneObject* recycle = nullptr;
};

void BM_InstantiateAndReleaseThroughPool(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    engine::SceneObject* wnd = bench.om.InstantiateObject(kPath, true);
    benchmark::DoNotOptimize(wnd);
    wnd->Find("row3/cell2")->SetLocalPosition({5, 5, 0});
    bench.om.ReleaseObject(wnd);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateAndReleaseThroughPool)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAnewAndDestroy(benchmark::State& state) {
  Bench bench;
  engine::World& world = bench.runtime.GetWorld();
  for (auto _ : state) {
    engine::SceneObject* wnd = bench.om.InstantiateObject(kPath, true);
    benchmark::DoNotOptimize(wnd);
    wnd->Find("row3/cell2")->SetLocalPosition({5, 5, 0});
    bench.om.ReleaseObject(wnd, 0);
    world.FlushDestroys();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateAnewAndDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
