/*
 * Plays the story on a text stream, taking the player's lines from a file descriptor. RunTerminal
 * loads the bundle index, the language and the two tables, then hands them to a Session whose Run
 * loop asks the model for its offers, prints a hint, reads a line and lets story time pass. Each
 * step of the story comes back as beats, which Show prints; Show and Pass call each other, because
 * a page or fade that holds the screen uses up story time that can bring further beats. On a
 * terminal, time comes from the steady clock; in a pipe it is simulated, so nothing sleeps. The
 * session's flags and last shown texts (menu, ink, scene, hint, needs) decide what is offered and
 * what is printed again.
 */
#include "app/terminal_play.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/utf8.h"
#include "engine/platform/platform.h"
#include "engine/record/json_codec.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/text.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/configer_manager.h"
#include "framework/resource/res_frame_config.h"
#include "framework/util/date_util.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/config/window_const.h"
#include "game/model/interface_text.h"
#include "game/model/rollback.h"
#include "game/model/shown_text.h"
#include "game/model/stage.h"
#include "game/model/story.h"
#include "game/model/story_player.h"
#include "game/model/story_save.h"
#include "game/model/text_util.h"
#include "game/service/content_faults.h"
#include "game/service/preferences.h"
#include "game/service/save_store.h"
#include "game/service/story_language.h"

namespace GameData::Scripts {
namespace {

using Clock = std::chrono::steady_clock;
using Model::Offer;
using Model::UiText;
using NoltFramework::Util::TextUtil;
namespace beat = Model::beat;

/// Story seconds the input of a pipe may go unasked before the play gives up.
constexpr double kStallSeconds = 600;
/// The moment between a move of the player's and the next, in a pipe's story time.
constexpr float kSettleSeconds = 0.05f;
/// Seconds a character of a book page and of a date card takes to type, as the window types them.
/// Volumes a slot saved from the terminal keeps (the game's start-up ones; 0 once muted).
constexpr float kMusicVolume = 0.1f, kSoundVolume = 0.2f;

/// The player's lines from a file descriptor, read as they come.
class LineReader {
 public:
  // The descriptor is borrowed: the reader does not close it.
  explicit LineReader(int fd) : fd_(fd) {}

  /// Reads what arrives within timeoutMs (-1: until a line or the end comes).
  void Poll(int timeoutMs) {
    // Fixing the deadline once keeps the total wait at timeoutMs even when input trickles in or
    // signals interrupt: with 16 ms asked and 10 gone, the next round waits 6. A negative timeout
    // does not use the deadline.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (!ended_) {
      int wait = timeoutMs < 0 ? -1
                               : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      deadline - Clock::now())
                                                      .count());
      // Once the deadline has passed, the remainder is negative, which poll would take as wait
      // forever; 0 makes it a last look at what is already there.
      if (timeoutMs >= 0 && wait < 0) wait = 0;
      pollfd p{fd_, POLLIN, 0};
      int ready = poll(&p, 1, wait);
      // A signal that breaks the wait is no end of input, so the wait is worked out anew and tried
      // again.
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
      char buffer[4096];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // End of input and a read error are treated alike. Text left without a newline still
        // counts as a line, so a script's last command works with no line break after it.
        ended_ = true;
        if (!partial_.empty()) lines_.push_back(std::move(partial_));
        return;
      }
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == '\n') {
          lines_.push_back(std::move(partial_));
          // A moved-from string has an unspecified value, so it is cleared before the next line is
          // gathered in it.
          partial_.clear();
        } else if (buffer[i] != '\r') {
          partial_ += buffer[i];
        }
      }
      // A blocking call returns at the first full line. A timed call goes on reading until its
      // time is used up, so several lines may be queued by one call.
      if (!lines_.empty() && (timeoutMs < 0 || wait == 0)) return;
    }
  }
  std::optional<std::string> Pop() {
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }
  bool HasLine() const { return !lines_.empty(); }
  // True only after the queued lines are taken too, so commands that arrived together with the end
  // of input are still carried out.
  bool Ended() const { return ended_ && lines_.empty(); }

 private:
  int fd_;
  std::deque<std::string> lines_;
  std::string partial_;
  bool ended_ = false;
};

