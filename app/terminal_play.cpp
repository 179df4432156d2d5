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
#include "game/model/rollback.h"
#include "game/model/shown_text.h"
#include "game/model/stage.h"
#include "game/model/story.h"
#include "game/model/story_player.h"
#include "game/model/story_save.h"
#include "game/model/text_util.h"
#include "game/service/content_faults.h"
#include "game/service/save_store.h"
#include "game/service/story_language.h"

namespace GameData::Scripts {
namespace {

using Clock = std::chrono::steady_clock;
using Model::Offer;
using NoltFramework::Util::TextUtil;
namespace beat = Model::beat;

/// Story seconds the input of a pipe may go unasked before the play gives up.
constexpr double kStallSeconds = 600;
/// The moment between a move of the player's and the next, in a pipe's story time.
constexpr float kSettleSeconds = 0.05f;
/// Seconds a character of a book page and of a date card takes to type, as the window types them.
/// What the start menu's buttons say.
constexpr const char* kStartLabel = "开始游戏";
/// Volumes a slot saved from the terminal keeps (the game's start-up ones; 0 once muted).
constexpr float kMusicVolume = 0.1f, kSoundVolume = 0.2f;

/// The player's lines from a file descriptor, read as they come.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  /// Reads what arrives within timeoutMs (-1: until a line or the end comes).
  void Poll(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (!ended_) {
      int wait = timeoutMs < 0 ? -1
                               : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      deadline - Clock::now())
                                                      .count());
      if (timeoutMs >= 0 && wait < 0) wait = 0;
      pollfd p{fd_, POLLIN, 0};
      int ready = poll(&p, 1, wait);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
      char buffer[4096];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended_ = true;
        if (!partial_.empty()) lines_.push_back(std::move(partial_));
        return;
      }
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == '\n') {
          lines_.push_back(std::move(partial_));
          partial_.clear();
        } else if (buffer[i] != '\r') {
          partial_ += buffer[i];
        }
      }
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
  bool Ended() const { return ended_ && lines_.empty(); }

 private:
  int fd_;
  std::deque<std::string> lines_;
  std::string partial_;
  bool ended_ = false;
};

int Channel(float value) { return static_cast<int>(value < 0 ? 0 : value > 1 ? 255 : value * 255 + 0.5f); }

/// A story text with its colour tags as terminal colours (or dropped).
std::string Coloured(std::string_view text, bool colour) {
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
      line += "\x1b[0m";
      tinted = false;
    }
  }
  if (tinted) line += "\x1b[0m";
  return line;
}

enum class Outcome { Done, Quit, NotDone };

/// One game in the terminal: the story, its saves, what the screen showed last.
class Session {
 public:
  Session(std::ostream& out, const TerminalOptions& options, std::shared_ptr<const Model::PlotData> data,
          std::shared_ptr<const Model::Characters> cast, const std::string& saveFolder)
      : out_(out), options_(options), cast_(std::move(cast)), store_(saveFolder) {
    story_.SetPlotData(std::move(data));
  }

