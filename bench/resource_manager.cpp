// Resource manager costs: a synchronous load and release of a cached asset, a load of a kept
// cached asset by path and by handle (the hot path of every sprite and sound request), and a
// burst of 1,000 asynchronous requests over 100 assets spread across the three priorities, queued
// alone and served to the last callback.
#include <benchmark/benchmark.h>

#include <any>
#include <string>
#include <utility>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/asset_system.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/resource_manager.h"
#include "framework/util/crc32.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace {

using NoltFramework::ResFram::Item::LoadResPriority;
using NoltFramework::ResFram::Manager::AssetBundleManager;
using NoltFramework::ResFram::Manager::ResourceManager;

constexpr int kAssets = 100;
constexpr int kBurst = 1000;

class Host : public engine::Component {
  NOLT_COMPONENT("BenchResourceHost")
};

std::string PathOf(int n) { return "Assets/GameData/Data/Bench/" + std::to_string(n) + ".txt"; }

/// A runtime whose packaged data folder holds one bundle of kAssets text assets and its index.
class BenchWorld {
 public:
  BenchWorld() {
    engine::Log::SetStderrEnabled(false);
    runtime.GetPlatform().SetPackagedDataPath(folder.Path());
    runtime.Assets().SetCompleteOnNextFrame(true);
    NoltFramework::ResFram::Item::AssetBundleConfig config;
    std::vector<std::pair<std::string, std::string>> entries;
    for (int n = 0; n < kAssets; ++n) {
      config.ABList.push_back({.Path = PathOf(n),
                               .Crc = NoltFramework::Util::Crc32::GetCrc32(PathOf(n)),
                               .ABName = "bench",
                               .AssetName = std::to_string(n) + ".txt"});
      entries.emplace_back(PathOf(n), std::string(64, 'x'));
    }
    nolt::testing::WriteZip(folder / "bench", entries);
    std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(config);
    nolt::testing::WriteZip(folder / "assetbundleconfig", {{"assetbundleconfig.bytes", std::string(bytes.begin(), bytes.end())}});
    abm.LoadAssetBundleConfig();
    host = runtime.GetWorld().CreateObject("ResSvc")->AddComponent<Host>();
    rm.Init(host);
  }
  nolt::testing::TempDir folder{"nolt-bench-res"};
  engine::Runtime runtime;
  ResourceManager& rm = *ResourceManager::Instance();
  AssetBundleManager& abm = *AssetBundleManager::Instance();
  Host* host = nullptr;
};

void BM_LoadReleaseCached(benchmark::State& state) {
  BenchWorld world;
  const std::string path = PathOf(0);
  world.rm.LoadResource<engine::TextAsset>(path);
  world.rm.ReleaseResouce(path);
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.rm.LoadResource<engine::TextAsset>(path));
    world.rm.ReleaseResouce(path);
  }
}
BENCHMARK(BM_LoadReleaseCached);

// A load of a cached asset that is kept (as sprites on images and clips on channels are): by its
// path (the CRC of the path and a look-up), against through the handle a caller keeps for it
// (ResSvc's way: one look-up by CRC, no path hashed).
void BM_LoadCachedByPath(benchmark::State& state) {
  BenchWorld world;
  const std::string path = PathOf(0);
  world.rm.LoadResource<engine::TextAsset>(path);
  for (auto _ : state) benchmark::DoNotOptimize(world.rm.LoadResource<engine::TextAsset>(path));
}
BENCHMARK(BM_LoadCachedByPath);

void BM_LoadCachedByHandle(benchmark::State& state) {
  BenchWorld world;
  const std::string path = PathOf(0);
  world.rm.LoadResource<engine::TextAsset>(path);
  const ResourceManager::ItemPtr handle = world.rm.CachedItem(path);
  for (auto _ : state) benchmark::DoNotOptimize(world.rm.LoadCached(handle, engine::AssetKind::TextAsset));
}
BENCHMARK(BM_LoadCachedByHandle);

LoadResPriority PriorityOf(int i) { return static_cast<LoadResPriority>(i % 3); }

// Queuing alone: 100 new requests and 900 merged callbacks; a fresh Init drops them untimed.
void BM_AsyncBurstQueue(benchmark::State& state) {
  BenchWorld world;
  auto onDone = [](const std::string&, engine::Asset*, const std::any&, const std::any&, const std::any&) {};
  for (auto _ : state) {
    for (int i = 0; i < kBurst; ++i) world.rm.AsyncLoadResource(PathOf(i % kAssets), onDone, PriorityOf(i));
    state.PauseTiming();
    world.rm.Init(world.host);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_AsyncBurstQueue)->Unit(benchmark::kMicrosecond);

// Queued and served: frames run until the last of the 1,000 callbacks; the assets are dropped
// untimed so that every burst loads them again.
void BM_AsyncBurstServed(benchmark::State& state) {
  BenchWorld world;
  int done = 0;
  auto onDone = [&done](const std::string&, engine::Asset*, const std::any&, const std::any&, const std::any&) {
    ++done;
  };
  int64_t frames = 0;
  for (auto _ : state) {
    done = 0;
    for (int i = 0; i < kBurst; ++i) world.rm.AsyncLoadResource(PathOf(i % kAssets), onDone, PriorityOf(i));
    while (done < kBurst) {
      world.runtime.Frame(1.0f / 60);
      ++frames;
    }
    state.PauseTiming();
    for (int i = 0; i < kBurst; ++i) world.rm.ReleaseResouce(PathOf(i % kAssets), true);
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_AsyncBurstServed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
