#include "tools/nolt-plot/story_play.h"

#include <algorithm>
#include <filesystem>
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

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "framework/resource/serialize_opt.h"
#include "game/config/path_define.h"
#include "game/model/stage.h"
#include "game/model/shown_text.h"
#include "game/model/story_edition.h"
#include "game/model/story.h"
#include "game/model/story_player.h"
#include "game/model/text_util.h"
#include "tools/nolt-plot/story_file.h"

namespace NoltTools {
namespace {

using GameData::Scripts::Model::Beats;
using GameData::Scripts::Model::Characters;
using GameData::Scripts::Model::Offer;
using GameData::Scripts::Model::PlotData;
using GameData::Scripts::Model::PlotItem;
using GameData::Scripts::Model::PlotType;
using GameData::Scripts::Model::Story;
using GameData::Scripts::Model::StoryState;
using GameData::Scripts::Model::Waiting;
namespace beat = GameData::Scripts::Model::beat;
using Json = nlohmann::ordered_json;

/// Story seconds a run may wait with nothing to do before it counts as stuck.
constexpr double kStallSeconds = 120;
/// Story seconds one run may last at most.
constexpr double kRunSeconds = 3 * 3600;
/// The moment between a move of the player's and the next: the screen settles over a few frames.
constexpr float kSettleSeconds = 0.05f;
/// Seconds a card holds past its typing (the hold and the mask's fade), and a book's title fades in
/// past its page's, as the intro shows them.
constexpr double kCardHandOver = 1.8, kBookTitleFade = 2;
/// Where the game's character table is in the project.
constexpr const char* kCharacters = "Assets/GameData/Data/Xml/Characters.xml";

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
std::string Label(const Offer& offer) {
  switch (offer.kind) {
    case Offer::Kind::Choose: {
      constexpr size_t kUnits = 8;
      if (NoltFramework::Util::TextUtil::Utf16Length(offer.label) <= kUnits) return offer.label;
      return NoltFramework::Util::TextUtil::Utf16Substring(offer.label, 0, kUnits) + "…";
    }
    case Offer::Kind::Press: return "press " + offer.label;
    case Offer::Kind::Drag: return "drag " + offer.label;
    case Offer::Kind::Tap: return "tap on";
    case Offer::Kind::Ink: return "ink around " + offer.label;
    case Offer::Kind::NoInk: return "no ink";
    case Offer::Kind::MuteSound: return "sound off";
  }
  return "";
}

/// For each chapter (from 1), the switches and properties that some gate of that chapter or a
/// later one tests: the only ones that can still make two runs go on differently there; and the
/// ending switch, so that runs bound for different endings are told apart.
std::vector<std::set<std::string>> TestedFromChapter(const PlotData& data) {
  std::vector<std::set<std::string>> tested(data.ChapterList.size() + 1, {Story::kEndingSwitch});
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

/// The story's state where a decision is made: position, the sound setting, the tested switches
/// and properties, the actors on the stage (not the ink line, which every barrage puts down).
std::string StateKey(const Story& story, const std::vector<std::set<std::string>>& testedFrom) {
  std::ostringstream key;
  const StoryState& state = story.State();
  key << state.chapterId << "/" << state.plotId << (story.EffectsMuted() ? "|muted" : "");
  const size_t chapter =
      static_cast<size_t>(std::max(Story::ChapterNumOf(state.chapterId).value_or(1), 1)) - 1;
  const std::set<std::string>& tested = testedFrom[std::min(chapter, testedFrom.size() - 1)];
  for (const auto& [id, value] : state.switches) {
    if (tested.contains(id)) key << "|s:" << id << "=" << value;
  }
  for (const auto& [id, value] : state.properties) {
    if (tested.contains(id)) key << "|p:" << id << "=" << value;
  }
  for (const auto& actor : state.stage) {
    if (actor.name != GameData::Scripts::Model::Stage::kLineRender) key << "|o:" << actor.name;
  }
  return key.str();
}

/// What the runs saw: the items shown and the lines logged, attributed to the story's position.
class Recorder {
 public:
  std::map<std::string, std::set<std::string>> shown;  ///< chapter id → plot ids shown
  std::map<std::string, int> endings;                   ///< see PlayReport::endings
  std::vector<PlayFinding> findings;
  std::vector<std::string> path;                        ///< the current run's decisions

  void BeginRun() {
    path.clear();
    loggedThisRun_.clear();
    state_ = nullptr;
  }

  /// The state whose position the log lines of this thread are attributed to.
  void Follow(const StoryState* state) { state_ = state; }

  void Shown(const std::string& chapter, const std::string& plotId) { shown[chapter].insert(plotId); }

  void Line(const engine::LogLine& line) {
    if (line.severity == engine::LogSeverity::Info || std::this_thread::get_id() != mainThread_) return;
    Record(line.severity == engine::LogSeverity::Error, Message(line.text));
  }

  /// A finding of the play itself.
  void Problem(const std::string& message) { Record(true, message); }

  /// The run reached "end" with this ending named ("" for none).
  void Ended(const std::string& ending) {
    ++endings[ending];
    if (ending.empty()) {
      Record(false, std::string("the story reached \"end\" without naming its ending (the switch ") +
                        Story::kEndingSwitch + "): it stops short of an ending there");
    }
  }

 private:
  void Record(bool error, const std::string& message) {
    const std::string chapter = state_ && state_->started ? state_->chapterId : "";
    const std::string plotId = state_ ? state_->plotId : "";
    std::string key = (error ? "E|" : "W|") + chapter + "|" + plotId + "|" + message;
    auto [at, added] = index_.try_emplace(key, findings.size());
    if (added) findings.push_back({error, chapter, plotId, message, 0, path});
    if (loggedThisRun_.insert(key).second) ++findings[at->second].runs;
  }

  std::thread::id mainThread_ = std::this_thread::get_id();
  std::unordered_map<std::string, size_t> index_;
  std::unordered_set<std::string> loggedThisRun_;
  const StoryState* state_ = nullptr;
};

enum class RunEnd { StartMenu, Merged, Stuck, Diverged, TooLong };

/// Picks one of the alternatives at a decision point (state: StateKey()); nothing stops the run.
using Chooser = std::function<std::optional<size_t>(const std::vector<Offer>& alternatives, const std::string& state)>;

/// One run of the story: from a new game to the start menu.
class Run {
 public:
  Run(const PlotData& data, const Characters* table, Recorder& recorder,
      const std::vector<std::set<std::string>>& tested, const PlayVisitor& visit)
      : story_(state_), table_(table), recorder_(recorder), tested_(tested), visit_(visit) {
    story_.SetPlotData(std::shared_ptr<const PlotData>(std::shared_ptr<const PlotData>(), &data));
    recorder_.Follow(&state_);
  }
  ~Run() { recorder_.Follow(nullptr); }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  RunEnd Play(const Chooser& choose, std::string* where) {
    Absorb(story_.NewGame(table_, 1));
    double lastMove = time_;
    while (time_ < kRunSeconds) {
      if (menu_) return RunEnd::StartMenu;
      std::vector<Offer> alternatives = Alternatives();
      if (alternatives.empty()) {
        // Nothing to do but wait: a blocked box, a set piece running out.
        Pass(1);
        if (time_ - lastMove > kStallSeconds) {
          *where = state_.plotId;
          return RunEnd::Stuck;
        }
        continue;
      }
      lastMove = time_;
      if (visit_) visit_(story_);
      CountChoices();
      size_t pick = 0;
      if (alternatives.size() > 1) {
        std::optional<size_t> chosen = choose(alternatives, StateKey(story_, tested_));
        if (!chosen) return RunEnd::Merged;
        if (*chosen >= alternatives.size()) return RunEnd::Diverged;
        pick = *chosen;
        recorder_.path.push_back(Label(alternatives[pick]));
      }
      const Offer& offer = alternatives[pick];
      if (offer.kind == Offer::Kind::Ink || offer.kind == Offer::Kind::NoInk) inkDecided_ = true;
      Absorb(GameData::Scripts::Model::Take(story_, offer));
      Pass(kSettleSeconds);
    }
    *where = state_.plotId;
    return RunEnd::TooLong;
  }

 private:
  /// The model's offers, with the ink decided once a barrage.
  std::vector<Offer> Alternatives() {
    std::vector<Offer> offers = GameData::Scripts::Model::Offers(story_);
    if (!state_.barrage) inkDecided_ = false;
    if (inkDecided_) {
      std::erase_if(offers, [](const Offer& o) { return o.kind == Offer::Kind::Ink || o.kind == Offer::Kind::NoInk; });
    }
    return offers;
  }

  /// Takes a step's beats as the screen would: the shown items are counted, and the model's time
  /// passes for as long as a fade, a date card or a book holds the screen.
  void Absorb(const Beats& beats) {
    for (const auto& b : beats) {
      if (const auto* shown = std::get_if<beat::Shown>(&b)) recorder_.Shown(shown->chapterId, shown->plotId);
      if (const auto* menu = std::get_if<beat::Menu>(&b)) {
        menu_ = true;
        const std::string* ending = state_.switches.Find(Story::kEndingSwitch);
        if (menu->ended) recorder_.Ended(ending ? *ending : "");
      }
      if (const auto* fade = std::get_if<beat::FadeOut>(&b)) held_ += fade->seconds;
      if (const auto* card = std::get_if<beat::Card>(&b)) {
        held_ += GameData::Scripts::Model::TypingLength(GameData::Scripts::Model::PlainText(card->text)) * GameData::Scripts::Model::kCardCharSeconds + kCardHandOver;
      }
      if (const auto* book = std::get_if<beat::Book>(&b)) {
        held_ += GameData::Scripts::Model::TypingLength(GameData::Scripts::Model::PlainText(book->item->Book->Content())) * GameData::Scripts::Model::kBookCharSeconds +
                 kBookTitleFade;
      }
    }
    if (held_ > 0) {
      const double seconds = held_;
      held_ = 0;
      Pass(seconds);
    }
  }

  void Pass(double seconds) {
    time_ += seconds;
    Absorb(story_.Update(static_cast<float>(seconds)));
  }

  /// An option that offers fewer than two choices on the run's path leaves the player nothing to
  /// decide there (and with none, only a hidden target goes on): a fault of the story.
  void CountChoices() {
    const PlotItem* item = story_.Current();
    if (!item || item->PlotType != PlotType::Option) return;
    const auto offered = story_.OfferedChoices();
    if (offered.size() >= 2) return;
    recorder_.Problem("the option " + item->PlotId + " offers " +
                      (offered.empty() ? std::string("no choice") : "only \"" + offered.front().text + "\"") +
                      " on this path; offer at least two choices on every path, or write it as a line");
  }

  StoryState state_;
  Story story_;
  const Characters* table_;
  Recorder& recorder_;
  const std::vector<std::set<std::string>>& tested_;
  const PlayVisitor& visit_;
  double time_ = 0;
  double held_ = 0;
  bool menu_ = false;
  /// Whether this run decided on a ring of ink (or none) for the barrage that fires now.
  bool inkDecided_ = false;
};

std::string JoinPath(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& step : path) text += (text.empty() ? "" : " › ") + step;
  return text.empty() ? "(no decision yet)" : text;
}

/// Plays one run and books how it ended.
void PlayOne(const PlotData& data, const Characters* table, Recorder& recorder,
             const std::vector<std::set<std::string>>& tested, const PlayVisitor& visit, const Chooser& choose,
             PlayReport& report) {
  recorder.BeginRun();
  std::string where;
  RunEnd end = Run(data, table, recorder, tested, visit).Play(choose, &where);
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

size_t PlayReport::SourceText() const {
  size_t count = 0;
  for (const PlayChapter& c : chapters) count += c.sourceText;
  return count;
}

bool PlayReport::Ok() const {
  if (translated && SourceText() > 0) return false;
  for (const PlayFinding& f : findings) {
    if (f.error) return false;
  }
  for (const PlayChapter& c : chapters) {
    if (!c.unreached.empty()) return false;
  }
  return stuck.empty();
}

PlayReport PlayStory(const PlotData& data, const Characters* table, const PlayOptions& options,
                     const PlayVisitor& visit) {
  // The lines go into the report; echoed as well they would bury it.
  engine::Log::SetStderrEnabled(false);
  Recorder recorder;
  const int listener = engine::Log::AddListener([&recorder](const engine::LogLine& line) { recorder.Line(line); });
  struct Restore {
    int listener;
    ~Restore() {
      engine::Log::RemoveListener(listener);
      engine::Log::SetStderrEnabled(true);
    }
  } restore{listener};
  PlayReport report;
  report.input = options.input;
  report.seed = options.seed;
  const std::vector<std::set<std::string>> tested = TestedFromChapter(data);
  if (options.seed) {
    std::mt19937 generator(*options.seed);
    for (int run = 0; run < options.runs; ++run) {
      PlayOne(data, table, recorder, tested, visit,
              [&](const std::vector<Offer>& alternatives, const std::string&) -> std::optional<size_t> {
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
      PlayOne(data, table, recorder, tested, visit,
              [&](const std::vector<Offer>& alternatives, const std::string& state) -> std::optional<size_t> {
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
    PlayChapter result{"c" + std::to_string(n + 1), chapter.Title, {}, {}, 0, 0};
    const std::set<std::string>& shown = recorder.shown[result.id];
    for (const auto& item : chapter.PlotItemList) {
      (shown.contains(item.PlotId) ? result.reached : result.unreached).push_back(item.PlotId);
    }
    report.chapters.push_back(std::move(result));
  }
  report.endings = recorder.endings;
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
    if (!report.language.empty()) {
      doc["language"] = report.language;
      doc["languageSummary"] = report.languageSummary;
    }
    Json chapters = Json::array();
    for (const PlayChapter& c : report.chapters) {
      chapters.push_back({{"id", c.id}, {"title", c.title}, {"reached", c.reached}, {"unreached", c.unreached}});
      if (!report.language.empty()) {
        chapters.back()["strings"] = c.strings;
        chapters.back()["sourceText"] = c.sourceText;
      }
    }
    doc["chapters"] = std::move(chapters);
    doc["endings"] = report.endings;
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
  if (!report.language.empty()) out << "language " << report.languageSummary << "\n";
  size_t unreached = 0, errors = 0;
  for (const PlayChapter& c : report.chapters) {
    out << c.id << (c.title.empty() ? "" : " " + c.title) << ": " << c.reached.size() << " of "
        << c.reached.size() + c.unreached.size() << " items reached";
    if (c.sourceText > 0) {
      out << "; " << c.sourceText << " of its " << c.strings << " strings show the source text";
    }
    out << "\n";
    if (!c.unreached.empty()) {
      out << "  never reached:";
      for (const std::string& id : c.unreached) out << " " << id;
      out << "\n";
    }
    unreached += c.unreached.size();
  }
  out << "endings:";
  if (report.endings.empty()) out << " none reached";
  for (const auto& [name, runs] : report.endings) {
    out << (name == report.endings.begin()->first ? " " : ", ") << (name.empty() ? "(unnamed)" : name) << " (" << runs
        << (runs == 1 ? " run)" : " runs)");
  }
  out << "\n";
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
        << (errors == 1 ? " error" : " errors") << ", " << report.stuck.size() << " stuck";
    if (report.translated) {
      const size_t source = report.SourceText();
      out << ", " << source << (source == 1 ? " string" : " strings") << " in the source text";
    }
    out << "\n";
  }
}

int RunPlay(const PlayOptions& options, std::ostream& out) {
  // The story logs through the game's log, whose lines carry the engine clock's time.
  engine::Runtime runtime;
  NoltFramework::Util::NoltLog::InitEngine();
  std::optional<PlotData> data = ReadStoryOrSay(options.input, out);
  if (!data) return 1;
  std::optional<GameData::Scripts::Model::StoryEdition> edition;
  if (options.language != GameData::Scripts::Model::kSourceLanguage) {
    if (!GameData::Scripts::Model::IsLanguageTag(options.language)) {
      out << "nolt-plot: error: --language wants a language tag such as en, not \"" << options.language << "\"\n";
      return 1;
    }
    const std::string path = engine::ProjectFilePath(
        options.project, GameData::Scripts::Config::PathDefine::StringsXmlPath(options.language));
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      if (options.translated) {
        out << "nolt-plot: error: no string table for " << options.language << " at " << path
            << ", and --translated wants every string translated\n";
        return 1;
      }
      out << "nolt-plot: warning: no string table for " << options.language << " at " << path
          << "; the story plays in its source text\n";
    } else {
      std::string why;
      std::optional<GameData::Scripts::Model::StringTable> table =
          GameData::Scripts::Model::ReadStringTableFile(path, &why);
      if (!table) {
        out << "nolt-plot: error: " << path << ": " << why << "\n";
        return 1;
      }
      edition = GameData::Scripts::Model::MakeEdition(*data, *table);
      edition->language = options.language;
    }
  }
  const std::string cast = engine::ProjectFilePath(options.project, kCharacters);
  std::unique_ptr<Characters> table =
      NoltFramework::ResFram::ConifigFrame::SerializeOpt::XmlDeserialize<Characters>(cast);
  if (!table) out << "nolt-plot: warning: no character table at " << cast << "; a new game starts without properties\n";
  PlayReport report = PlayStory(edition ? *edition->data : *data, table.get(), options);
  if (edition) {
    report.translated = options.translated;
    report.language = edition->language;
    report.languageSummary = edition->Summary();
    std::unordered_map<std::string, size_t> chapterOf;
    for (const GameData::Scripts::Model::StoryString& s : GameData::Scripts::Model::StoryStrings(*data)) {
      chapterOf.emplace(s.key, s.chapter);
      if (s.chapter < report.chapters.size()) ++report.chapters[s.chapter].strings;
    }
    for (const auto* keys : {&edition->untranslated, &edition->stale, &edition->markupDiffers}) {
      for (const std::string& key : *keys) ++report.chapters[chapterOf[key]].sourceText;
    }
  }
  PrintPlayReport(report, options.json, out);
  return report.Ok() ? 0 : 1;
}

}  // namespace NoltTools