// Clamps a colour part to 0..1 and rounds it to the nearest byte: 0.5 gives 127.5 + 0.5, so 128,
// and 1 gives 255.5, cut to 255.
int Channel(float value) { return static_cast<int>(value < 0 ? 0 : value > 1 ? 255 : value * 255 + 0.5f); }

/// A story text with its colour tags as terminal colours (or dropped).
std::string Coloured(std::string_view text, bool colour) {
  // Text outside tags is copied byte by byte, which leaves multi-byte characters whole. Tags are
  // removed in both modes; only the escapes depend on colour.
  std::string line;
  bool tinted = false;
  while (!text.empty()) {
    const engine::ColourTag tag = engine::MatchColourTag(text);
    if (tag.length == 0) {
      line += text.front();
      text.remove_prefix(1);
      continue;
    }
    text.remove_prefix(tag.length);
    if (!colour) continue;
    if (tag.kind == engine::ColourTag::Kind::Open) {
      char escape[32];
      std::snprintf(escape, sizeof escape, "\x1b[38;2;%d;%d;%dm", Channel(tag.color.r), Channel(tag.color.g),
                    Channel(tag.color.b));
      line += escape;
      tinted = true;
    } else if (tinted) {
      // A close tag goes back to the terminal's default look, and one with no open colour writes
      // nothing.
      line += "\x1b[0m";
      tinted = false;
    }
  }
  // A colour left open by the text is ended here, so it cannot run on into the following output.
  if (tinted) line += "\x1b[0m";
  return line;
}

// What became of a player's line. Done means the story moved; NotDone means it did not, even if
// the command worked (a save, the history), and makes Run print the hint again; Quit ends the run
// with 0.
enum class Outcome { Done, Quit, NotDone };

/// One game in the terminal: the story, its saves, what the screen showed last.
class Session {
 public:
  // out and options are kept as references, so both must outlive the session. The cast is shared
  // because NewGame is given only a raw pointer to it.
  Session(std::ostream& out, const TerminalOptions& options, std::shared_ptr<const Model::PlotData> data,
          std::shared_ptr<const Model::Characters> cast, const std::string& saveFolder)
      : out_(out), options_(options), cast_(std::move(cast)), store_(saveFolder) {
    story_.SetPlotData(std::move(data));
  }

  /// Runs until the player quits or the input ends.
  int Run(LineReader& reader) {
    ShowMenu();
    auto last = Clock::now();
    // Story time when the story last waited for the player; the stall check measures from here.
    double lastMove = time_;
    while (true) {
      TellNotices();
      const std::vector<Offer> offers = Offers();
      // The menu has no offers of its own but still waits for a line. While this is false, lines
      // already read stay queued until the story can take them.
      const bool waits = menu_ || !offers.empty();
      if (waits) {
        Prompt(offers);
        lastMove = time_;
      }
      if (options_.realTime) {
        reader.Poll(16);
        // The clock is read before Pass, so time spent typing out pages, here or while handling a
        // line, falls into the next round's difference and reaches the story then.
        const auto now = Clock::now();
        Pass(std::chrono::duration<double>(now - last).count());
        last = now;
      } else if (waits && !reader.HasLine()) {
        // In a pipe, blocking is right only when the story needs an answer and none is queued;
        // story time stands still meanwhile.
        reader.Poll(-1);
      }
      if (waits && reader.HasLine()) {
        const Outcome outcome = Handle(TextUtil::Trim(*reader.Pop()), offers);
        if (outcome == Outcome::Quit) return 0;
        // Forgetting the last hint makes Prompt print it again below the answer just given.
        if (outcome == Outcome::NotDone) prompt_.clear();
        // The story's time runs on while the player types, to the next line or not.
        if (!options_.realTime) Pass(kSettleSeconds);
        continue;
      }
      // The end of input stops the play only where a line is needed, so a running fade or set
      // piece still plays up to the next such point.
      if (reader.Ended() && waits) {
        Say(UiText("terminal.input_ended"));
        return 0;
      }
      if (!options_.realTime && !waits) {
        // Nothing to do but wait: a blocked box, a set piece running out.
        Pass(1);
        // Each idle round adds at least one second. If the last move held nothing and left just
        // the 0.05 s of settling, the 600th round reaches 600.05, which is over 600, and the run
        // returns 1.
        if (time_ - lastMove > kStallSeconds) {
          Say(UiText("terminal.stalled"));
          return 1;
        }
      }
    }
  }