  /// Runs until the player quits or the input ends.
  int Run(LineReader& reader) {
    ShowMenu();
    auto last = Clock::now();
    double lastMove = time_;
    while (true) {
      TellNotices();
      const std::vector<Offer> offers = Offers();
      const bool waits = menu_ || !offers.empty();
      if (waits) {
        Prompt(offers);
        lastMove = time_;
      }
      if (options_.realTime) {
        reader.Poll(16);
        const auto now = Clock::now();
        Pass(std::chrono::duration<double>(now - last).count());
        last = now;
      } else if (waits && !reader.HasLine()) {
        reader.Poll(-1);
      }
      if (waits && reader.HasLine()) {
        const Outcome outcome = Handle(TextUtil::Trim(*reader.Pop()), offers);
        if (outcome == Outcome::Quit) return 0;
        if (outcome == Outcome::NotDone) prompt_.clear();
        // The story's time runs on while the player types, to the next line or not.
        if (!options_.realTime) Pass(kSettleSeconds);
        continue;
      }
      if (reader.Ended() && waits) {
        Say("（输入结束）");
        return 0;
      }
      if (!options_.realTime && !waits) {
        // Nothing to do but wait: a blocked box, a set piece running out.
        Pass(1);
        if (time_ - lastMove > kStallSeconds) {
          Say("（画面等了十分钟，没有可做的事）");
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
    scene_.clear();
    out_ << "\n══════ 余烬之约 ══════\n  1) " << kStartLabel << "\n  （读取存档：l 列出存档，l 加存档号读取）\n";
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
    if (menu_) hint = "1 开始新游戏";
    if (choices > 0) hint = "1–" + std::to_string(choices) + " 选择";
    if (tap) hint = "回车继续";
    if (press) hint += " · t 点场景里的目标";
    if (drag) hint += " · d 拖动";
    if (ink) hint += std::string(hint.empty() ? "" : " · ") + "i 加名字 画墨线";
    hint = "▶ " + hint + (menu_ ? "" : " · s/l 加存档号 存读档") + " · q 退出";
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
        needs.push_back(o.label == Model::Stage::kPointTarget ? "［场景里有可以点的地方：输入 t 点它］"
                                                              : "［可以点场景里的 " + o.label + "：输入 t 点它］");
      }
      if (o.kind == Offer::Kind::Drag) needs.push_back("［" + o.label + " 要用指针拖到目标里：输入 d 替你拖］");
      if (o.kind == Offer::Kind::Ink) inkTargets += " " + o.label;
    }
    if (!inkTargets.empty()) {
      needs.push_back("［子弹飞来了：输入 i 加名字，替你在他周围画一圈墨线（可画：" + inkTargets.substr(1) + "）］");
    }
    for (const std::string& need : needs) {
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
        out_ << "\n〔书页〕\n";
        Type(text, Model::kBookCharSeconds);
        out_ << "\n　　" << Model::BookTitle(*book->item->Book, Service::StoryLanguage::Instance()->Typography()) << "\n";
        held += Model::TypingLength(Model::PlainText(text)) * Model::kBookCharSeconds;
      } else if (const auto* card = std::get_if<beat::Card>(&b)) {
        using Kind = beat::Card::Kind;
        out_ << "\n〔" << (card->kind == Kind::Chapter ? "章" : card->kind == Kind::Ending ? "终" : "日期") << "〕\n";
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
        if (menu->ended && !story_.State().switches.Find(Model::Story::kEndingSwitch)) out_ << "〔提示〕未完待续...\n";
        ShowMenu();
      } else if (const auto* fault = std::get_if<beat::Fault>(&b)) {
        out_ << "〔提示〕" << fault->tip << "\n";
      } else if (const auto* back = std::get_if<beat::EffectsBack>(&b)) {
        out_ << "〔提示〕" << back->tip << "\n";
      } else if (std::holds_alternative<beat::StageChange>(b)) {
        if (!story_.State().barrage) inked_ = false;
      }
    }
    out_.flush();
    rollback_.Note(story_);
    if (!options_.realTime && held > 0) Pass(held);
  }

  /// The place and date at the top of the story window, when they changed.
  void ShowScene() {
    if (!scenePending_) return;
    scenePending_ = false;
    const Model::SceneState& scene = story_.State().scene;
    if (scene.place.empty() || scene.place + scene.date == scene_) return;
    scene_ = scene.place + scene.date;
    out_ << "\n【" << scene.place << "】" << (scene.date.empty() ? "" : "　" + scene.date) << "\n";
  }

  /// Prints text, a character at a time on a terminal.
  void Type(const std::string& text, double charSeconds) {
    if (!options_.realTime) {
      out_ << Coloured(text, options_.colour);
      return;
    }
    const std::string plain = Model::PlainText(text);
    for (size_t at = 0; at < plain.size();) {
      const engine::utf8::Decoded d = engine::utf8::DecodeAt(plain, at);
      out_ << plain.substr(at, d.bytes);
      out_.flush();
      at += d.bytes;
      std::this_thread::sleep_for(std::chrono::duration<double>(Model::TypingShare(d.codePoint) * charSeconds));
    }
  }

