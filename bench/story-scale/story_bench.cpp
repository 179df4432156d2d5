// story-bench: measures the game on a story project made by story-gen. One measure a process, so
// each memory figure is the process's own; timings repeat inside it and report the median.
//   --measure load-xml     PlotData.xml read into PlayerData.plotData (the developer-mode reader)
//   --measure load-binary  the packed binary table read into PlayerData.plotData (the file read
//                          apart, the decode alone)
//   --measure boot         the release scene booted headless until the start menu is shown, then
//                          frames until the plot table read in the background is taken
//   --measure play         boot, then the whole story played through the real windows on the
//                          headless front end: taps on the dialogue and narration boxes, the
//                          choices by the shared policy, the chapter intros skipped; to "end"
//   --measure save-load    a hundred taps in, a save into a slot and a load of it, repeated
// Prints one JSON object. Memory: the process's resident set (VmRSS) and its peak (VmHWM), in MB.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/config/path_define.h"
#include "app/game_root.h"
#include "app/game_components.h"
#include "bench/story-scale/story_model.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/headless/headless_app.h"
#include "engine/platform/file_io.h"
#include "engine/platform/platform.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/scene/scene_file.h"
#include "framework/resource/serialize_opt.h"
#include "framework/ui/ui_manager.h"
#include "framework/ui/wnd_base.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/save_and_load_sys.h"
#include "game/ui/plot_wnd.h"
#include "game/ui/type_writing_wnd.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;
using GameData::Scripts::Config::PathDefine;
using GameData::Scripts::Model::PlayerData;
using GameData::Scripts::Model::PlotData;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::UIFram::WndBase;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

/// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
double StatusMb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return 0;
}

Json Memory() { return {{"rss_mb", StatusMb("VmRSS")}, {"peak_mb", StatusMb("VmHWM")}}; }

/// Bytes this process has handed to write calls so far (/proc/self/io "wchar").
int64_t BytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string line;
  while (std::getline(io, line)) {
    if (line.starts_with("wchar:")) return std::stoll(line.substr(6));
  }
  return 0;
}

/// CPU time of the whole process (every thread), milliseconds.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

template <class F>
std::vector<double> Timed(int repeat, F&& run) {
  std::vector<double> ms;
  for (int r = 0; r < repeat; ++r) {
    const auto start = Clock::now();
    run();
    ms.push_back(Ms(Clock::now() - start));
  }
  return ms;
}

Json LoadXml(int repeat) {
  PlayerData* player = PlayerData::Instance();
  const Json before = Memory();
  std::vector<double> ms = Timed(repeat, [&] {
    player->plotData.reset();
    player->plotData = NoltFramework::ResFram::ConifigFrame::SerializeOpt::XmlDeserialize<PlotData>(PathDefine::XML_PATH);
  });
  Json loaded = Memory();
  const bool ok = player->plotData != nullptr;
  player->plotData.reset();
  return {{"ok", ok}, {"load_ms", Median(ms)}, {"runs_ms", ms}, {"before", before}, {"loaded", loaded},
          {"after_free", Memory()}};
}

Json LoadBinary(int repeat) {
  PlayerData* player = PlayerData::Instance();
  const Json before = Memory();
  std::vector<double> readMs, decodeMs;
  bool ok = true;
  for (int r = 0; r < repeat; ++r) {
    player->plotData.reset();
    std::string bytes, error;
    auto start = Clock::now();
    ok = ok && engine::ReadFileLimited(PathDefine::BYTE_PATH, size_t{4} << 30, &bytes, &error);
    readMs.push_back(Ms(Clock::now() - start));
    start = Clock::now();
    auto data = std::make_shared<PlotData>();
    const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
    ok = ok && engine::nrbf::ReadRecord(std::span<const uint8_t>(begin, bytes.size()), *data);
    player->plotData = std::move(data);
    decodeMs.push_back(Ms(Clock::now() - start));
  }
  Json loaded = Memory();
  player->plotData.reset();
  return {{"ok", ok},
          {"load_ms", Median(decodeMs)},
          {"runs_ms", decodeMs},
          {"file_read_ms", Median(readMs)},
          {"before", before},
          {"loaded", loaded},
          {"after_free", Memory()}};
}

/// The scene without its save system, for playing "without the autosave": the story window then
/// skips the save on every dialogue tap (with its one error line), as the game does when the
/// scene lacks SaveAndLoadSys. This is the one place the benchmark touches saving.
void DropSaveSystem(Json& node) {
  if (node.is_object()) {
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
      auto& list = *it;
      for (auto c = list.begin(); c != list.end();) {
        c = c->is_object() && c->value("type", "") == "SaveAndLoadSys" ? list.erase(c) : c + 1;
      }
    }
    for (auto& [key, value] : node.items()) DropSaveSystem(value);
  } else if (node.is_array()) {
    for (auto& value : node) DropSaveSystem(value);
  }
}

class Game {
 public:
  explicit Game(const fs::path& project) {
    engine::Platform& platform = app_.GetRuntime().GetPlatform();
    platform.SetDataPath((project / "Assets").string());
    platform.SetPackagedDataPath((project / "StreamingAssets").string());
    platform.SetPersistentDataPath((project / "Persistent").string());
    GameData::Scripts::RegisterGameComponents();
  }