 private:
  /// What the player can do now: the model's offers, the barrage's ink once it is drawn left out.
  std::vector<Offer> Offers() const {
    if (menu_) return {};
    std::vector<Offer> offers = Model::Offers(story_);
    // Muting is left out because the "m" command does it directly. Once ink is drawn, both ink
    // answers disappear until a stage change finds no barrage, or a new game starts.
    std::erase_if(offers, [this](const Offer& o) {
      return o.kind == Offer::Kind::MuteSound ||
             (inked_ && (o.kind == Offer::Kind::Ink || o.kind == Offer::Kind::NoInk));
    });
    return offers;
  }

  void Say(const std::string& line) {
    out_ << line << "\n";
    out_.flush();
  }

  void ShowMenu() {
    menu_ = true;
    // Forgetting the last place line lets a story begun from the menu show its place again, even
    // if it is the same one.
    scene_.clear();
    out_ << "\n══════ " << Config::WindowConst::TITLE << " ══════\n  1) " << UiText("menu.start") << "\n  "
         << UiText("terminal.menu_load") << "\n";
    out_.flush();
  }

  /// The line that tells the player what the story waits for, when it differs from the last one.
  void Prompt(const std::vector<Offer>& offers) {
    std::string hint;
    bool tap = false, press = false, drag = false, ink = false;
    size_t choices = 0;
    for (const Offer& o : offers) {
      tap = tap || o.kind == Offer::Kind::Tap;
      press = press || o.kind == Offer::Kind::Press;
      drag = drag || o.kind == Offer::Kind::Drag;
      ink = ink || o.kind == Offer::Kind::Ink;
      choices += o.kind == Offer::Kind::Choose;
    }
    if (menu_) hint = UiText("terminal.hint_new");
    // Later assignments win: a tap hint replaces the choice hint, while press, drag and ink are
    // added to what stands.
    if (choices > 0) hint = UiText("terminal.hint_choose", {std::to_string(choices)});
    if (tap) hint = UiText("terminal.hint_tap");
    if (press) hint += " · " + UiText("terminal.hint_press");
    if (drag) hint += " · " + UiText("terminal.hint_drag");
    if (ink) hint += std::string(hint.empty() ? "" : " · ") + UiText("terminal.hint_ink");
    hint = "▶ " + hint + (menu_ ? "" : " · " + UiText("terminal.hint_slots")) + " · " + UiText("terminal.hint_quit");
    // Called before the early return below, because the targets can change while the hint keeps
    // the same words.
    ShowPointerNeeds(offers);
    if (hint == prompt_) return;
    prompt_ = hint;
    Say(hint);
  }

  void ShowPointerNeeds(const std::vector<Offer>& offers) {
    std::vector<std::string> needs;
    std::string inkTargets;
    for (const Offer& o : offers) {
      if (o.kind == Offer::Kind::Press) {
        // A tap target is a spot of the scene; a tappable character goes by its name.
        needs.push_back(o.label == Model::Stage::kPointTarget ? UiText("terminal.need_spot")
                                                              : UiText("terminal.need_press", {o.label}));
      }
      if (o.kind == Offer::Kind::Drag) needs.push_back(UiText("terminal.need_drag", {o.label}));
      if (o.kind == Offer::Kind::Ink) inkTargets += " " + o.label;
    }
    if (!inkTargets.empty()) {
      // Each label was added with a space before it, so substr(1) drops the first: " A B" becomes
      // "A B".
      needs.push_back(UiText("terminal.need_ink", {inkTargets.substr(1)}));
    }
    for (const std::string& need : needs) {
      // Only needs missing from the previous round are told. As the list is replaced each time, a
      // need that goes away and comes back is told again.
      if (std::find(needs_.begin(), needs_.end(), need) == needs_.end()) Say(need);
    }
    needs_ = needs;
  }

