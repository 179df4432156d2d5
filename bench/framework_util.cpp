// Framework utilities: one scheduler tick, idle or with 10,000 live tasks, CRC-32 of asset paths next to
// zlib's crc32 on the same bytes, the LRU list's operations, and a singleton's Instance() read
// from the runtime's slots.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/cmap_list.h"
#include "framework/util/crc32.h"
#include "framework/util/singleton.h"
#include "framework/util/timer/nolt_timer.h"

namespace {

using NoltFramework::Util::CMapList;
using NoltFramework::Util::Crc32;
using NoltFramework::Util::Timer::NoltTimer;
using NoltFramework::Util::Timer::TimeUnit;

// A scheduler tick with arg 0 live repeating tasks; arg 1: 0 none due (the idle tick, which
// takes no lock), 1 every task due each tick. The game's own scheduler mostly ticks idle.
void BM_NoltTimerTick(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Runtime runtime;
  int64_t now = 1700000000000LL;
  runtime.GetClock().SetWallSource([&now] { return now; });
  NoltTimer timer(0);
  const auto tasks = static_cast<int>(state.range(0));
  const bool allDue = state.range(1) != 0;
  int64_t calls = 0;
  for (int i = 0; i < tasks; ++i) {
    timer.AddTimeTask([&calls](int32_t) { ++calls; }, allDue ? 0 : 3600000, TimeUnit::Millisecond, 0);
  }
  timer.Update();
  for (auto _ : state) {
    timer.Update();
    ++now;
  }
  benchmark::DoNotOptimize(calls);
  state.counters["tasks"] = tasks;
  if (tasks > 0) {
    state.counters["task_ns"] = benchmark::Counter(static_cast<double>(state.iterations()) * tasks,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}
BENCHMARK(BM_NoltTimerTick)->Args({0, 0})->Args({10000, 0})->Args({10000, 1});

const std::vector<std::string>& AssetPaths() {
  static const std::vector<std::string> paths = {
      "Assets/GameData/Prefabs/UIWnd/PlotWnd.prefab",
      "Assets/GameData/Prefabs/UIWnd/TypeWritingWnd.prefab",
      "Assets/GameData/Images/Npc/林夕.png",
      "Assets/GameData/Images/Location/雨夜的车站.png",
      "Assets/GameData/Sounds/BGM/chapter1_rain.mp3",
      "Assets/GameData/Sounds/click.wav",
      "Assets/GameData/Prefabs/Effect/ShieldLine.prefab",
      "Assets/GameData/Data/Binary/PlotData.bytes",
  };
  return paths;
}

int64_t PathBytes() {
  int64_t total = 0;
  for (const std::string& p : AssetPaths()) total += static_cast<int64_t>(p.size());
  return total;
}

void BM_Crc32_AssetPaths(benchmark::State& state) {
  uint32_t sink = 0;
  for (auto _ : state) {
    for (const std::string& p : AssetPaths()) sink ^= Crc32::GetCrc32(p);
  }
  benchmark::DoNotOptimize(sink);
  state.SetBytesProcessed(state.iterations() * PathBytes());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(AssetPaths().size()));
}
BENCHMARK(BM_Crc32_AssetPaths);

void BM_ZlibCrc32_AssetPaths(benchmark::State& state) {
  uLong sink = 0;
  for (auto _ : state) {
    for (const std::string& p : AssetPaths()) {
      sink ^= crc32(0L, reinterpret_cast<const Bytef*>(p.data()), static_cast<uInt>(p.size()));
    }
  }
  benchmark::DoNotOptimize(sink);
  state.SetBytesProcessed(state.iterations() * PathBytes());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(AssetPaths().size()));
}
BENCHMARK(BM_ZlibCrc32_AssetPaths);

struct Resource {
  int id = 0;
};

constexpr int kCached = 1000;

// Items for the LRU benchmarks: kCached in the list, and as many fresh ones to cycle through.
std::vector<std::unique_ptr<Resource>> MakeItems(int n) {
  std::vector<std::unique_ptr<Resource>> items;
  for (int i = 0; i < n; ++i) items.push_back(std::make_unique<Resource>(Resource{i}));
  return items;
}

// One insert of a new element at the head plus one pop from the tail, at a steady 1000 elements.
void BM_CMapList_InsertAndPop(benchmark::State& state) {
  auto items = MakeItems(2 * kCached);
  CMapList<Resource*> lru;
  for (int i = 0; i < kCached; ++i) lru.InsertToHead(items[i].get());
  size_t next = kCached;
  for (auto _ : state) {
    lru.InsertToHead(items[next].get());
    lru.Pop();
    next = next + 1 == items.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CMapList_InsertAndPop);

// One refresh of an element spread through a 1000-element list.
void BM_CMapList_Reflesh(benchmark::State& state) {
  auto items = MakeItems(kCached);
  CMapList<Resource*> lru;
  for (auto& item : items) lru.InsertToHead(item.get());
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lru.Reflesh(items[next].get()));
    next = (next + 617) % items.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CMapList_Reflesh);

template <int N>
struct Filler {};

// Instance() of the last of 12 singletons, as many as the game makes: the longest slot look-up.
void BM_SingletonInstance(benchmark::State& state) {
  engine::Runtime runtime;
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (NoltFramework::Util::Singleton<Filler<I>>::Instance(), ...);
  }(std::make_integer_sequence<int, 12>{});
  for (auto _ : state) benchmark::DoNotOptimize(NoltFramework::Util::Singleton<Filler<11>>::Instance());
}
BENCHMARK(BM_SingletonInstance);

}  // namespace

BENCHMARK_MAIN();