  /// Loads the release scene (without its save system unless withSaves) and runs frames until the
  /// start menu is up; the milliseconds.
  double Boot(bool withSaves) {
    bootStart_ = Clock::now();
    const auto start = bootStart_;
    std::ifstream file("Assets/GameData/Scenes/Game.scene");
    Json scene = Json::parse(file, nullptr, false);
    if (scene.is_discarded()) return -1;
    if (!withSaves) DropSaveSystem(scene);
    if (engine::LoadScene(app_.GetRuntime().GetWorld(), scene, "Game.scene").empty()) return -1;
    for (int frame = 0; frame < 600 && !Shown(UIWndType::StartMenuWnd); ++frame) app_.Step();
    return Shown(UIWndType::StartMenuWnd) ? Ms(Clock::now() - start) : -1;
  }

  /// Runs frames, from a boot, until the plot table read in the background is taken; the
  /// milliseconds since the boot began, or -1 when it never is.
  double WaitForPlotData() {
    for (int frame = 0; frame < 100000 && !PlayerData::Instance()->plotData; ++frame) app_.Step();
    return PlayerData::Instance()->plotData ? Ms(Clock::now() - bootStart_) : -1;
  }

  /// Plays from the start menu to "end", or until that many taps and choices were made (-1: no
  /// limit). Fills the stepping and chapter-entry figures.
  Json Play(int64_t maxSteps = -1) {
    using GameData::Scripts::Sys::PlotSys;
    using GameData::Scripts::UIWnd::PlotWnd;
    using GameData::Scripts::UIWnd::TypeWritingWnd;
    std::vector<double> enterMs;
    std::vector<int> enterFrames;
    Clock::duration stepping{};
    int64_t taps = 0, choices = 0, offeredTotal = 0, frames = 0, starts = 0;
    bool entering = true;
    auto enterStart = Clock::now();
    int enterFrameStart = 0;
    const auto playStart = Clock::now();
    for (int64_t guard = 0; guard < int64_t{200} * 1000 * 1000; ++guard) {
      PlotSys* plot = PlotSys::Instance();
      if (Shown(UIWndType::StartMenuWnd)) {
        // Start again while the menu still fades in; a game that never starts ends the run.
        if ((plot && plot->CurrentPlotId() == "end") || ++starts > 600) break;
        if (!Click(UIWndType::StartMenuWnd, "btnStart")) break;
        frames += 2;
        continue;
      }
      auto* intro = dynamic_cast<TypeWritingWnd*>(Window(UIWndType::TypeWritingWnd));
      auto* story = dynamic_cast<PlotWnd*>(Window(UIWndType::PlotWnd));
      if (intro && Shown(UIWndType::TypeWritingWnd)) {
        if (!Click(UIWndType::TypeWritingWnd, "btnSkip")) break;
        frames += 2;
        continue;
      }
      if (!story || !Shown(UIWndType::PlotWnd) || MaskUp()) {
        app_.Step();
        ++frames;
        continue;
      }
      const std::vector<std::pair<std::string, std::string>> offered = story->VisibleChoices();
      const char* control = nullptr;
      std::string choice;
      if (!offered.empty()) {
        choice = "btnDialogue/Option/" +
                 offered[StoryScale::ChoicePolicy(static_cast<int>(choices), static_cast<int>(offered.size()))].first;
        control = choice.c_str();
      } else if (story->DialogueTakesTaps()) {
        control = "btnDialogue";
      } else if (Active(UIWndType::PlotWnd, "btnNarrator")) {
        control = "btnNarrator";
      }
      if (!control) {
        app_.Step();
        ++frames;
        continue;
      }
      if (entering) {
        enterMs.push_back(Ms(Clock::now() - enterStart));
        enterFrames.push_back(static_cast<int>(frames - enterFrameStart));
        entering = false;
      }
      const auto start = Clock::now();
      if (!Click(UIWndType::PlotWnd, control)) break;
      stepping += Clock::now() - start;
      if (maxSteps >= 0 && taps + choices + 1 >= maxSteps) break;
      frames += 2;
      if (offered.empty()) {
        ++taps;
      } else {
        ++choices;
        offeredTotal += static_cast<int64_t>(offered.size());
      }
      if (plot && plot->CurrentPlotId().starts_with("next-")) {
        entering = true;
        enterStart = Clock::now();
        enterFrameStart = static_cast<int>(frames);
      }
    }
    const double steppingMs = Ms(stepping);
    return {{"finished", PlotSys::Instance() && PlotSys::Instance()->CurrentPlotId() == "end"},
            {"play_ms", Ms(Clock::now() - playStart)},
            {"taps", taps},
            {"choices", choices},
            {"offered_total", offeredTotal},
            {"frames", frames},
            {"stepping_ms", steppingMs},
            {"enter_chapter_ms", Median(enterMs)},
            {"enter_chapter_frames", enterFrames.empty() ? 0 : enterFrames[enterFrames.size() / 2]},
            {"chapters_entered", enterMs.size()}};
  }