  /// Shows a step's beats as the window would, and lets the story's time pass for as long as the
  /// screen holds (a fade, a page or a card being typed).
  void Show(const Model::Beats& beats) {
    double held = 0;
    for (const Model::Beat& b : beats) {
      if (const auto* book = std::get_if<beat::Book>(&b)) {
        const std::string text = TextUtil::Trim(book->item->Book->Content());
        out_ << "\n" << UiText("terminal.book") << "\n";
        Type(text, Model::kBookCharSeconds);
        out_ << "\n　　" << Model::BookTitle(*book->item->Book, Service::StoryLanguage::Instance()->Typography()) << "\n";
        // The length is taken from the plain text, so colour tags cost no typing time.
        held += Model::TypingLength(Model::PlainText(text)) * Model::kBookCharSeconds;
      } else if (const auto* card = std::get_if<beat::Card>(&b)) {
        using Kind = beat::Card::Kind;
        out_ << "\n" << UiText(card->kind == Kind::Chapter ? "terminal.card_chapter" : card->kind == Kind::Ending ? "terminal.card_ending" : "terminal.card_date") << "\n";
        Type(card->text, Model::kCardCharSeconds);
        out_ << "\n";
        held += Model::TypingLength(Model::PlainText(card->text)) * Model::kCardCharSeconds;
      } else if (std::holds_alternative<beat::SceneChange>(b)) {
        // The top bar shows once the story window does (after a date card).
        scenePending_ = true;
      } else if (const auto* line = std::get_if<beat::Line>(&b)) {
        ShowScene();
        out_ << Coloured(Model::LineText(*line->item->Dialog, Service::StoryLanguage::Instance()->Typography()), options_.colour) << "\n";
      } else if (const auto* narration = std::get_if<beat::Narration>(&b)) {
        ShowScene();
        out_ << "　" << Coloured(Model::NarrationText(*narration->item->Narrator), options_.colour) << "\n";
      } else if (const auto* choices = std::get_if<beat::Choices>(&b)) {
        ShowScene();
        size_t k = 0;
        for (const Model::OfferedChoice& choice : choices->offered) out_ << "  " << ++k << ") " << choice.text << "\n";
      } else if (const auto* fade = std::get_if<beat::FadeOut>(&b)) {
        held += fade->seconds;
      } else if (const auto* menu = std::get_if<beat::Menu>(&b)) {
        // The tip is for a story that ended without its ending switch set, and it comes before the
        // menu that follows.
        if (menu->ended && !story_.State().switches.Find(Model::Story::kEndingSwitch)) out_ << UiText("terminal.tip", {UiText("tip.unfinished")}) << "\n";
        ShowMenu();
      } else if (const auto* fault = std::get_if<beat::Fault>(&b)) {
        out_ << UiText("terminal.tip", {fault->tip}) << "\n";
      } else if (const auto* back = std::get_if<beat::EffectsBack>(&b)) {
        out_ << UiText("terminal.tip", {back->tip}) << "\n";
      } else if (std::holds_alternative<beat::StageChange>(b)) {
        // With no barrage left, the ink is spent, so the next barrage offers it anew.
        if (!story_.State().barrage) inked_ = false;
      }
    }
    out_.flush();
    rollback_.Note(story_);
    // In a pipe, the time the screen would have been held passes in one go, after all beats are
    // printed. On a terminal the clock in Run supplies it instead. If a beat opened the menu, Pass
    // does nothing.
    if (!options_.realTime && held > 0) Pass(held);
  }

  /// The place and date at the top of the story window, when they changed.
  void ShowScene() {
    if (!scenePending_) return;
    scenePending_ = false;
    const Model::SceneState& scene = story_.State().scene;
    // The place and date together are the key for what was last shown. A scene with no place uses
    // up the pending mark without printing or changing the key.
    if (scene.place.empty() || scene.place + scene.date == scene_) return;
    scene_ = scene.place + scene.date;
    out_ << "\n" << (scene.date.empty() ? UiText("terminal.place", {scene.place}) : UiText("terminal.place_date", {scene.place, scene.date}))
         << "\n";
  }

