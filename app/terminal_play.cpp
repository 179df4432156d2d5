#include "app/terminal_play.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>
#include <ostream>

#include "app/story_view.h"
#include "engine/core/clock.h"
#include "engine/headless/headless_app.h"
#include "engine/headless/script_driver.h"
#include "game/model/text_util.h"
#include "game/model/plot_data.h"
#include "game/model/save_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/save_and_load_sys.h"
#include "game/sys/script_sys.h"

namespace GameData::Scripts {
namespace {

using Clock = std::chrono::steady_clock;
using NoltFramework::Util::TextUtil;

/// Game seconds the input of a pipe may go unasked before the play gives up.
constexpr double kStallSeconds = 600;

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
  /// Whether the next line, trimmed, is text.
  bool FrontIs(const std::string& text) const { return !lines_.empty() && TextUtil::Trim(lines_.front()) == text; }
  bool Ended() const { return ended_ && lines_.empty(); }

 private:
  int fd_;
  std::deque<std::string> lines_;
  std::string partial_;
  bool ended_ = false;
};

/// Prints what the screen shows as it appears.
class Screen {
  /// What a box printed last: the item and its text.
  struct BoxLine {
    std::string itemId;
    std::string text;
  };

 public:
  Screen(std::ostream& out, bool colour) : out_(out), colour_(colour) {}

  void Show(const StoryView& view) {
    const Sys::PlotSys* plot = Sys::PlotSys::Instance();
    const std::string plotId = plot ? plot->CurrentPlotId() : "";
    if (view.startMenu && !startMenu_) {
      out_ << "\n══════ 余烬之约 ══════\n";
      int n = 0;
      for (const StoryAction& a : view.actions) {
        if (a.kind == StoryAction::Kind::Start) out_ << "  " << ++n << ") " << a.label << "\n";
      }
      out_ << "  （读取存档：l 列出存档，l 加存档号读取）\n";
    }
    startMenu_ = view.startMenu;
    ShowIntro(view);
    if (view.story && !view.sceneName.empty() && view.sceneName + view.sceneDate != scene_) {
      scene_ = view.sceneName + view.sceneDate;
      out_ << "\n【" << view.sceneName << "】" << (view.sceneDate.empty() ? "" : "　" + view.sceneDate) << "\n";
    }
    // A box keeps its text while the next item shows in the other one: a box's text is printed
    // when the item on screen is of its kind (a dialogue under choices when it is a new one).
    const Model::PlotItem* item = plot ? plot->CurrentPlot() : nullptr;
    const Model::PlotType kind = item ? item->PlotType : Model::PlotType::Book;
    if (kind == Model::PlotType::Dialog) ShowOnce(view.dialogue, plotId, dialogue_, "");
    if (kind == Model::PlotType::Option) ShowOnce(view.dialogue, "", dialogue_, "");
    if (kind == Model::PlotType::Narrator) ShowOnce(view.narration, plotId, narration_, "　");
    if (view.choices != choices_) {
      choices_ = view.choices;
      for (size_t k = 0; k < choices_.size(); ++k) out_ << "  " << k + 1 << ") " << choices_[k] << "\n";
    }
    if (view.tip != tip_) {
      tip_ = view.tip;
      if (!tip_.empty()) out_ << "〔提示〕" << tip_ << "\n";
    }
    ShowPointerNeeds(view);
    out_.flush();
  }

  /// The line that tells the player what the screen waits for, when it differs from the last one
  /// (or again is set).
  void Prompt(const StoryView& view, bool again = false) {
    std::string hint;
    bool tap = false, press = false, drag = false;
    size_t choices = 0;
    for (const StoryAction& a : view.actions) {
      tap = tap || a.kind == StoryAction::Kind::Tap;
      press = press || a.kind == StoryAction::Kind::PressTarget;
      drag = drag || a.kind == StoryAction::Kind::Drag;
      choices += a.kind == StoryAction::Kind::Choose;
    }
    if (view.startMenu) hint = "1 开始新游戏";
    if (choices > 0) hint = "1–" + std::to_string(choices) + " 选择";
    if (tap) hint = "回车继续";
    if (press) hint += " · t 点场景里的目标";
    if (drag) hint += " · d 拖动";
    hint = "▶ " + hint + (view.story ? " · s/l 加存档号 存读档" : "") + " · q 退出";
    if (hint == hint_ && !again) return;
    hint_ = hint;
    out_ << hint << "\n";
    out_.flush();
  }

