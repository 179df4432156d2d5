#include "tools/nolt-plot/story_play.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "app/driver_hooks.h"
#include "app/game_components.h"
#include "app/story_view.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_app.h"
#include "engine/headless/script_driver.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_file.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/math_util.h"
#include "game/model/text_util.h"
#include "game/service/audio_svc.h"
#include "game/sys/player_data.h"
#include "engine/audio/audio_source.h"
#include "game/controller/bullet_ctro.h"
#include "game/controller/effect_ctro.h"
#include "game/sys/plot_sys.h"
#include "game/sys/save_and_load_sys.h"
#include "game/sys/script_sys.h"
#include "game/ui/plot_wnd.h"
#include "tools/nolt-plot/story_file.h"

namespace NoltTools {
namespace {

namespace fs = std::filesystem;
using GameData::Scripts::ReadStoryView;
using GameData::Scripts::ScreenWatch;
using GameData::Scripts::StoryAction;
using GameData::Scripts::StoryView;
using GameData::Scripts::Model::PlayerData;
using GameData::Scripts::Model::PlotData;
using GameData::Scripts::Sys::PlotSys;
using Json = nlohmann::ordered_json;

/// Game seconds a run may wait with nothing to do before it counts as stuck.
constexpr double kStallSeconds = 120;
/// Game seconds one run may last at most.
constexpr double kRunSeconds = 3 * 3600;
constexpr const char* kScene = "Assets/GameData/Scenes/Game.scene";

/// The message of a log line without the time stamp the game's log puts before it.
std::string Message(const std::string& line) {
  size_t mark = line.find(" >>> ");
  std::string text = mark == std::string::npos ? line : line.substr(mark + 5);
  for (const char* prefix : {"Info: ", "Warn: ", "Error: "}) {
    if (text.starts_with(prefix)) text.erase(0, std::string(prefix).size());
  }
  return text;
}

/// How a decision is named in a run's path.
std::string Label(const StoryAction& action) {
  switch (action.kind) {
    case StoryAction::Kind::Choose: {
      constexpr size_t kUnits = 8;
      if (NoltFramework::Util::TextUtil::Utf16Length(action.label) <= kUnits) return action.label;
      return NoltFramework::Util::TextUtil::Utf16Substring(action.label, 0, kUnits) + "…";
    }
    case StoryAction::Kind::PressTarget: return "press " + action.label;
    case StoryAction::Kind::Drag: return "drag " + action.label;
    case StoryAction::Kind::Tap: return action.command.empty() ? action.label : "tap on";
    case StoryAction::Kind::Draw: return "ink around " + action.label;
    case StoryAction::Kind::MuteSound: return "sound off";
    case StoryAction::Kind::Start:
    case StoryAction::Kind::OpenSaves: break;
  }
  return action.command;
}

/// For each chapter (from 1), the switches and properties that some gate of that chapter or a
/// later one tests: the only ones that can still make two runs go on differently there.
std::vector<std::set<std::string>> TestedFromChapter(const PlotData& data) {
  std::vector<std::set<std::string>> tested(data.ChapterList.size() + 1);
  for (size_t n = data.ChapterList.size(); n-- > 0;) {
    tested[n] = tested[n + 1];
    auto add = [&](const auto& gate) {
      if (!gate) return;
      for (const auto& e : gate->GetEventList) tested[n].insert(e.Id);
    };
    for (const auto& item : data.ChapterList[n].PlotItemList) {
      add(item.GetEvents);
      if (!item.Option) continue;
      for (const auto& select : item.Option->SelectList) add(select.GetEvents);
    }
  }
  return tested;
}

/// The story's state where a decision is made: position, the tested switches and properties, the
/// objects standing in the scene (not shots in flight, effects or the ink line, which come and go
/// by the frame).
std::string StateKey(const std::vector<std::set<std::string>>& testedFrom) {
  std::ostringstream key;
  const PlotSys* plot = PlotSys::Instance();
  if (!plot) return key.str();
  key << plot->currentChapterId << "/" << plot->currentPlotId;
  const size_t chapter = static_cast<size_t>(std::max(plot->GetChapterNum(), 1)) - 1;
  const std::set<std::string>& tested = testedFrom[std::min(chapter, testedFrom.size() - 1)];
  PlayerData* player = PlayerData::Instance();
  if (const auto* switches = player->SwitchEventDic()) {
    for (const auto& [id, value] : *switches) {
      if (tested.contains(id)) key << "|s:" << id << "=" << value;
    }
  }
  if (const auto* properties = player->PropertyEventDic()) {
    for (const auto& [id, value] : *properties) {
      if (tested.contains(id)) key << "|p:" << id << "=" << value;
    }
  }
  const auto* wnd = dynamic_cast<GameData::Scripts::UIWnd::PlotWnd*>(
      NoltFramework::UIFram::UIManager::Instance()->FindWnd(NoltFramework::UIFram::UIWndType::PlotWnd));
  if (const engine::SceneObject* scene = wnd ? wnd->SceneTrs() : nullptr) {
    for (const engine::SceneObject* child : scene->Children()) {
      if (child->GetComponent<GameData::Scripts::Controller::BulletCtro>() ||
          child->GetComponent<GameData::Scripts::Controller::EffectCtro>() ||
          child->Name() == GameData::Scripts::Sys::ScriptSys::LINE_RENDER) {
        continue;
      }
      key << "|o:" << child->Name();
    }
  }
  return key.str();
}

/// What the runs saw: the items shown and the lines logged, attributed to the story's position.
class Recorder {
 public:
  std::map<std::string, std::set<std::string>> shown;  ///< chapter id → plot ids shown
  std::vector<PlayFinding> findings;
  std::vector<std::string> path;                        ///< the current run's decisions