  /// Prints text, a character at a time on a terminal.
  void Type(const std::string& text, double charSeconds) {
    if (!options_.realTime) {
      out_ << Coloured(text, options_.colour);
      return;
    }
    // On a terminal, pages are typed without their colours, as PlainText drops the tags; the pipe
    // branch above keeps them if colour is on.
    const std::string plain = Model::PlainText(text);
    for (size_t at = 0; at < plain.size();) {
      // Steps by whole code points, so a flush does not send half a multi-byte character.
      // TypingShare scales the pause for each one.
      const engine::utf8::Decoded d = engine::utf8::DecodeAt(plain, at);
      out_ << plain.substr(at, d.bytes);
      out_.flush();
      at += d.bytes;
      std::this_thread::sleep_for(std::chrono::duration<double>(Model::TypingShare(d.codePoint) * charSeconds));
    }
  }

  void Pass(double seconds) {
    // Story time stands still on the menu, which also ends the Show and Pass recursion when a beat
    // leads there.
    if (seconds <= 0 || menu_) return;
    time_ += seconds;
    Show(story_.Update(static_cast<float>(seconds)));
  }

  void Take(const Offer& offer) {
    // Read before the offer is taken, since taking it moves the story and changes what it waits
    // for.
    const bool dialogue = offer.kind == Offer::Kind::Tap && story_.WaitingFor() == Model::Waiting::Dialogue;
    // The autosave of a tap on the dialogue box holds the line tapped past, as the game's does.
    if (dialogue || offer.kind == Offer::Kind::MuteSound) Autosave();
    Show(Model::Take(story_, offer));
  }

  const Offer* Find(const std::vector<Offer>& offers, Offer::Kind kind, size_t nth = 0) {
    for (const Offer& o : offers) {
      // The count goes down only on offers of the right kind: with nth 1 the first match lowers it
      // to 0 and the second is returned. The pointer is into the caller's vector and is good only
      // as long as that is unchanged.
      if (o.kind == kind && nth-- == 0) return &o;
    }
    return nullptr;
  }