  /// Forgets what was shown, so the screen after a load shows in full again.
  void Forget() {
    scene_.clear();
    dialogue_ = {};
    narration_ = {};
    choices_.clear();
    tip_.clear();
    needs_.clear();
    hint_.clear();
  }

  void Say(const std::string& line) {
    out_ << line << "\n";
    out_.flush();
  }

 private:
  void ShowIntro(const StoryView& view) {
    if (!view.intro) {
      if (intro_) out_ << "\n";
      intro_ = false;
      typed_.clear();
      title_.clear();
      return;
    }
    const std::string typed = view.typed.Plain();
    if (!intro_ || view.book != book_ || !typed.starts_with(typed_)) {
      // A new page: the book of a chapter, or a scene's date card.
      out_ << (view.book ? "\n〔书页〕\n" : "\n〔日期〕\n");
      typed_.clear();
      title_.clear();
    }
    intro_ = true;
    book_ = view.book;
    out_ << typed.substr(typed_.size());
    typed_ = typed;
    if (!view.bookTitle.empty() && view.bookTitle != title_) {
      title_ = view.bookTitle;
      out_ << "\n　　" << title_ << "\n";
    }
  }

  /// Prints a box's text when the item it belongs to changed (itemId, "" for any item) or its text did.
  void ShowOnce(const ShownText& text, const std::string& itemId, BoxLine& last, const char* indent) {
    if (text.Empty()) return;
    const std::string plain = text.Plain();
    if (plain == last.text && (itemId.empty() || itemId == last.itemId)) return;
    last = {itemId.empty() ? last.itemId : itemId, plain};
    out_ << indent << Coloured(text) << "\n";
  }

  std::string Coloured(const ShownText& text) const {
    std::string line;
    for (const engine::TextRun& run : text.runs) {
      if (!colour_ || run.color == text.base) {
        line += run.text;
        continue;
      }
      char escape[32];
      std::snprintf(escape, sizeof escape, "\x1b[38;2;%d;%d;%dm", Channel(run.color.r), Channel(run.color.g),
                    Channel(run.color.b));
      line += escape + run.text + "\x1b[0m";
    }
    return line;
  }
  static int Channel(float value) { return static_cast<int>(value < 0 ? 0 : value > 1 ? 255 : value * 255 + 0.5f); }

  void ShowPointerNeeds(const StoryView& view) {
    std::vector<std::string> needs;
    std::string inkTargets;
    for (const StoryAction& a : view.actions) {
      if (a.kind == StoryAction::Kind::PressTarget) {
        // A tap target is a spot of the scene; a tappable character goes by its name.
        const bool spot = a.label == GameData::Scripts::Sys::ScriptSys::POINT_TARGET;
        needs.push_back(spot ? "［场景里有可以点的地方：输入 t 点它］" : "［可以点场景里的 " + a.label + "：输入 t 点它］");
      }
      if (a.kind == StoryAction::Kind::Drag) needs.push_back("［" + a.label + " 要用指针拖到目标里：输入 d 替你拖］");
      if (a.kind == StoryAction::Kind::Draw) inkTargets += " " + a.label;
    }
    if (!inkTargets.empty()) {
      needs.push_back("［子弹飞来了：输入 i 加名字，替你在他周围画一圈墨线（可画：" + inkTargets.substr(1) + "）］");
    }
    if (view.busy) return;
    if (needs != needs_) {
      for (const std::string& need : needs) {
        if (std::find(needs_.begin(), needs_.end(), need) == needs_.end()) out_ << need << "\n";
      }
      needs_ = needs;
    }
  }

