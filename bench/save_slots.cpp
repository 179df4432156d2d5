// The saves on three slots of 200 switches and 200 properties each: a manual save (slot 1 filled
// from the live story and the file replaced at once, with and without the flush to disk), one
// autosave from the tap's hand-over until the store's writer has replaced the file, and the whole
// tap on the dialogue box it belongs to (two frames: the press and the release, whose click hands
// slot 0 to the writer and shows the next line; the writer works beside it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/game_components.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/core/world.h"
#include "engine/headless/headless_app.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_file.h"
#include "framework/ui/ui_manager.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/save_and_load_sys.h"
#include "game/ui/plot_wnd.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace GameData::Scripts;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;

constexpr int kEntries = 200;

/// The developer scene booted headless, the story window on a line of a two-line loop, 200
/// switches and 200 properties, and all three slots saved in a temp persistent folder.
class Game {
 public:
  Game() {
    engine::Log::SetStderrEnabled(false);
    RegisterGameComponents();
    engine::Platform& platform = app.GetRuntime().GetPlatform();
    platform.SetDataPath(std::string(NOLT_SOURCE_DIR) + "/Assets");
    platform.SetPackagedDataPath(NOLT_PACKAGED_DIR);
    platform.SetPersistentDataPath(folder_.Path());
    std::filesystem::current_path(NOLT_SOURCE_DIR);
    if (!engine::LoadSceneFile(app.GetRuntime().GetWorld(), "Assets/GameData/Scenes/GameDev.scene")) {
      throw std::runtime_error("cannot load the developer scene");
    }
    app.Step();

    auto plot = std::make_shared<Model::PlotData>();
    Model::Chapter chapter;
    chapter.Id = "c1";
    for (const char* id : {"c1-a", "c1-b"}) {
      Model::PlotItem line(Model::PlotType::Dialog, id, id == std::string("c1-a") ? "c1-b" : "c1-a");
      line.Dialog->Name = "危澜";
      line.Dialog->PicPath = "危";
      line.Dialog->SetContent("夜色压低了城墙，钟声久久不散。");
      chapter.PlotItemList.push_back(std::move(line));
    }
    plot->ChapterList.push_back(std::move(chapter));
    Model::PlayerData* player = Model::PlayerData::Instance();
    player->plotData = plot;
    player->InitPlayerData();
    player->SetPropertyEventDic({});
    for (int i = 0; i < kEntries; ++i) {
      player->SetSwitchEvent("c1-开关事件" + std::to_string(i), "已经触发的值" + std::to_string(i));
      player->AddProperty("角色-好感度" + std::to_string(i), std::to_string(i));
    }
    Sys::PlotSys* story = Sys::PlotSys::Instance();
    Model::PlayerData::Instance()->story.chapterId = "c1";
    story->LoadChapterData();
    story->StandAt("c1-a");
    story->plotWnd = dynamic_cast<UIWnd::PlotWnd*>(
        UIManager::Instance()->ShowWndAndHideOtherWnd(UIWndType::PlotWnd, true, {false}));
    for (int slot = 0; slot < Sys::SaveAndLoadSys::kSlotCount; ++slot) {
      if (!Saves().Save(slot)) throw std::runtime_error("the first saves failed");
    }
  }
  Sys::SaveAndLoadSys& Saves() { return *Sys::SaveAndLoadSys::Instance(); }
  /// Bytes of the save file.
  double FileBytes() {
    return static_cast<double>(std::filesystem::file_size(folder_ / "SAVE DATA/SaveData.json"));
  }
  /// The screen point of the dialogue box.
  engine::Vec2 DialogueBox() {
    engine::Vec2 at;
    app.ScreenPointOf(Sys::PlotSys::Instance()->plotWnd->GetSceneObject()->Find("btnDialogue"), &at);
    return at;
  }

  engine::HeadlessApp app;

 private:
  nolt::testing::TempDir folder_{"nolt-bench"};
};

Game& TheGame() {
  static Game game;
  return game;
}

engine::Durability DurabilityOf(const benchmark::State& state) {
  return state.range(0) ? engine::Durability::Flush : engine::Durability::NoFlush;
}

void BM_ManualSave(benchmark::State& state) {
  Game& game = TheGame();
  game.Saves().SetDurability(DurabilityOf(state));
  for (auto _ : state) {
    if (!game.Saves().Save(1)) state.SkipWithError("the save failed");
  }
  state.counters["fileKB"] = game.FileBytes() / 1024;
  state.SetLabel(state.range(0) ? "flush" : "no flush");
}
BENCHMARK(BM_ManualSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_AutosaveWritten(benchmark::State& state) {
  Game& game = TheGame();
  game.Saves().SetDurability(engine::Durability::Flush);
  for (auto _ : state) {
    game.Saves().Autosave();
    game.Saves().WaitForWriter();
  }
  state.counters["fileKB"] = game.FileBytes() / 1024;
}
BENCHMARK(BM_AutosaveWritten)->Unit(benchmark::kMillisecond);

void BM_TapOnTheDialogueBox(benchmark::State& state) {
  Game& game = TheGame();
  game.Saves().SetDurability(DurabilityOf(state));
  const engine::Vec2 box = game.DialogueBox();
  Sys::PlotSys* story = Sys::PlotSys::Instance();
  for (auto _ : state) {
    const std::string shown = story->CurrentPlotId();
    game.app.Click(box);
    if (story->CurrentPlotId() == shown) state.SkipWithError("the tap did not move the story on");
  }
  state.SetLabel(state.range(0) ? "flush" : "no flush");
}
BENCHMARK(BM_TapOnTheDialogueBox)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