  /// Carries out one line of the player's.
  Outcome Handle(const std::string& line, const std::vector<Offer>& offers) {
    // The order of the tests matters: quit, help and the slot commands come first, so they work on
    // the menu too, while "b" and "r" fall through there to the menu's own answer.
    if (line == "q" || line == "quit" || line == "exit") return Outcome::Quit;
    if (line == "h" || line == "?" || line == "help") {
      Say(UiText("terminal.help"));
      return Outcome::NotDone;
    }
    if (line == "l" || line.starts_with("s ") || line.starts_with("l ")) return Slots(line);
    if (line == "b" && !menu_) {
      if (!rollback_.Back(story_)) {
        Say(UiText("terminal.no_back"));
        return Outcome::NotDone;
      }
      Say(UiText("terminal.back"));
      Show(story_.Present());
      return Outcome::Done;
    }
    if (line == "r" && !menu_) {
      History();
      return Outcome::NotDone;
    }
    if (menu_) {
      if (line != "1") {
        Say(UiText("terminal.menu_hint"));
        return Outcome::NotDone;
      }
      Say(UiText("terminal.new_game"));
      // Must be cleared before Show, since Pass lets no time go by while the menu is up.
      menu_ = false;
      inked_ = false;
      Show(story_.NewGame(cast_.get(), 1));
      return Outcome::Done;
    }
    if (line.empty()) {
      if (const Offer* tap = Find(offers, Offer::Kind::Tap)) {
        Take(*tap);
        return Outcome::Done;
      }
      Say(UiText(Find(offers, Offer::Kind::Choose) ? "terminal.choose_number" : "terminal.no_tap"));
      return Outcome::NotDone;
    }
    const struct {
      const char* key;
      Offer::Kind kind;
      const char* none;
      const char* done;
    } pointer[] = {{"t", Offer::Kind::Press, "terminal.no_press", "terminal.pressed"},
                   {"d", Offer::Kind::Drag, "terminal.no_drag", "terminal.dragged"}};
    for (const auto& move : pointer) {
      if (line != move.key) continue;
      const Offer* offer = Find(offers, move.kind);
      if (!offer) {
        Say(UiText(move.none));
        return Outcome::NotDone;
      }
      // Told before the offer is taken, so the confirmation stands above the beats it causes.
      Say(UiText(move.done, {offer->label == Model::Stage::kPointTarget ? UiText("terminal.target") : offer->label}));
      Take(*offer);
      return Outcome::Done;
    }
    if (line == "m") {
      if (story_.EffectsMuted()) {
        Say(UiText("terminal.muted_already"));
      } else {
        story_.SetEffectsMuted(true);
        Say(UiText("terminal.muted"));
      }
      return Outcome::NotDone;
    }
    if (line == "i" || line.starts_with("i ")) {
      const std::string name = TextUtil::Trim(line.substr(1));
      for (const Offer& o : offers) {
        if (o.kind == Offer::Kind::Ink && (name.empty() || o.label == name)) {
          // Set before Take, whose beats may include the stage change that clears it; set
          // afterwards, it would outlast a barrage that ended in the same step.
          inked_ = true;
          Say(UiText("terminal.inked", {o.label}));
          Take(o);
          return Outcome::Done;
        }
      }
      Say(name.empty() ? UiText("terminal.no_ink") : UiText("terminal.no_ink_around", {name}));
      return Outcome::NotDone;
    }
    if (std::optional<int32_t> number = TextUtil::ParseInt32(line)) {
      // Choices are numbered from 1 on screen and from 0 in Find: "2" looks for nth 1. Testing for
      // at least 1 first keeps 0 and negative numbers from wrapping into huge indexes.
      const Offer* choice = *number >= 1 ? Find(offers, Offer::Kind::Choose, static_cast<size_t>(*number - 1)) : nullptr;
      if (choice) {
        Say(UiText("terminal.chose", {choice->label}));
        Take(*choice);
        return Outcome::Done;
      }
      Say(UiText("terminal.no_choice", {line}));
      return Outcome::NotDone;
    }
    Say(UiText("terminal.unknown", {line}));
    return Outcome::NotDone;
  }

  /// The last lines shown, oldest first: the history window of the terminal.
  void History() {
    constexpr size_t kShown = 12;
    const std::vector<Model::HistoryEntry>& history = story_.State().history;
    if (history.empty()) {
      Say(UiText("terminal.no_history"));
      return;
    }
    out_ << UiText("terminal.history") << "\n";
    const Model::Typography& typography = Service::StoryLanguage::Instance()->Typography();
    // Starts 12 entries from the end: 30 entries begin at index 18. The comparison guards the
    // unsigned subtraction when there are fewer.
    for (size_t k = history.size() > kShown ? history.size() - kShown : 0; k < history.size(); ++k) {
      const Model::HistoryEntry& entry = history[k];
      const std::string text = Model::PlainText(entry.text);
      switch (entry.kind) {
        case Model::HistoryKind::Line: out_ << "  " << Model::SpeakerLabel(entry.speaker, typography) << text << "\n"; break;
        case Model::HistoryKind::Narration: out_ << "  　" << text << "\n"; break;
        case Model::HistoryKind::Book:
          out_ << "  " << typography.bookOpen << entry.speaker << typography.bookClose << "\n";
          break;
        case Model::HistoryKind::Choice: out_ << "  ▶ " << text << "\n"; break;
      }
    }
    out_.flush();
  }

  Model::Archive Archive(int32_t slot) const {
    // Muting has no field of its own in a slot: it is written as volume 0, and loading reads a
    // volume of 0 or less as muted.
    const float sound = story_.EffectsMuted() ? 0.0f : kSoundVolume;
    Model::SystemSet set{kMusicVolume, sound, std::nullopt};
    if (!story_.State().scene.loopUi.empty()) set.LoopUi = story_.State().scene.loopUi;
    return Model::SlotArchive(story_.State(), slot, NoltFramework::Util::DateUtil::DateTimeNow(), std::move(set));
  }

  nlohmann::ordered_json Extras() const { return engine::rec::ToJson(Model::ExtrasOf(story_.State())); }