  std::ostream& out_;
  bool colour_;
  bool startMenu_ = false;
  bool intro_ = false;
  bool book_ = false;
  std::string typed_;
  std::string title_;
  std::string scene_;
  BoxLine dialogue_;
  BoxLine narration_;
  std::vector<std::string> choices_;
  std::string tip_;
  std::vector<std::string> needs_;
  std::string hint_;
};

const StoryAction* Find(const StoryView& view, StoryAction::Kind kind, size_t nth = 0) {
  for (const StoryAction& a : view.actions) {
    if (a.kind != kind) continue;
    if (nth-- == 0) return &a;
  }
  return nullptr;
}

enum class Outcome { Done, Quit, NotDone };

/// The save slots' lines: "l" lists them, "s N" saves into slot N, "l N" loads it.
Outcome Slots(const std::string& line, const StoryView& view, Screen& screen) {
  Sys::SaveAndLoadSys* saves = Sys::SaveAndLoadSys::Instance();
  if (!saves) {
    screen.Say("（这个场景没有存档）");
    return Outcome::NotDone;
  }
  if (line == "l") {
    std::optional<Model::SaveData> data = saves->ReadSaveData();
    if (!data || data->ArchiveList.empty()) {
      screen.Say("（还没有存档）");
      return Outcome::NotDone;
    }
    for (size_t n = 0; n < data->ArchiveList.size(); ++n) {
      const Model::Archive& slot = data->ArchiveList[n];
      screen.Say("  " + std::to_string(n) + " 号档" + (n == 0 ? "（自动）" : "") + "：" +
                 (slot.CurrentPlot.SceneName.empty() ? "空" : slot.CurrentPlot.SceneName + "　" + slot.Date));
    }
    return Outcome::NotDone;
  }
  std::optional<int32_t> slot = TextUtil::ParseInt32(line.substr(2));
  if (!slot || *slot < 0 || *slot >= Sys::SaveAndLoadSys::kSlotCount) {
    screen.Say("（存档号是 0–" + std::to_string(Sys::SaveAndLoadSys::kSlotCount - 1) + "，0 号也是自动存档）");
    return Outcome::NotDone;
  }
  const std::string number = std::to_string(*slot);
  if (line[0] == 's') {
    if (!view.story) {
      screen.Say("（回到剧情里才能存档）");
      return Outcome::NotDone;
    }
    std::optional<std::string> scene = saves->Save(*slot);
    screen.Say(scene ? "（已存到 " + number + " 号档：" + *scene + "）" : "（没有存成 " + number + " 号档）");
    return Outcome::NotDone;
  }
  if (!saves->Load(*slot)) return Outcome::NotDone;
  screen.Forget();
  screen.Say("（读取了 " + number + " 号档）");
  return Outcome::Done;
}

/// Carries out one line of the player's.
Outcome Handle(const std::string& raw, const StoryView& view, engine::ScriptDriver& driver, Screen& screen) {
  const std::string line = TextUtil::Trim(raw);
  auto run = [&](const StoryAction* action, const std::string& said) {
    if (!RunAction(driver, *action)) {
      screen.Say("（这一步没有做成：" + action->command + "）");
      return Outcome::NotDone;
    }
    if (!said.empty()) screen.Say(said);
    return Outcome::Done;
  };
  if (line == "q" || line == "quit" || line == "exit") return Outcome::Quit;
  if (line == "h" || line == "?" || line == "help") {
    screen.Say("回车：点一下（翻到下一句）· 数字：选择 · t：点场景里的目标 · d：替你完成拖动 · "
               "i 名字：在他周围画墨线 · m：在设置里关掉音效 · s 1：存到 1 号档 · l 1：读 1 号档 · l：列出存档 · "
               "q：退出");
    return Outcome::NotDone;
  }
  if (line.empty()) {
    if (const StoryAction* tap = Find(view, StoryAction::Kind::Tap)) return run(tap, "");
    screen.Say(view.choices.empty() ? "（这里不能点，输入 h 看说明）" : "（请输入选项的编号）");
    return Outcome::NotDone;
  }
  // The pointer's set-piece moves, done for the player.
  const struct {
    const char* key;
    StoryAction::Kind kind;
    const char* none;
    const char* done;
  } pointer[] = {{"t", StoryAction::Kind::PressTarget, "（场景里没有可以点的地方）", "（你点了场景里的%）"},
                 {"d", StoryAction::Kind::Drag, "（场景里没有要拖的东西）", "（已替你把 % 拖到目标里）"}};
  for (const auto& move : pointer) {
    if (line != move.key) continue;
    const StoryAction* action = Find(view, move.kind);
    if (!action) {
      screen.Say(move.none);
      return Outcome::NotDone;
    }
    std::string said = move.done;
    const bool spot = action->label == GameData::Scripts::Sys::ScriptSys::POINT_TARGET;
    said.replace(said.find('%'), 1, spot ? "目标" : " " + action->label);
    return run(action, said);
  }
  if (line == "l" || line.starts_with("s ") || line.starts_with("l ")) return Slots(line, view, screen);
  if (line == "m") {
    const StoryAction* mute = Find(view, StoryAction::Kind::MuteSound);
    if (!mute) {
      screen.Say(view.story ? "（音效已经关了）" : "（回到剧情里才能改设置）");
      return Outcome::NotDone;
    }
    run(mute, "（在设置里把音效关了）");
    return Outcome::NotDone;
  }
  if (line == "i" || line.starts_with("i ")) {
    const std::string name = TextUtil::Trim(line.substr(1));
    for (const StoryAction& a : view.actions) {
      if (a.kind == StoryAction::Kind::Draw && (name.empty() || a.label == name)) {
        return run(&a, "（替你在 " + a.label + " 周围画了一圈墨线）");
      }
    }
    screen.Say("（现在不能在" + (name.empty() ? std::string("这里") : " " + name + " 周围") + "画墨线）");
    return Outcome::NotDone;
  }
  if (std::optional<int32_t> number = TextUtil::ParseInt32(line)) {
    if (view.startMenu && *number == 1) return run(Find(view, StoryAction::Kind::Start), "（新游戏）");
    const StoryAction* choice = *number >= 1 ? Find(view, StoryAction::Kind::Choose, static_cast<size_t>(*number - 1))
                                             : nullptr;
    if (choice) return run(choice, "（你选了：" + choice->label + "）");
    screen.Say("（没有第 " + line + " 项）");
    return Outcome::NotDone;
  }
  screen.Say("（看不懂「" + line + "」，输入 h 看说明）");
  return Outcome::NotDone;
}

}  // namespace