  void Pass(double seconds) {
    if (seconds <= 0 || menu_) return;
    time_ += seconds;
    Show(story_.Update(static_cast<float>(seconds)));
  }

  void Take(const Offer& offer) {
    const bool dialogue = offer.kind == Offer::Kind::Tap && story_.WaitingFor() == Model::Waiting::Dialogue;
    // The autosave of a tap on the dialogue box holds the line tapped past, as the game's does.
    if (dialogue || offer.kind == Offer::Kind::MuteSound) Autosave();
    Show(Model::Take(story_, offer));
  }

  const Offer* Find(const std::vector<Offer>& offers, Offer::Kind kind, size_t nth = 0) {
    for (const Offer& o : offers) {
      if (o.kind == kind && nth-- == 0) return &o;
    }
    return nullptr;
  }

  /// Carries out one line of the player's.
  Outcome Handle(const std::string& line, const std::vector<Offer>& offers) {
    if (line == "q" || line == "quit" || line == "exit") return Outcome::Quit;
    if (line == "h" || line == "?" || line == "help") {
      Say("回车：点一下（翻到下一句）· 数字：选择 · t：点场景里的目标 · d：替你完成拖动 · "
          "i 名字：在他周围画墨线 · m：在设置里关掉音效 · b：退回上一句 · r：记录（最近的话） · "
          "s 1：存到 1 号档 · l 1：读 1 号档 · l：列出存档 · q：退出");
      return Outcome::NotDone;
    }
    if (line == "l" || line.starts_with("s ") || line.starts_with("l ")) return Slots(line);
    if (line == "b" && !menu_) {
      if (!rollback_.Back(story_)) {
        Say("（没有可以退回的一句了）");
        return Outcome::NotDone;
      }
      Say("（退回上一句）");
      Show(story_.Present());
      return Outcome::Done;
    }
    if (line == "r" && !menu_) {
      History();
      return Outcome::NotDone;
    }
    if (menu_) {
      if (line != "1") {
        Say("（输入 1 开始新游戏，或 l 读取存档）");
        return Outcome::NotDone;
      }
      Say("（新游戏）");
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
      Say(Find(offers, Offer::Kind::Choose) ? "（请输入选项的编号）" : "（这里不能点，输入 h 看说明）");
      return Outcome::NotDone;
    }
    const struct {
      const char* key;
      Offer::Kind kind;
      const char* none;
      const char* done;
    } pointer[] = {{"t", Offer::Kind::Press, "（场景里没有可以点的地方）", "（你点了场景里的%）"},
                   {"d", Offer::Kind::Drag, "（场景里没有要拖的东西）", "（已替你把 % 拖到目标里）"}};
    for (const auto& move : pointer) {
      if (line != move.key) continue;
      const Offer* offer = Find(offers, move.kind);
      if (!offer) {
        Say(move.none);
        return Outcome::NotDone;
      }
      std::string said = move.done;
      said.replace(said.find('%'), 1, offer->label == Model::Stage::kPointTarget ? "目标" : offer->label);
      Say(said);
      Take(*offer);
      return Outcome::Done;
    }
    if (line == "m") {
      if (story_.EffectsMuted()) {
        Say("（音效已经关了）");
      } else {
        story_.SetEffectsMuted(true);
        Say("（在设置里把音效关了）");
      }
      return Outcome::NotDone;
    }
    if (line == "i" || line.starts_with("i ")) {
      const std::string name = TextUtil::Trim(line.substr(1));
      for (const Offer& o : offers) {
        if (o.kind == Offer::Kind::Ink && (name.empty() || o.label == name)) {
          inked_ = true;
          Say("（替你在 " + o.label + " 周围画了一圈墨线）");
          Take(o);
          return Outcome::Done;
        }
      }
      Say("（现在不能在" + (name.empty() ? std::string("这里") : " " + name + " 周围") + "画墨线）");
      return Outcome::NotDone;
    }
    if (std::optional<int32_t> number = TextUtil::ParseInt32(line)) {
      const Offer* choice = *number >= 1 ? Find(offers, Offer::Kind::Choose, static_cast<size_t>(*number - 1)) : nullptr;
      if (choice) {
        Say("（你选了：" + choice->label + "）");
        Take(*choice);
        return Outcome::Done;
      }
      Say("（没有第 " + line + " 项）");
      return Outcome::NotDone;
    }
    Say("（看不懂「" + line + "」，输入 h 看说明）");
    return Outcome::NotDone;
  }