  void BeginRun() {
    std::lock_guard lock(mutex_);
    path.clear();
    loggedThisRun_.clear();
    chapter_.clear();
    plotId_.clear();
  }

  /// The position of the story, as of the last frame (for lines of other threads).
  void SetPosition(const std::string& chapter, const std::string& plotId) {
    std::lock_guard lock(mutex_);
    chapter_ = chapter;
    plotId_ = plotId;
  }

  void Shown(const std::string& chapter, const std::string& plotId) {
    std::lock_guard lock(mutex_);
    shown[chapter].insert(plotId);
  }

  void Line(const engine::LogLine& line) {
    if (line.severity == engine::LogSeverity::Info) return;
    std::string chapter, plotId;
    const PlotSys* plot = std::this_thread::get_id() == mainThread_ ? PlotSys::Instance() : nullptr;
    std::lock_guard lock(mutex_);
    chapter = plot ? plot->currentChapterId : chapter_;
    plotId = plot ? plot->currentPlotId : plotId_;
    Record(line.severity == engine::LogSeverity::Error, chapter, plotId, Message(line.text));
  }

  /// A finding of the play itself (a driver line that failed).
  void Problem(const std::string& message) {
    std::lock_guard lock(mutex_);
    Record(true, chapter_, plotId_, message);
  }

 private:
  void Record(bool error, const std::string& chapter, const std::string& plotId, const std::string& message) {
    std::string key = (error ? "E|" : "W|") + chapter + "|" + plotId + "|" + message;
    auto [at, added] = index_.try_emplace(key, findings.size());
    if (added) findings.push_back({error, chapter, plotId, message, 0, path});
    if (loggedThisRun_.insert(key).second) ++findings[at->second].runs;
  }

