// The headless driver's dump of the game's state, with 1,000 to 100,000 switches and as many
// properties (the story section lists them all), on the start menu of the release scene; and
// the dump after 1,000,000 log lines, which the driver keeps a bounded tail of.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/driver_hooks.h"
#include "app/game_components.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/headless/headless_app.h"
#include "engine/headless/script_driver.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_file.h"
#include "game/sys/player_data.h"

namespace {

using namespace GameData::Scripts;

/// The release scene booted headless on the built bundles, with the driver's game hooks.
class Game {
 public:
  Game() : driver(app, out, out) {
    engine::Log::SetStderrEnabled(false);
    RegisterGameComponents();
    engine::Platform& platform = app.GetRuntime().GetPlatform();
    platform.SetDataPath(std::string(NOLT_SOURCE_DIR) + "/Assets");
    platform.SetPackagedDataPath(NOLT_PACKAGED_DIR);
    std::filesystem::current_path(NOLT_SOURCE_DIR);
    if (!engine::LoadSceneFile(app.GetRuntime().GetWorld(), "Assets/GameData/Scenes/Game.scene")) {
      throw std::runtime_error("cannot load the scene");
    }
    InstallDriverHooks(driver);
    app.Step(2);
  }

  engine::HeadlessApp app;
  std::ostringstream out;
  engine::ScriptDriver driver;
};

void BM_DumpWithSwitches(benchmark::State& state) {
  Game game;
  const auto count = static_cast<int>(state.range(0));
  Model::PlayerData::SwitchDic switches;
  Model::PlayerData::PropertyDic properties;
  for (int i = 0; i < count; ++i) {
    switches.Set("c1-开关事件" + std::to_string(i), "已经触发的值" + std::to_string(i));
    properties.Set("角色-好感度" + std::to_string(i), i);
  }
  Model::PlayerData::Instance()->SetSwitchEventDic(std::move(switches));
  Model::PlayerData::Instance()->SetPropertyEventDic(std::move(properties));
  for (auto _ : state) {
    std::string line = game.driver.Dump().dump();
    benchmark::DoNotOptimize(line);
  }
  state.counters["switches"] = count;
}
BENCHMARK(BM_DumpWithSwitches)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_DumpAfterManyLogLines(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    state.PauseTiming();
    game.driver.Dump();
    state.ResumeTiming();
    for (int i = 0; i < state.range(0); ++i) engine::Log::Info("剧情推进到 c1-p" + std::to_string(i));
    std::string line = game.driver.Dump().dump();
    benchmark::DoNotOptimize(line);
  }
  state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DumpAfterManyLogLines)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