  /// The last lines shown, oldest first: the history window of the terminal.
  void History() {
    constexpr size_t kShown = 12;
    const std::vector<Model::HistoryEntry>& history = story_.State().history;
    if (history.empty()) {
      Say("（还没有说过的话）");
      return;
    }
    out_ << "〔记录〕\n";
    for (size_t k = history.size() > kShown ? history.size() - kShown : 0; k < history.size(); ++k) {
      const Model::HistoryEntry& entry = history[k];
      const std::string text = Model::PlainText(entry.text);
      switch (entry.kind) {
        case Model::HistoryKind::Line: out_ << "  " << entry.speaker << "：" << text << "\n"; break;
        case Model::HistoryKind::Narration: out_ << "  　" << text << "\n"; break;
        case Model::HistoryKind::Book: out_ << "  《" << entry.speaker << "》\n"; break;
        case Model::HistoryKind::Choice: out_ << "  ▶ " << text << "\n"; break;
      }
    }
    out_.flush();
  }

  Model::Archive Archive(int32_t slot) const {
    const float sound = story_.EffectsMuted() ? 0.0f : kSoundVolume;
    Model::SystemSet set{kMusicVolume, sound, std::nullopt};
    if (!story_.State().scene.loopUi.empty()) set.LoopUi = story_.State().scene.loopUi;
    return Model::SlotArchive(story_.State(), slot, NoltFramework::Util::DateUtil::DateTimeNow(), std::move(set));
  }

  nlohmann::ordered_json Extras() const { return engine::rec::ToJson(Model::ExtrasOf(story_.State())); }

