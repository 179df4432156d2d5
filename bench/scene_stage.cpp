// The story scene's staging costs on the booted game (the developer scene, the project's
// templates through the built bundles): one frame of the chapter-3 barrage with about 50 shots in
// flight and a 100-segment ink line, headless and drawn with SDL's software renderer at
// 1920 × 1080; and one scene script of 50 commands. Run after a build, from any folder (the
// bundles come from the build's StreamingAssets).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/driver_hooks.h"
#include "app/game_components.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/headless/headless_app.h"
#include "engine/headless/script_driver.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_file.h"
#include "engine/sdl/offscreen.h"
#include "framework/ui/ui_manager.h"
#include "game/controller/bullet_ctro.h"
#include "game/controller/line_render_controller.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/script_sys.h"
#include "game/ui/plot_wnd.h"

namespace {

using namespace GameData::Scripts;

/// The game booted headless with the story window open on a one-line story.
class StagedGame {
 public:
  StagedGame() : driver_(app_, out_, err_) {
    engine::Log::SetStderrEnabled(false);
    RegisterGameComponents();
    InstallDriverHooks(driver_);
    engine::Platform& platform = app_.GetRuntime().GetPlatform();
    // The project's scene and the build's bundles, from any working directory.
    std::filesystem::current_path(NOLT_SOURCE_DIR);
    platform.SetDataPath(std::string(NOLT_SOURCE_DIR) + "/Assets");
    platform.SetPackagedDataPath(NOLT_PACKAGED_DIR);
    if (!engine::LoadSceneFile(app_.GetRuntime().GetWorld(), "Assets/GameData/Scenes/GameDev.scene")) return;
    app_.Step();
    auto data = std::make_shared<Model::PlotData>();
    Model::Chapter& chapter = data->ChapterList.emplace_back();
    chapter.Id = "c1";
    Model::PlotItem& line = chapter.PlotItemList.emplace_back(Model::PlotType::Dialog, "c1-p1", "end");
    line.Dialog->Name = "林栖";
    line.Dialog->PicPath = "林";
    line.Dialog->SetContent("画一道线，挡在他们前面！");
    Model::PlayerData::Instance()->plotData = data;
    Model::PlayerData::Instance()->InitPlayerData();
    Sys::PlotSys* plot = Sys::PlotSys::Instance();
    Model::PlayerData::Instance()->story.chapterId = "c1";
    plot->LoadChapterData();
    plot->StandAt("c1-p1");
    plot->plotWnd = dynamic_cast<UIWnd::PlotWnd*>(NoltFramework::UIFram::UIManager::Instance()->ShowWndAndHideOtherWnd(
        NoltFramework::UIFram::UIWndType::PlotWnd, true, {false}));
    ready_ = plot->plotWnd && Sys::ScriptSys::Instance() && Sys::ScriptSys::Instance()->sceneTrs;
  }

  bool Ready() const { return ready_; }
  Sys::ScriptSys& Scripts() { return *Sys::ScriptSys::Instance(); }
  void Frame() { app_.Step(); }
  void Seconds(float s) { app_.StepSeconds(s); }
  bool Run(const std::string& line) { return driver_.RunLine(line); }

  /// The shots in the scene now.
  int Shots() {
    int n = 0;
    for (engine::SceneObject* child : Scripts().sceneTrs->Children()) n += child->GetComponent<Controller::BulletCtro>() != nullptr;
    return n;
  }
  /// Points of the ink line.
  size_t LinePoints() {
    engine::SceneObject* line = Scripts().FindGo(Sys::ScriptSys::LINE_RENDER);
    const auto* ink = line ? line->GetComponent<Controller::LineRenderController>() : nullptr;
    return ink ? ink->pointList.size() : 0;
  }

  /// 慕 at the left, the five targets about ten world units away (about two seconds of flight, so
  /// about 50 shots in the air at five a second each), a 100-segment line above their paths.
  void StageTheBarrage() {
    Scripts().Script("ins:LineRender,0,0;ins:慕,-500,0|兵,500,-200|危,520,-50|巡,540,100|逻,560,250|营,580,-300");
    std::string draw = "draw";
    for (int i = 0; i <= 100; ++i) draw += " " + std::to_string(-450 + 9 * i) + " 430";
    Run(draw);
    Scripts().GetMethod("Script_c3_FjmOutbreakByYsg")("");
    Seconds(4);
  }

 private:
  engine::HeadlessApp app_;
  std::ostringstream out_, err_;
  engine::ScriptDriver driver_;
  bool ready_ = false;
};

void Skip(benchmark::State& state) {
  state.SkipWithError("the game did not boot: build first (make build) so that " NOLT_PACKAGED_DIR " holds the bundles");
}

void BM_BarrageFrameHeadless(benchmark::State& state) {
  StagedGame game;
  if (!game.Ready()) return Skip(state);
  game.StageTheBarrage();
  for (auto _ : state) game.Frame();
  state.counters["shots"] = game.Shots();
  state.counters["linePoints"] = static_cast<double>(game.LinePoints());
}
BENCHMARK(BM_BarrageFrameHeadless)->Unit(benchmark::kMicrosecond);

void BM_BarrageFrameSoftwareRendered(benchmark::State& state) {
  StagedGame game;
  if (!game.Ready()) return Skip(state);
  game.StageTheBarrage();
  engine::OffscreenRenderer renderer;
  renderer.Render();
  for (auto _ : state) {
    game.Frame();
    benchmark::DoNotOptimize(renderer.Render());
  }
  state.counters["shots"] = game.Shots();
  state.counters["linePoints"] = static_cast<double>(game.LinePoints());
}
BENCHMARK(BM_BarrageFrameSoftwareRendered)->Unit(benchmark::kMillisecond);

/// Ten characters stood up (from the pool after the first run), moved, ringed for a second,
/// properties added, and all released again: 50 commands.
std::string FiftyCommands() {
  const char* names[] = {"危", "慕", "兵", "巡", "逻", "营", "林", "Qiro", "甲", "乙"};
  std::string ins, move, ring, pro, rel;
  for (int i = 0; i < 10; ++i) {
    const std::string n = names[i];
    const std::string x = std::to_string(-800 + 170 * i);
    ins += "ins:" + n + "," + x + ",0;";
    move += "move:" + n + "," + x + ",200,1;";
    ring += "ins-ar:" + n + ",1;";
    pro += "pro:勇气,1;";
    rel += "rel:" + n + ";";
  }
  return ins + move + ring + pro + rel;
}

void BM_SceneScriptOf50Commands(benchmark::State& state) {
  StagedGame game;
  if (!game.Ready()) return Skip(state);
  const std::string script = FiftyCommands();
  game.Scripts().Script(script);
  for (auto _ : state) {
    game.Scripts().Script(script);
    state.PauseTiming();
    game.Frame();  // the timers and tweens the script started run out of the measured part
    state.ResumeTiming();
  }
  state.counters["commands"] = 50;
}
BENCHMARK(BM_SceneScriptOf50Commands)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