  void Autosave() {
    store_.RequestAutosave();
    // The store decides whether the request is due; the archive and extras are built only then.
    // Autosaves go to slot 0.
    if (store_.AutosaveWanted()) store_.Autosave(Archive(0), Extras());
  }

  /// The save slots' lines: "l" lists them, "s N" saves into slot N, "l N" loads it.
  Outcome Slots(const std::string& line) {
    constexpr int32_t kSlots = Service::SaveStore::kSlotCount;
    if (line == "l") {
      store_.Reload();
      bool any = false;
      for (int32_t n = 0; n < kSlots; ++n) {
        const Model::Archive* slot = store_.ArchiveAt(static_cast<size_t>(n));
        if (!slot) continue;
        any = true;
        Say("  " + UiText(n == 0 ? "terminal.slot_auto" : "terminal.slot", {std::to_string(n), SlotLabel(*slot)}));
      }
      if (!any) Say(UiText("terminal.no_slots"));
      return Outcome::NotDone;
    }
    std::optional<int32_t> slot = TextUtil::ParseInt32(line.substr(2));
    // Rejects text that is no number as well as numbers out of range, so the casts to size_t below
    // never see a negative value. Slot 0 is accepted for saving by hand too.
    if (!slot || *slot < 0 || *slot >= kSlots) {
      Say(UiText("terminal.slot_numbers", {std::to_string(kSlots - 1)}));
      return Outcome::NotDone;
    }
    const std::string number = std::to_string(*slot);
    if (line[0] == 's') {
      if (menu_) {
        Say(UiText("terminal.save_in_story"));
        return Outcome::NotDone;
      }
      Model::Archive archive = Archive(*slot);
      // Copied out first, because the archive is moved into Save before the message is made.
      const std::string scene = archive.CurrentPlot.SceneName;
      const Service::SaveStore::Result saved = store_.Save(*slot, std::move(archive), Extras());
      Say(saved ? UiText("terminal.saved", {number, scene}) : UiText("terminal.not_saved", {number, saved.reason}));
      return Outcome::NotDone;
    }
    store_.Reload();
    const Model::Archive* archive = store_.ArchiveAt(static_cast<size_t>(*slot));
    // An archive without a plot id holds no position in the story, so it counts as an empty slot.
    if (!archive || archive->CurrentPlot.PlotId.empty()) {
      Say(UiText("terminal.slot_empty", {number}));
      return Outcome::NotDone;
    }
    Model::StoryExtras extras;
    const nlohmann::ordered_json& saved = store_.StoryStateAt(static_cast<size_t>(*slot));
    // Extras that are absent or cannot be read do not stop the load: RestoreStory then gets null
    // and works from the archive alone.
    const bool hasExtras = !saved.is_null() && engine::rec::FromJson(saved, extras);
    std::string problem;
    std::optional<Model::RestoredStory> restored =
        Model::RestoreStory(*archive, hasExtras ? &extras : nullptr, story_.Data(), &problem);
    // The running story has not been touched yet, so a failed load leaves the player where they
    // were.
    if (!restored) {
      NoltFramework::Util::NoltLog::LogError("Terminal: slot " + number + " was not loaded: it " + problem);
      Say(UiText("terminal.slot_chapter_gone", {number}));
      return Outcome::NotDone;
    }
    story_.State() = std::move(restored->state);
    // Has to follow the line above, as the chapter index must match the state just put in place.
    story_.IndexChapter();
    story_.SetEffectsMuted(archive->SystemSet.Ui <= 0);
    menu_ = false;
    // Clearing the scene and needs, with the pending mark set below, makes the place line and
    // pointer needs appear again even if the loaded spot equals the one left.
    scene_.clear();
    needs_.clear();
    Say(UiText("terminal.loaded", {number}));
    if (!restored->movedFrom.empty()) Say(UiText("terminal.tip", {UiText("tip.line_moved")}));
    scenePending_ = true;
    Show(story_.Present());
    return Outcome::Done;
  }