int RunTerminal(engine::HeadlessApp& app, engine::ScriptDriver& driver, int input, std::ostream& out,
                const TerminalOptions& options) {
  Screen screen(out, options.colour);
  LineReader reader(input);
  ScreenWatch watch;
  bool prompted = false;
  double lastWaiting = 0;
  const auto frame = std::chrono::duration<double>(app.FrameSeconds());
  while (true) {
    const auto frameStart = Clock::now();
    app.Step();
    const double now = app.GetRuntime().GetClock().Time();
    StoryView view = ReadStoryView();
    screen.Show(view);
    const bool waiting = watch.Waits(view);
    if (waiting) lastWaiting = now;
    if (!waiting) prompted = false;
    if (waiting && !prompted) {
      screen.Prompt(view);
      prompted = true;
    }
    if (options.realTime) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(frame - (Clock::now() - frameStart));
      reader.Poll(static_cast<int>(std::max<int64_t>(left.count(), 0)));
    } else if (waiting && !reader.HasLine()) {
      reader.Poll(-1);
    }
    // "q" acts at once; every other line waits until the screen waits for one.
    if (reader.FrontIs("q")) return 0;
    if (waiting && reader.HasLine()) {
      Outcome outcome = Handle(*reader.Pop(), view, driver, screen);
      if (outcome == Outcome::Quit) return 0;
      if (outcome == Outcome::Done) watch.Reset();
      if (outcome == Outcome::NotDone) screen.Prompt(view, true);
      continue;
    }
    if (reader.Ended() && waiting) {
      screen.Say("（输入结束）");
      return 0;
    }
    if (!options.realTime && now - lastWaiting > kStallSeconds) {
      screen.Say("（画面等了十分钟，没有可做的事）");
      return 1;
    }
  }
}

}  // namespace GameData::Scripts