 private:
  WndBase* Window(UIWndType kind) { return UIManager::Instance()->FindWnd(kind); }

  bool Shown(UIWndType kind) {
    WndBase* wnd = Window(kind);
    return wnd && wnd->GetSceneObject()->ActiveInHierarchy();
  }

  engine::SceneObject* Control(UIWndType kind, const char* path) {
    WndBase* wnd = Window(kind);
    return wnd ? wnd->GetSceneObject()->Find(path) : nullptr;
  }

  bool Active(UIWndType kind, const char* path) {
    engine::SceneObject* so = Control(kind, path);
    return so && so->ActiveInHierarchy();
  }

  /// Whether the fade mask blocks taps.
  bool MaskUp() {
    const GameData::Scripts::GameRoot* root = GameData::Scripts::GameRoot::Instance();
    const engine::Image* mask = root ? root->imgMask.Get() : nullptr;
    return mask && mask->raycastTarget;
  }

  /// A press and release on the control (two frames); false, with a line, when it is not there.
  bool Click(UIWndType kind, const char* path) {
    engine::Vec2 point;
    engine::SceneObject* so = Control(kind, path);
    if (!so || !app_.ScreenPointOf(so, &point)) {
      std::cerr << "story-bench: no control " << path << " to tap\n";
      return false;
    }
    app_.Click(point);
    return true;
  }

  engine::HeadlessApp app_;
  Clock::time_point bootStart_;
};

/// A save into slot 1 and a load of it, repeated, a hundred taps into the story; the medians.
Json SaveAndLoad(Game& game, int repeat) {
  using GameData::Scripts::Sys::SaveAndLoadSys;
  Json played = game.Play(100);
  SaveAndLoadSys* saves = SaveAndLoadSys::Instance();
  if (!saves) return {{"ok", false}};
  std::vector<double> saveMs, loadMs;
  bool ok = true;
  for (int r = 0; r < repeat; ++r) {
    auto start = Clock::now();
    ok = ok && saves->Save(1).has_value();
    saveMs.push_back(Ms(Clock::now() - start));
    start = Clock::now();
    ok = ok && saves->Load(1);
    loadMs.push_back(Ms(Clock::now() - start));
  }
  return {{"ok", ok}, {"steps", played["taps"].get<int64_t>() + played["choices"].get<int64_t>()},
          {"save_ms", Median(saveMs)}, {"load_ms", Median(loadMs)}, {"save_runs_ms", saveMs}, {"load_runs_ms", loadMs}};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Measures the game on a generated story project."};
  std::string project, measure;
  int repeat = 3;
  bool autosave = false;
  cli.add_option("--project", project, "Story project folder (story-gen --out)")->required();
  cli.add_option("--measure", measure, "load-xml, load-binary, boot, play or save-load")->required();
  cli.add_option("--repeat", repeat, "Timed runs of a load")->check(CLI::PositiveNumber);
  cli.add_flag("--autosave", autosave, "Play with the game's autosave on every dialogue tap");
  CLI11_PARSE(cli, argc, argv);

  engine::Log::SetStderrEnabled(false);
  const fs::path root = fs::absolute(project);
  std::error_code ec;
  fs::current_path(root, ec);
  if (ec) {
    std::cerr << "story-bench: cannot enter " << root << ": " << ec.message() << "\n";
    return 1;
  }
  Json result = {{"measure", measure}};
  // Each run saves afresh: no slot of an earlier run is read at boot.
  fs::remove_all(root / "Persistent", ec);
  if (measure == "load-xml") {
    result.update(LoadXml(repeat));
  } else if (measure == "load-binary") {
    result.update(LoadBinary(repeat));
  } else if (measure == "boot" || measure == "play" || measure == "save-load") {
    Game game(root);
    result["boot_ms"] = game.Boot(autosave || measure == "save-load");
    result["table_ready_ms"] = game.WaitForPlotData();
    result["booted"] = Memory();
    if (measure == "save-load") {
      result.update(SaveAndLoad(game, repeat));
    } else if (measure == "play") {
      result["autosave"] = autosave;
      const int64_t writtenBefore = BytesWritten();
      const double cpuBefore = CpuMs();
      result.update(game.Play());
      // What a player's quit or a close of the settings does: the last state to the disk.
      if (auto* saves = GameData::Scripts::Sys::SaveAndLoadSys::Instance()) saves->Flush();
      result["cpu_ms"] = CpuMs() - cpuBefore;
      result["written_mb"] = static_cast<double>(BytesWritten() - writtenBefore) / 1e6;
      const PlayerData::SwitchDic* switches = PlayerData::Instance()->SwitchEventDic();
      result["switches"] = switches ? switches->Count() : 0;
      std::error_code ec;
      const auto saveBytes = fs::file_size(PathDefine::SAVE_DATA_JSON_PATH(), ec);
      result["save_file_kb"] = ec ? 0.0 : static_cast<double>(saveBytes) / 1024;
      result["played"] = Memory();
    }
  } else {
    std::cerr << "story-bench: unknown measure \"" << measure << "\"\n";
    return 1;
  }
  std::cout << result.dump() << "\n";
  return 0;
}