  /// What the slot list says of a slot: its scene and when it was saved ("settings.empty" for none yet).
  static std::string SlotLabel(const Model::Archive& slot) {
    const Model::CurrentPlot& at = slot.CurrentPlot;
    if (at.PlotId.empty()) return UiText("settings.empty");
    const std::optional<int32_t> chapter = Model::Story::ChapterNumOf(Model::Story::ChapterIdOf(at.PlotId));
    // Falls back in steps: the scene's name, else the chapter number, else the bare plot id when
    // no number can be drawn from it.
    const std::string where = !at.SceneName.empty() ? at.SceneName
                              : chapter             ? UiText("terminal.chapter_start", {std::to_string(*chapter)})
                                                    : at.PlotId;
    return UiText("terminal.slot_label", {where, slot.Date});
  }

  void TellNotices() {
    // Run calls this at the top of each round, so a failed autosave is told after the step that
    // asked for it, not in the middle of its beats.
    for (const Service::SaveStore::Notice& notice : store_.TakeNotices()) {
      if (notice.kind == Service::SaveStore::Notice::Kind::AutosaveFailed) Say(UiText("terminal.tip", {UiText("terminal.autosave_failed")}));
      if (notice.kind == Service::SaveStore::Notice::Kind::SetAside) Say(UiText("terminal.tip", {UiText("tip.saves_set_aside", {notice.detail})}));
    }
  }

  std::ostream& out_;
  const TerminalOptions& options_;
  std::shared_ptr<const Model::Characters> cast_;
  // Declared before story_, which is built on it and works on this same object; members are
  // constructed in the order of declaration.
  Model::StoryState state_;
  Model::Story story_{state_};
  /// "b" steps back along it, as PageUp does in the window.
  Model::Rollback rollback_;
  Service::SaveStore store_;
  bool menu_ = true;
  // Story seconds passed in this session. Neither a new game nor a load resets it; only
  // differences are used.
  double time_ = 0;
  std::string scene_;
  bool scenePending_ = false;
  std::string prompt_;
  std::vector<std::string> needs_;
  /// Whether a ring of ink was drawn for the barrage that fires now.
  bool inked_ = false;
};

/// A table of the bundles, or null with the content fault told.
template <class T>
std::shared_ptr<T> Table(const char* path, std::string_view fault) {
  // Filled by the loader and used only when the table is missing, to word the reported fault.
  std::string why;
  std::shared_ptr<T> table = NoltFramework::ResFram::Manager::ConfigerManager::Instance()->LoadData<T>(path, &why);
  if (!table) Service::ContentFaults::Report(UiText(fault, {path, Service::ContentFaults::TableProblem(why)}));
  return table;
}

}  // namespace

int RunTerminal(engine::Runtime& runtime, int input, std::ostream& out, const TerminalOptions& options) {
  NoltFramework::Util::NoltLog::InitEngine();
  NoltFramework::ResFram::ResFrameConfig::SetLoadFormAB(true);
  // The index has to load before the tables, which are read from the bundles; without it the run
  // stops with 4.
  if (!NoltFramework::ResFram::Manager::AssetBundleManager::Instance()->LoadAssetBundleConfig()) {
    Service::ContentFaults::Report(UiText("fault.index", {runtime.GetPlatform().PackagedDataPath()}));
    return 4;
  }
  // The language: the run's (--language), else the player's, as the window would play it.
  Service::StoryLanguage* language = Service::StoryLanguage::Instance();
  if (!language->ChosenForRun()) {
    language->Choose(Service::PreferencesFile(runtime.GetPlatform().ConfigPath()).Get().Language);
  }
  language->ApplyInterface();
  std::shared_ptr<Model::PlotData> data = language->Apply(
      Table<Model::PlotData>(Config::PathDefine::BYTE_PATH, "fault.plot_data"));
  std::shared_ptr<Model::Characters> cast =
      Table<Model::Characters>(Config::PathDefine::CHARACTERS_DATA_PATH, "fault.characters");
  // Tested only after both loads, so a run that lacks both tables reports both faults before it
  // ends.
  if (!data || !cast) return 4;
  LineReader reader(input);
  Session session(out, options, std::move(data), std::move(cast), Config::PathDefine::JSON_FOLDER());
  return session.Run(reader);
}

}  // namespace GameData::Scripts