  void Autosave() {
    store_.RequestAutosave();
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
        Say("  " + std::to_string(n) + " 号档" + (n == 0 ? "（自动）" : "") + "：" + SlotLabel(*slot));
      }
      if (!any) Say("（还没有存档）");
      return Outcome::NotDone;
    }
    std::optional<int32_t> slot = TextUtil::ParseInt32(line.substr(2));
    if (!slot || *slot < 0 || *slot >= kSlots) {
      Say("（存档号是 0–" + std::to_string(kSlots - 1) + "，0 号也是自动存档）");
      return Outcome::NotDone;
    }
    const std::string number = std::to_string(*slot);
    if (line[0] == 's') {
      if (menu_) {
        Say("（回到剧情里才能存档）");
        return Outcome::NotDone;
      }
      Model::Archive archive = Archive(*slot);
      const std::string scene = archive.CurrentPlot.SceneName;
      const Service::SaveStore::Result saved = store_.Save(*slot, std::move(archive), Extras());
      Say(saved ? "（已存到 " + number + " 号档：" + scene + "）" : "（没有存成 " + number + " 号档：" + saved.reason + "）");
      return Outcome::NotDone;
    }
    store_.Reload();
    const Model::Archive* archive = store_.ArchiveAt(static_cast<size_t>(*slot));
    if (!archive || archive->CurrentPlot.PlotId.empty()) {
      Say("（" + number + " 号档是空的）");
      return Outcome::NotDone;
    }
    Model::StoryExtras extras;
    const nlohmann::ordered_json& saved = store_.StoryStateAt(static_cast<size_t>(*slot));
    const bool hasExtras = !saved.is_null() && engine::rec::FromJson(saved, extras);
    std::string problem;
    std::optional<Model::RestoredStory> restored =
        Model::RestoreStory(*archive, hasExtras ? &extras : nullptr, story_.Data(), &problem);
    if (!restored) {
      NoltFramework::Util::NoltLog::LogError("Terminal: slot " + number + " was not loaded: it " + problem);
      Say("（读不了 " + number + " 号档：存档时的那一章已不在这个故事里）");
      return Outcome::NotDone;
    }
    story_.State() = std::move(restored->state);
    story_.IndexChapter();
    story_.SetEffectsMuted(archive->SystemSet.Ui <= 0);
    menu_ = false;
    scene_.clear();
    needs_.clear();
    Say("（读取了 " + number + " 号档）");
    if (!restored->movedFrom.empty()) Say("〔提示〕存档的那一句已不在剧情里，从之前最近的一句继续");
    scenePending_ = true;
    Show(story_.Present());
    return Outcome::Done;
  }

  /// What the slot list says of a slot: its scene and when it was saved ("空" for none yet).
  static std::string SlotLabel(const Model::Archive& slot) {
    const Model::CurrentPlot& at = slot.CurrentPlot;
    if (at.PlotId.empty()) return "空";
    const std::optional<int32_t> chapter = Model::Story::ChapterNumOf(Model::Story::ChapterIdOf(at.PlotId));
    const std::string where = !at.SceneName.empty() ? at.SceneName
                              : chapter             ? "第 " + std::to_string(*chapter) + " 章的开头"
                                                    : at.PlotId;
    return where + "　" + slot.Date;
  }

  void TellNotices() {
    for (const Service::SaveStore::Notice& notice : store_.TakeNotices()) {
      if (notice.kind == Service::SaveStore::Notice::Kind::AutosaveFailed) Say("〔提示〕自动存档失败");
      if (notice.kind == Service::SaveStore::Notice::Kind::SetAside) Say("〔提示〕存档文件有损坏，已另存为 " + notice.detail);
    }
  }

  std::ostream& out_;
  const TerminalOptions& options_;
  std::shared_ptr<const Model::Characters> cast_;
  Model::StoryState state_;
  Model::Story story_{state_};
  /// "b" steps back along it, as PageUp does in the window.
  Model::Rollback rollback_;
  Service::SaveStore store_;
  bool menu_ = true;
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
std::shared_ptr<T> Table(const char* path, const char* fault) {
  std::string why;
  std::shared_ptr<T> table = NoltFramework::ResFram::Manager::ConfigerManager::Instance()->LoadData<T>(path, &why);
  if (!table) Service::ContentFaults::Report(std::string(fault) + path + Service::ContentFaults::TableProblem(why));
  return table;
}

}  // namespace

int RunTerminal(engine::Runtime& runtime, int input, std::ostream& out, const TerminalOptions& options) {
  NoltFramework::Util::NoltLog::InitEngine();
  NoltFramework::ResFram::ResFrameConfig::SetLoadFormAB(true);
  if (!NoltFramework::ResFram::Manager::AssetBundleManager::Instance()->LoadAssetBundleConfig()) {
    Service::ContentFaults::Report("读取资源索引失败：" + runtime.GetPlatform().PackagedDataPath());
    return 4;
  }
  std::shared_ptr<Model::PlotData> data = Service::StoryLanguage::Instance()->Apply(
      Table<Model::PlotData>(Config::PathDefine::BYTE_PATH, "读取 PlotData 失败："));
  std::shared_ptr<Model::Characters> cast =
      Table<Model::Characters>(Config::PathDefine::CHARACTERS_DATA_PATH, "读取角色表失败：");
  if (!data || !cast) return 4;
  LineReader reader(input);
  Session session(out, options, std::move(data), std::move(cast), Config::PathDefine::JSON_FOLDER());
  return session.Run(reader);
}

}  // namespace GameData::Scripts