  std::mutex mutex_;
  std::thread::id mainThread_ = std::this_thread::get_id();
  std::unordered_map<std::string, size_t> index_;
  std::unordered_set<std::string> loggedThisRun_;
  std::string chapter_;
  std::string plotId_;
};

enum class RunEnd { StartMenu, Merged, Stuck, Diverged, TooLong, NoGame };

/// Picks one of the alternatives at a decision point (state: StateKey()); nothing stops the run.
using Chooser = std::function<std::optional<size_t>(const std::vector<StoryAction>& alternatives,
                                                    const std::string& state)>;

/// The game the runs play, booted once and started again from its start menu for each run, as a
/// player starts a new game (so what one game leaves behind for the next is played too). A run
/// that stops short of the menu ends the boot; the next run boots afresh.
class Player {
 public:
  Player(const PlotData& data, const PlayOptions& options, const std::string& saves, Recorder& recorder)
      : data_(data), options_(options), saves_(saves), recorder_(recorder), tested_(TestedFromChapter(data)) {}
  ~Player() { Shutdown(); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  /// One run: from the start menu, a new game, to the start menu again.
  RunEnd Play(uint32_t seed, const Chooser& choose, std::string* where) {
    if (!game_ && !Boot()) return RunEnd::NoGame;
    NoltFramework::Framework::Util::MathUtil::SeedShared(seed);
    RunEnd end = PlayToTheMenu(choose, where);
    // Only a game that came back to its menu by itself, with its settings as they were, is played
    // on: one given up half-way (where another run had been, or gone wrong) would leave its
    // timers and shots running into the next, and a changed setting would carry over to it.
    if (end != RunEnd::StartMenu || SoundVolume() != bootVolume_) Shutdown();
    return end;
  }

 private:
  /// A booted game and the driver that plays it.
  struct Game {
    engine::HeadlessApp app;
    std::ostringstream driverOut, driverErr;
    engine::ScriptDriver driver{app, driverOut, driverErr};
    int listener = -1;
  };

  bool Boot() {
    game_ = std::make_unique<Game>();
    engine::Platform& platform = game_->app.GetRuntime().GetPlatform();
    const fs::path project = fs::absolute(options_.project);
    platform.SetDataPath((project / "Assets").string());
    platform.SetPackagedDataPath(
        fs::absolute(options_.packaged.empty() ? project / "build/StreamingAssets" : fs::path(options_.packaged))
            .string());
    platform.SetPersistentDataPath(saves_);
    GameData::Scripts::InstallDriverHooks(game_->driver);
    game_->listener = engine::Log::AddListener([this](const engine::LogLine& line) { recorder_.Line(line); });
    if (!engine::LoadSceneFile(game_->app.GetRuntime().GetWorld(), (project / kScene).string())) {
      recorder_.Problem("the scene " + (project / kScene).string() + " could not be loaded");
      Shutdown();
      return false;
    }
    game_->app.Step();
    PlotSys* plot = PlotSys::Instance();
    if (!plot) {
      recorder_.Problem("the scene has no PlotSys; there is no story to play");
      Shutdown();
      return false;
    }
    bootVolume_ = SoundVolume();
    PlayerData::Instance()->plotData = std::make_shared<PlotData>(data_);
    // The autosave of every tap goes to a scratch folder: no need to wait for the disk.
    if (auto* saves = GameData::Scripts::Sys::SaveAndLoadSys::Instance()) saves->SetDurability(engine::Durability::NoFlush);
    plot->onPlotShown = [this, plot](const std::string& plotId) { recorder_.Shown(plot->currentChapterId, plotId); };
    return true;
  }

  /// The interface sound channel's volume (-1 without one).
  static float SoundVolume() {
    const auto* audio = GameData::Scripts::Service::AudioSvc::Instance();
    const engine::AudioSource* ui = audio ? audio->uiAudio.Get() : nullptr;
    return ui ? ui->Volume() : -1;
  }

  void Shutdown() {
    if (!game_) return;
    engine::Log::RemoveListener(game_->listener);
    game_.reset();
  }

  RunEnd PlayToTheMenu(const Chooser& choose, std::string* where) {
    engine::HeadlessApp& app = game_->app;
    PlotSys* plot = PlotSys::Instance();
    ScreenWatch watch;
    bool started = false;
    inkDecided_ = false;
    const engine::Clock& clock = app.GetRuntime().GetClock();
    const double start = clock.Time();
    double lastWaiting = start;
    while (clock.Time() - start < kRunSeconds) {
      app.Step();
      recorder_.SetPosition(plot->currentChapterId, plot->currentPlotId);
      const StoryView view = ReadStoryView();
      if (!watch.Waits(view)) {
        if (clock.Time() - lastWaiting > kStallSeconds) {
          *where = plot->currentPlotId;
          return RunEnd::Stuck;
        }
        continue;
      }
      lastWaiting = clock.Time();
      watch.Reset();
      CountChoices(view, *plot);
      if (view.startMenu) {
        if (started) return RunEnd::StartMenu;
        started = true;
        Do(view.actions.front());
        continue;
      }
      std::vector<StoryAction> alternatives = Alternatives(view, *plot);
      if (alternatives.empty()) continue;
      size_t pick = 0;
      if (alternatives.size() > 1) {
        std::optional<size_t> chosen = choose(alternatives, StateKey(tested_));
        if (!chosen) return RunEnd::Merged;
        if (*chosen >= alternatives.size()) return RunEnd::Diverged;
        pick = *chosen;
        recorder_.path.push_back(Label(alternatives[pick]));
      }
      if (alternatives[pick].kind == StoryAction::Kind::Draw || alternatives[pick].command.empty()) {
        inkDecided_ = true;
      }
      Do(alternatives[pick]);
    }
    *where = plot->currentPlotId;
    return RunEnd::TooLong;
  }

  /// The ways the player may go on from here. The sound setting is a way only at the last stop
  /// before a set piece (the set pieces read it); a ring of ink, or none (waiting on), is decided
  /// once a barrage.
  std::vector<StoryAction> Alternatives(const StoryView& view, const PlotSys& plot) {
    const bool barrage = std::any_of(view.actions.begin(), view.actions.end(),
                                     [](const StoryAction& a) { return a.kind == StoryAction::Kind::Draw; });
    if (!barrage) inkDecided_ = false;
    const GameData::Scripts::Model::PlotItem* item = plot.CurrentPlot();
    const GameData::Scripts::Model::PlotItem* next = item ? plot.FindPlot(item->NextPlotId) : nullptr;
    const bool beforeSetPiece = next && !next->ScriptId.empty();
    std::vector<StoryAction> ways;
    bool ink = false;
    for (const StoryAction& a : view.actions) {
      switch (a.kind) {
        case StoryAction::Kind::Start:
        case StoryAction::Kind::OpenSaves: continue;
        case StoryAction::Kind::MuteSound:
          if (!beforeSetPiece) continue;
          break;
        case StoryAction::Kind::Draw:
          if (inkDecided_) continue;
          ink = true;
          break;
        default: break;
      }
      ways.push_back(a);
    }
    if (ink) ways.push_back({StoryAction::Kind::Tap, "no ink", ""});
    // Muting alone leads nowhere: it goes with the tap on, and without one it is no way.
    const auto tap = std::find_if(ways.begin(), ways.end(), [](const StoryAction& a) {
      return a.kind == StoryAction::Kind::Tap && !a.command.empty();
    });
    const std::string tapCommand = tap == ways.end() ? "" : tap->command;
    std::erase_if(ways, [&](StoryAction& way) {
      if (way.kind != StoryAction::Kind::MuteSound) return false;
      way.command += "\n" + tapCommand;
      return tapCommand.empty();
    });
    return ways;
  }

  /// An option that offers fewer than two choices on the run's path leaves the player nothing to
  /// decide there (and with none, only a hidden target goes on): a fault of the story.
  void CountChoices(const StoryView& view, const PlotSys& plot) {
    const GameData::Scripts::Model::PlotItem* item = plot.CurrentPlot();
    if (!view.story || !item || item->PlotType != GameData::Scripts::Model::PlotType::Option) return;
    if (view.choices.size() >= 2) return;
    recorder_.Problem("the option " + item->PlotId + " offers " +
                      (view.choices.empty() ? std::string("no choice") : "only \"" + view.choices.front() + "\"") +
                      " on this path; offer at least two choices on every path, or write it as a line");
  }

  /// Runs the action's driver lines ("" does nothing: waiting on).
  void Do(const StoryAction& action) {
    if (!GameData::Scripts::RunAction(game_->driver, action)) {
      recorder_.Problem("the driver could not carry out \"" + action.command + "\"");
    }
  }

  const PlotData& data_;
  const PlayOptions& options_;
  const std::string& saves_;
  Recorder& recorder_;
  std::vector<std::set<std::string>> tested_;
  std::unique_ptr<Game> game_;
  float bootVolume_ = -1;
  /// Whether this run decided on a ring of ink (or none) for the barrage that fires now.
  bool inkDecided_ = false;
};

/// A folder of the play's own for the game's saves (every tap autosaves), removed with it: the
/// player's saves are never touched.
class SaveFolder {
 public:
  SaveFolder() {
    std::string pattern = (fs::temp_directory_path() / "nolt-play-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~SaveFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;
  /// The folder, or "" when none could be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string JoinPath(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& step : path) text += (text.empty() ? "" : " › ") + step;
  return text.empty() ? "(no decision yet)" : text;
}

/// Plays one run and books how it ended.
void PlayOne(Player& player, Recorder& recorder, uint32_t seed, const Chooser& choose, PlayReport& report) {
  recorder.BeginRun();
  std::string where;
  RunEnd end = player.Play(seed, choose, &where);
  ++report.runs;
  if (end == RunEnd::Merged) ++report.merged;
  if (end == RunEnd::Stuck) {
    report.stuck.push_back("run " + std::to_string(report.runs) + " (" + JoinPath(recorder.path) + "): waited " +
                           std::to_string(static_cast<int>(kStallSeconds)) + " s at " + where +
                           " with nothing the player can do");
  }
  if (end == RunEnd::TooLong) {
    report.stuck.push_back("run " + std::to_string(report.runs) + " (" + JoinPath(recorder.path) + ") lasted " +
                           std::to_string(static_cast<int>(kRunSeconds)) + " s without reaching the start menu, at " +
                           where);
  }
  if (end == RunEnd::Diverged) recorder.Problem("a replay of the run's decisions met other choices than before");
}

}  // namespace

bool PlayReport::Ok() const {
  for (const PlayFinding& f : findings) {
    if (f.error) return false;
  }
  for (const PlayChapter& c : chapters) {
    if (!c.unreached.empty()) return false;
  }
  return stuck.empty();
}

PlayReport PlayStory(const PlotData& data, const PlayOptions& options) {
  // The lines go into the report; echoed as well they would bury it.
  engine::Log::SetStderrEnabled(false);
  struct Echo {
    ~Echo() { engine::Log::SetStderrEnabled(true); }
  } echo;
  GameData::Scripts::RegisterGameComponents();
  PlayReport report;
  report.input = options.input;
  report.seed = options.seed;
  Recorder recorder;
  const SaveFolder saves;
  if (saves.Path().empty()) {
    recorder.Problem("no temporary folder for the game's saves could be made; nothing was played");
    report.findings = std::move(recorder.findings);
    return report;
  }
  Player player(data, options, saves.Path(), recorder);
  if (options.seed) {
    std::mt19937 generator(*options.seed);
    for (int run = 0; run < options.runs; ++run) {
      PlayOne(player, recorder, *options.seed + static_cast<uint32_t>(run),
              [&](const std::vector<StoryAction>& alternatives, const std::string&) -> std::optional<size_t> {
                return std::uniform_int_distribution<size_t>(0, alternatives.size() - 1)(generator);
              },
              report);
    }
  } else {
    // Depth first over the decisions: each run replays a prefix of decisions, then takes the
    // first way at every new decision point and leaves the others for later runs.
    std::vector<std::vector<size_t>> ways{{}};
    std::unordered_set<std::string> seen;
    while (!ways.empty()) {
      if (report.runs >= options.maxRuns) {
        report.truncated = true;
        break;
      }
      const std::vector<size_t> prefix = std::move(ways.back());
      ways.pop_back();
      std::vector<size_t> taken;
      PlayOne(player, recorder, 0,
              [&](const std::vector<StoryAction>& alternatives, const std::string& state) -> std::optional<size_t> {
                if (taken.size() < prefix.size()) {
                  taken.push_back(prefix[taken.size()]);
                  return taken.back();
                }
                if (!seen.insert(state).second) return std::nullopt;
                for (size_t way = alternatives.size(); way-- > 1;) {
                  std::vector<size_t> next = taken;
                  next.push_back(way);
                  ways.push_back(std::move(next));
                }
                taken.push_back(0);
                return 0;
              },
              report);
    }
  }
  for (size_t n = 0; n < data.ChapterList.size(); ++n) {
    const auto& chapter = data.ChapterList[n];
    PlayChapter result{"c" + std::to_string(n + 1), chapter.Title, {}, {}};
    const std::set<std::string>& shown = recorder.shown[result.id];
    for (const auto& item : chapter.PlotItemList) {
      (shown.contains(item.PlotId) ? result.reached : result.unreached).push_back(item.PlotId);
    }
    report.chapters.push_back(std::move(result));
  }
  std::stable_partition(recorder.findings.begin(), recorder.findings.end(),
                        [](const PlayFinding& f) { return f.error; });
  report.findings = std::move(recorder.findings);
  return report;
}

void PrintPlayReport(const PlayReport& report, bool json, std::ostream& out) {
  if (json) {
    Json doc = {{"input", report.input},
                {"mode", report.seed ? "random" : "every branch"},
                {"seed", report.seed ? Json(*report.seed) : Json(nullptr)},
                {"runs", report.runs},
                {"merged", report.merged},
                {"truncated", report.truncated},
                {"ok", report.Ok()}};
    Json chapters = Json::array();
    for (const PlayChapter& c : report.chapters) {
      chapters.push_back({{"id", c.id}, {"title", c.title}, {"reached", c.reached}, {"unreached", c.unreached}});
    }
    doc["chapters"] = std::move(chapters);
    Json findings = Json::array();
    for (const PlayFinding& f : report.findings) {
      findings.push_back({{"severity", f.error ? "error" : "warning"},
                          {"chapter", f.chapter},
                          {"plot", f.plotId},
                          {"message", f.message},
                          {"runs", f.runs},
                          {"path", f.path}});
    }
    doc["findings"] = std::move(findings);
    doc["stuck"] = report.stuck;
    out << doc.dump(2) << "\n";
    return;
  }
  out << "nolt-plot play: " << report.input << ", "
      << (report.seed ? "random play with seed " + std::to_string(*report.seed) : std::string("every branch")) << ": "
      << report.runs << (report.runs == 1 ? " run" : " runs");
  if (report.merged > 0) out << " (" << report.merged << " stopped where another run had been)";
  out << "\n";
  if (report.truncated) out << "  stopped after " << report.runs << " runs with ways still left to try\n";
  size_t unreached = 0, errors = 0;
  for (const PlayChapter& c : report.chapters) {
    out << c.id << (c.title.empty() ? "" : " " + c.title) << ": " << c.reached.size() << " of "
        << c.reached.size() + c.unreached.size() << " items reached\n";
    if (!c.unreached.empty()) {
      out << "  never reached:";
      for (const std::string& id : c.unreached) out << " " << id;
      out << "\n";
    }
    unreached += c.unreached.size();
  }
  size_t warnings = 0;
  for (const PlayFinding& f : report.findings) (f.error ? errors : warnings) += 1;
  for (bool error : {true, false}) {
    const size_t count = error ? errors : warnings;
    out << (error ? "errors: " : "warnings: ") << (count == 0 ? "none" : std::to_string(count) + " kinds") << "\n";
    for (const PlayFinding& f : report.findings) {
      if (f.error != error) continue;
      out << "  " << (f.chapter.empty() ? "(menu)" : f.chapter) << (f.plotId.empty() ? "" : " " + f.plotId) << " ("
          << f.runs << (f.runs == 1 ? " run" : " runs") << "; first " << JoinPath(f.path) << "): " << f.message
          << "\n";
    }
  }
  for (const std::string& s : report.stuck) out << "  stuck: " << s << "\n";
  if (report.Ok()) {
    out << "nolt-plot play: every item reached, no errors\n";
  } else {
    out << "nolt-plot play: " << unreached << (unreached == 1 ? " item" : " items") << " never reached, " << errors
        << (errors == 1 ? " error" : " errors") << ", " << report.stuck.size() << " stuck\n";
  }
}

int RunPlay(const PlayOptions& options, std::ostream& out) {
  std::optional<PlotData> data = ReadStoryOrSay(options.input, out);
  if (!data) return 1;
  PlayReport report = PlayStory(*data, options);
  PrintPlayReport(report, options.json, out);
  return report.Ok() ? 0 : 1;
}

}  // namespace NoltTools
