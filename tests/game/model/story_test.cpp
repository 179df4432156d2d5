// The story model stepped without a scene: every kind of item, every gate, the scene scripts and
// the set pieces, each case a story, the player's steps and what the last step shows and leaves.
#include "game/model/story.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/model/plot_builders.h"
#include "game/model/shown_text.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using Model::Beats;
using Model::Story;
using Model::StoryState;
namespace beat = Model::beat;

// Inherits from the lambdas and brings their call operators into one overload set, from which
// std::visit picks by the type of the beat. A new kind of beat needs its own lambda in Digest, or
// the visit does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets Overloaded{...} work out its bases from the lambdas, whose types have no name to write out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A stream drops trailing zeros, so 1.5 prints as 1.5 and 1.0 as 1, where std::to_string would
// give 1.000000 and clutter the expected texts.
std::string Number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

/// What the beats ask of the views, in a line: "shown c1-a · line c1-a".
std::string Digest(const Beats& beats) {
  // The pieces keep the order of the beats, so a comparison with the digest also checks the order
  // in which the views are asked, such as the sound cut before the new line.
  std::string out;
  for (const Model::Beat& b : beats) {
    std::string piece = std::visit(
        Overloaded{
            [](const beat::Shown& s) { return "shown " + s.plotId; },
            [](const beat::FadeIn& f) { return "in " + Number(f.seconds); },
            [](const beat::FadeOut& f) { return "out " + Number(f.seconds); },
            [](const beat::Sound& s) {
              // The lambda declares no return type, so its returns must agree on std::string; a
              // bare "cut" would be a const char* and not compile.
              switch (s.op) {
                case Model::SoundOp::StopInterface: return std::string("cut");
                case Model::SoundOp::OneShot: return "once " + s.path;
                case Model::SoundOp::Loop: return "loop " + s.path;
                case Model::SoundOp::StopLoop: return std::string("unloop");
                case Model::SoundOp::Music: return "music " + s.path;
              }
              return std::string();
            },
            [](const beat::Line& l) { return "line " + l.item->PlotId + (l.takesTaps ? "" : " blocked"); },
            [](const beat::Narration& n) { return "narration " + n.item->PlotId; },
            [](const beat::Choices& c) {
              // The indexes run together without a separator: choices 0 and 1 read "01". This is
              // clear only for options of up to ten choices.
              std::string offered;
              for (const Model::OfferedChoice& choice : c.offered) offered += std::to_string(choice.index);
              return "choices " + offered;
            },
            [](const beat::SceneChange& s) { return "scene " + s.scene.place + "/" + s.scene.date; },
            [](const beat::Card& c) {
              // A date card is given without its text, as the scene piece before it already
              // carries the date; other cards are told apart by their words.
              return c.kind == beat::Card::Kind::Date ? std::string("card") : "card " + c.text;
            },
            [](const beat::Book& b) { return "book " + b.item->PlotId; },
            [](const beat::StageChange&) { return std::string("stage"); },
            [](const beat::Effect& e) { return "ef " + e.name; },
            [](const beat::TakesTaps& t) { return std::string(t.takes ? "taps" : "no taps"); },
            [](const beat::Menu& m) { return std::string(m.ended ? "end" : "menu"); },
            [](const beat::Fault& f) { return "fault " + f.tip; },
            [](const beat::EffectsBack& e) { return "effects back: " + e.tip; },
            [](const beat::Restored&) { return std::string("restored"); },
        },
        b);
    out += (out.empty() ? "" : " · ") + piece;
  }
  return out;
}

/// Where the story stands and what it holds: "c1-b | s 钥匙=true | p 勇气=1 | 危+(1,2)".
std::string StateDigest(const StoryState& state) {
  // Switches, properties and actors follow in the order their containers give them, so the
  // expected texts depend on that order too.
  std::string out = state.plotId;
  for (const auto& [id, value] : state.switches) out += " | s " + id + "=" + value;
  for (const auto& [id, value] : state.properties) {
    // A new game starts with both properties at 0, and leaving zeros out keeps them from filling
    // the expected texts. The price is that a property at 0 and an absent one look alike.
    if (value != 0) out += " | p " + id + "=" + std::to_string(value);
  }
  for (const Model::StageActor& a : state.stage) {
    // The marks after an actor: + for a ring, then the position, ! when a press fires the hidden
    // event, -> and the item a press jumps to, ~ when it can be dragged now, * when it is tagged
    // as a target. So 兵+(5,5) is 兵 with a ring at 5,5.
    out += " | " + a.name + (a.ring ? "+" : "") + "(" + Number(a.position.x) + "," + Number(a.position.y) + ")";
    if (a.press == Model::ActorPress::HiddenEvent) out += "!";
    if (a.press == Model::ActorPress::Jump) out += "->" + a.jumpTo;
    // A drag kind alone is not enough: the actor must also take the pointer to count as one the
    // player can drag.
    if (a.drag != Model::ActorDrag::None && a.pointer) out += "~";
    if (a.tag == "Target") out += "*";
  }
  return out;
}

// Given lays out a story, Do turns a word into a call on the model and hands back its beats, and
// the digests make beats and state comparable as text. The story works on the state member itself,
// so a test can read or change that between steps.
class StoryTest : public ::testing::Test {
 protected:
  StoryTest() { NoltFramework::Util::NoltLog::InitEngine(); }

  /// The chapters as the story's plot data, the story in chapter 1; a cast with 勇气 and 细心.
  void Given(std::vector<std::vector<Model::PlotItem>> chapters, std::vector<std::string> titles = {}) {
    auto data = std::make_shared<Model::PlotData>();
    for (size_t n = 0; n < chapters.size(); ++n) {
      Model::Chapter chapter;
      // The id comes from the position in the list, so a case that plays in chapter 3 puts two
      // empty chapters before it to have its items land in c3.
      chapter.Id = "c" + std::to_string(n + 1);
      // Titles may be fewer than chapters; those beyond the list stay without one.
      if (n < titles.size()) chapter.Title = titles[n];
      // The lists can be moved from because the parameter is a copy, and the table row passed in
      // stays whole.
      chapter.PlotItemList = std::move(chapters[n]);
      data->ChapterList.push_back(std::move(chapter));
    }
    // Many cases begin with "at" and never start a new game, so the state is marked as started
    // here.
    state.started = true;
    story.SetPlotData(std::move(data));
    // These amounts reach the state through the step "new" only. Cases with a property gate
    // therefore begin with it, since a property that is not set lets the item show.
    cast.characterList = {{"林栖", {"林", "0", "", {{"勇气", 0}, {"细心", 0}}}}};
  }

  /// One step of the player's (or of time), as a word: new, tap, choose N, hidden, press NAME,
  /// drag NAME (dropped on the target), miss NAME (dropped beside it), hit NAME, wait SECONDS,
  /// chapter N (the story stands in it), at ID (the story arrives there), skip, present, mute,
  /// script TEXT.
  Beats Do(const std::string& step) {
    std::istringstream words(step);
    std::string verb, rest;
    words >> verb;
    std::getline(words, rest);
    // After the verb is read the rest still begins with the space between them: "choose 1" leaves
    // " 1". Only the ends are trimmed, so spaces inside a script's text stay.
    rest = NoltFramework::Util::TextUtil::Trim(rest);
    // Turns the name in the step into the id the model's calls take, using the first actor of that
    // name on the stage.
    auto actor = [&]() -> int32_t {
      for (const Model::StageActor& a : story.State().stage) {
        if (a.name == rest) return a.id;
      }
      // The failure is recorded without stopping, so the step goes on with -1 and the message
      // names the actor that was not there.
      ADD_FAILURE() << "no actor " << rest;
      return -1;
    };
    if (verb == "new") return story.NewGame(&cast, 1);
    if (verb == "tap") return story.Tap();
    if (verb == "choose") return story.Choose(std::stoi(rest));
    if (verb == "hidden") return story.Hidden();
    if (verb == "press") return story.Press(actor());
    // One gesture is two calls, Grab and then Drop, whose flag says whether the actor landed on
    // the target. The beats of both are joined so that the step shows the whole gesture.
    if (verb == "drag" || verb == "miss") {
      const int32_t id = actor();
      Beats beats = story.Grab(id);
      Beats dropped = story.Drop(id, verb == "drag");
      beats.insert(beats.end(), dropped.begin(), dropped.end());
      return beats;
    }
    if (verb == "hit") return story.Hit(rest);
    if (verb == "wait") return story.Update(std::stof(rest));
    if (verb == "skip") return story.Skip();
    if (verb == "present") return story.Present();
    if (verb == "script") return story.Script(rest);
    // The mute yields no beats, so as the last step of a case it would leave an empty digest.
    if (verb == "mute") {
      story.SetEffectsMuted(true);
      return {};
    }
    // Changing the id by hand is not enough; IndexChapter has to follow so that the story finds
    // the items of that chapter. No item is entered, which is left to a later "at".
    if (verb == "chapter") {
      story.State().chapterId = "c" + rest;
      EXPECT_TRUE(story.IndexChapter());
      return {};
    }
    // Enter treats this as a real arrival: the item's gate is walked and its events are applied,
    // so the story may come to rest on another item than the one named.
    if (verb == "at") {
      story.State().plotId = rest;
      return story.Enter();
    }
    // A mistyped verb fails the test instead of passing as a step without beats.
    ADD_FAILURE() << "no step " << step;
    return {};
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  Model::Characters cast;
  StoryState state;
  // Bound to state for its whole life, so state has to be declared first, and the table test
  // refills it in place instead of replacing it.
  Story story{state};
};

// A row is played from a fresh state. Only the beats of the last step are compared, so what an
// earlier step did has to show in the state at the end.
struct Case {
  const char* name;
  std::vector<std::vector<Model::PlotItem>> chapters;
  std::vector<std::string> steps;
  std::string shows;  ///< the last step's beats
  std::string after;  ///< the state after it
};

// The item is taken by value, changed and returned, so a row can adjust a few fields inside an
// initializer list without a named variable.
Model::PlotItem With(Model::PlotItem item, auto&& change) {
  change(item);
  return item;
}

// Each row lays out its own chapters and is played to its last step, where both digests must match
// exactly. An empty shows is an expectation too: the step was refused or changed nothing on
// screen.
TEST_F(StoryTest, EveryKindOfItemAndEveryGateStepsAsThePlayerSeesIt) {
  const Model::PlotItem book = Page("c1-p1", "c1-a", "手记", "写下");
  // The greeting of Qiro, then two items with a bell each.
  const std::vector<Model::PlotItem> greetingAndBells = {
      With(Line("c4-a", "c4-b", "你好"), [](auto& i) { i.ScriptId = "SayHelloToQiro"; }),
      With(Line("c4-b", "c4-c", "钟"), [](auto& i) { i.AudioPath = "UI/Bell.mp3"; }),
      With(Line("c4-c", "end", "钟"), [](auto& i) { i.AudioPath = "UI/Bell.mp3"; })};
  const Case cases[] = {
      {"a new game opens the chapter's book", {{book, Line("c1-a", "end", "一")}}, {"new"}, "shown c1-p1 · book c1-p1",
       "c1-p1"},
      {"a tap on the book goes on to its next item",
       {{book, Line("c1-a", "end", "一")}},
       {"new", "tap"},
       "shown c1-a · cut · line c1-a",
       "c1-a"},
      {"a dated scene shows itself, its card, then the next item",
       {{Page("c1-p1", "c1-s", "手记", "写下"), Place("c1-s", "c1-a", "营地", "霜降"), Line("c1-a", "end", "到了")}},
       {"new", "tap"},
       "shown c1-s · cut · scene 营地/霜降 · card · shown c1-a · cut · line c1-a",
       "c1-a"},
      {"an undated scene keeps the last date and moves on at once",
       {{Place("c1-s", "c1-t", "营地", "霜降"), Place("c1-t", "c1-a", "城门"), Line("c1-a", "end", "到了")}},
       {"at c1-s"},
       "shown c1-s · cut · scene 营地/霜降 · card · shown c1-t · cut · scene 城门/霜降 · shown c1-a · cut · line c1-a",
       "c1-a"},
      {"a narration's tap goes on, without being the last dialogue",
       {{Narration("c1-n", "c1-a", "夜深"), Line("c1-a", "end", "一")}},
       {"at c1-n", "tap"},
       "shown c1-a · cut · line c1-a",
       "c1-a"},
      {"an item's Hide fades before the next shows; Show fades back",
       {{With(Line("c1-a", "c1-b", "甲"), [](auto& i) { i.Hide = 1; }),
         With(Line("c1-b", "end", "乙"), [](auto& i) { i.Show = 1.5f; })}},
       {"at c1-a", "tap"},
       "out 1 · in 1.5 · shown c1-b · cut · line c1-b",
       "c1-b"},
      {"an unset SwitchBool gate sends the story to its NoMatch item",
       {{With(Line("c1-a", "c1-x", "锁"), [](auto& i) { i.GetEvents = Gate(EventType::SwitchBool, "钥匙", "true", "c1-b"); }),
         Line("c1-b", "end", "开"), Line("c1-x", "end", "错")}},
       {"at c1-a"},
       "shown c1-b · cut · line c1-b",
       "c1-b"},
      {"a held SwitchValue lets the item show; a mismatch goes to NoMatch",
       {{With(Line("c1-a", "c1-b", "甲"), [](auto& i) { i.SetEvents = Sets({SetSwitch("路", "东")}); }),
         With(Line("c1-b", "end", "东路"), [](auto& i) { i.GetEvents = Gate(EventType::SwitchValue, "路", "东", "c1-c"); }),
         With(Line("c1-c", "end", "西路"), [](auto& i) { i.GetEvents = Gate(EventType::SwitchValue, "路", "西", "c1-d"); }),
         Line("c1-d", "end", "别处")}},
       {"at c1-a", "tap", "at c1-c"},
       "shown c1-d · cut · line c1-d",
       "c1-d | s 路=东"},
      {"a short property skips the item; one that reaches shows it",
       {{With(Line("c1-a", "c1-b", "甲"), [](auto& i) { i.SetEvents = Sets({AddTo("勇气", "1")}); }),
         With(Line("c1-b", "c1-c", "需要二"), [](auto& i) { i.GetEvents = Gate(EventType::Property, "勇气", "2"); }),
         With(Line("c1-c", "end", "需要一"), [](auto& i) { i.GetEvents = Gate(EventType::Property, "勇气", "1"); })}},
       {"new", "at c1-a", "tap"},
       "shown c1-c · cut · line c1-c",
       "c1-c | p 勇气=1"},
      {"an option offers the choices its gates allow; a choice applies its events",
       {{With(Choices("c1-o", {Choice("甲", "c1-a"), Choice("乙", "c1-b"), Choice("丙", "c1-a")}),
              [](auto& i) {
                // Applied when the choice is taken, before the next item shows: 勇气 goes from 0 to
                // 2.
                i.Option->SelectList[0].SetEvents = Sets({AddTo("勇气", "2")});
                // The new game leaves 勇气 at 0, short of 1, so this choice is not offered.
                i.Option->SelectList[1].GetEvents = Gate(EventType::Property, "勇气", "1");
              }),
         Line("c1-a", "c1-o2", "甲走了"), With(Choices("c1-o2", {Choice("丁", "end"), Choice("戊", "c1-b")}), [](auto& i) {
           i.Option->SelectList[0].GetEvents = Gate(EventType::Property, "勇气", "2");
         }),
         Line("c1-b", "end", "乙")}},
       {"new", "at c1-o", "choose 0"},
       "shown c1-a · cut · line c1-a",
       "c1-a | p 勇气=2"},
      {"a choice the option does not offer is refused",
       {{With(Choices("c1-o", {Choice("甲", "c1-a"), Choice("乙", "c1-a")}),
              [](auto& i) { i.Option->SelectList[1].GetEvents = Gate(EventType::Property, "勇气", "1"); }),
         Line("c1-a", "end", "甲")}},
       {"new", "at c1-o", "choose 1"},
       "",
       "c1-o"},
      {"the option's hidden choice is taken by its target",
       {{With(Choices("c1-o", {Choice("甲", "c1-a"), Choice("乙", "c1-a"), Choice("暗", "c1-h", EventType::SpecialHide)}),
              [](auto& i) {
                // SpecialHide keeps this choice for the target on the stage. Pressing PointTarget
                // takes it, applies its switch and leads to c1-h, and the target is gone
                // afterwards.
                i.Option->SelectList[2].SetEvents = Sets({SetSwitch("画线", "true")});
                // The last two numbers place the target, which reads back as PointTarget(10,20) in
                // the case where it is still standing.
                i.Script = "point:50,50,10,20";
              }),
         Line("c1-a", "end", "甲"), Line("c1-h", "end", "暗路")}},
       {"new", "at c1-o", "press PointTarget"},
       "shown c1-h · cut · line c1-h · stage",
       "c1-h | s 画线=true"},
      {"a line's hidden event waits for its target; a tap passes it by",
       {{With(Line("c1-a", "c1-b", "光"),
              [](auto& i) {
                // A tap leaves these events alone, so 铜铃 stays unset, the SwitchBool gate of c1-b
                // sends the story to its NoMatch "end", and neither the switch nor 细心 shows in the
                // state.
                i.SetEvents = Sets({SetSwitch("铜铃", "true"), AddTo("细心", "1")}, EventType::SpecialHide);
                i.Script = "point:50,50,10,20";
              }),
         With(Line("c1-b", "end", "乙"), [](auto& i) { i.GetEvents = Gate(EventType::SwitchBool, "铜铃", "true", "end"); })}},
       {"new", "at c1-a", "tap"},
       "stage · end",
       "end"},
      {"the same hidden event, taken",
       {{With(Line("c1-a", "c1-b", "光"),
              [](auto& i) {
                // Here the step "hidden" fires the same events: 铜铃 becomes true, 细心 goes to 1, and
                // the gate of c1-b now matches and lets it show. Unlike a tap, this leaves the
                // target standing.
                i.SetEvents = Sets({SetSwitch("铜铃", "true"), AddTo("细心", "1")}, EventType::SpecialHide);
                i.Script = "point:50,50,10,20";
              }),
         With(Line("c1-b", "end", "乙"), [](auto& i) { i.GetEvents = Gate(EventType::SwitchBool, "铜铃", "true", "end"); })}},
       {"new", "at c1-a", "hidden"},
       "shown c1-b · cut · line c1-b",
       "c1-b | s 铜铃=true | p 细心=1 | PointTarget(10,20)!"},
      {"end goes back to the start menu", {{Line("c1-a", "end", "完")}}, {"at c1-a", "tap"}, "end", "end"},
      {"next- fades into the next chapter's book, keeping the switches",
       {{With(Line("c1-a", "next-c2", "完"), [](auto& i) { i.SetEvents = Sets({SetSwitch("走过", "true")}); })},
        {Page("c2-p1", "end", "卷二", "二")}},
       {"new", "at c1-a", "tap"},
       "out 2 · shown c2-p1 · book c2-p1",
       "c2-p1 | s 走过=true"},
      {"a chapter the story lacks is a fault", {{Line("c1-a", "next-c2", "完")}}, {"new", "at c1-a", "tap"},
       "out 2 · menu · fault 读取 PlotData 失败：没有第 2 章的剧情", "next-c2"},
      {"an id that names no item goes back to the menu", {{Line("c1-a", "c1-gone", "甲")}}, {"at c1-a", "tap"}, "menu",
       "c1-gone"},
      {"redirects in a circle stop at the depth guard",
       {{With(Line("c1-a", "c1-b", "甲"), [](auto& i) { i.GetEvents = Gate(EventType::SwitchBool, "x", "true", "c1-b"); }),
         With(Line("c1-b", "c1-a", "乙"), [](auto& i) { i.GetEvents = Gate(EventType::SwitchBool, "x", "true", "c1-a"); })}},
       {"at c1-a"},
       "menu",
       "c1-a"},
      {"a looping sound goes on through later items until one stops it",
       {{With(Line("c1-a", "c1-b", "雨"), [](auto& i) {
           // A path without a type plays once, so a loop has to name its type. The "cut" on
           // entering an item is a different operation from the "unloop" that ends this sound,
           // which is why the last step shows both.
           i.AudioType = Model::AudioType::LoopUi;
           i.AudioPath = "UI/Rain.mp3";
         }),
         With(Line("c1-b", "c1-c", "钟"), [](auto& i) { i.AudioPath = "UI/Bell.mp3"; }),
         With(Line("c1-c", "end", "停"), [](auto& i) { i.AudioType = Model::AudioType::StopLoopUi; })}},
       {"at c1-a", "tap", "tap"},
       "shown c1-c · cut · unloop · line c1-c",
       "c1-c"},
      {"a one-shot and the music",
       {{With(Line("c1-a", "end", "钟"), [](auto& i) { i.AudioPath = "UI/Bell.mp3"; }),
         With(Line("c1-m", "end", "乐"), [](auto& i) {
           // The type alone decides the beat: the same kind of path that gives "once" for c1-a
           // gives "music" here.
           i.AudioType = Model::AudioType::Bgm;
           i.AudioPath = "Calm.mp3";
         })}},
       {"at c1-a", "at c1-m"},
       "shown c1-m · cut · music Calm.mp3 · line c1-m",
       "c1-m"},
      {"scripts stand, ring, move and release the stage's actors",
       {{Line("c1-a", "end", "甲")}},
       {"new", "script ins:危+,1,2|兵,3,4|BlackMask,0,0;ins-ar:兵,2;mr:危,9,9,1;move:兵,5,5,1;rel:BlackMask;pro:勇气,3"},
       "stage",
       "c1-p1 | p 勇气=3 | 危+(9,9) | 兵+(5,5)"},
      {"and time passes for them",
       {{Line("c1-a", "end", "甲")}},
       {"new", "script ins:危+,1,2|兵,3,4;ins-ar:兵,2;mr:危,9,9,1", "wait 1.5"},
       "stage",
       "c1-p1 | 兵+(3,4)"},
      {"a timed ring goes off when its seconds are up",
       {{Line("c1-a", "end", "甲")}},
       {"new", "script ins:兵,3,4;ins-ar:兵,2", "wait 2.1"},
       "stage",
       "c1-p1 | 兵(3,4)"},
      {"a tappable character jumps the story, once",
       {{With(Line("c1-a", "end", "甲"), [](auto& i) { i.Script = "ins:Qiro,0,0;insUIListener:Qiro"; }),
         Line("insUIListener-Qiro", "end", "你好")}},
       {"at c1-a", "press Qiro"},
       "shown insUIListener-Qiro · cut · line insUIListener-Qiro · stage",
       "insUIListener-Qiro | Qiro(0,0)"},
      {"a dialogue tap clears the tap targets and records the last dialogue",
       {{With(Line("c1-a", "c1-b", "甲"), [](auto& i) { i.Script = "ins:危,0,0;point:50,50,1,1"; }),
         Line("c1-b", "end", "乙")}},
       {"at c1-a", "tap"},
       "stage · shown c1-b · cut · line c1-b",
       "c1-b | 危(0,0)"},
      {"the door held: the hidden event fires and 危 stays by it",
       {{}, {}, {With(Line("c3-a", "c3-b", "门"),
              [](auto& i) {
                // The starting place matters for the result: when the door is held 危 ends at
                // 509,56 and not here.
                i.Script = "ins:危,700,214";
                i.ScriptId = "RepairTheDoor";
                // A drop on the target fires this hidden event, which sets the switch and moves
                // the story on to c3-b.
                i.SetEvents = Sets({SetSwitch("c3-顶门", "true")}, EventType::SpecialHide);
              }),
         Line("c3-b", "end", "顶住了")}},
       {"chapter 3", "at c3-a", "drag 危"},
       "stage · shown c3-b · cut · line c3-b",
       "c3-b | s c3-顶门=true | 危(509,56)"},
      {"the door missed: 危 goes back to where it stood",
       {{}, {}, {With(Line("c3-a", "c3-b", "门"),
              [](auto& i) {
                // A drop beside the target brings 危 back to exactly this place. It can still be
                // dragged and the target still stands, so the player may try again.
                i.Script = "ins:危,700,214";
                i.ScriptId = "RepairTheDoor";
              }),
         Line("c3-b", "end", "顶住了")}},
       {"chapter 3", "at c3-a", "miss 危"},
       "once UI/Slip.mp3 · stage",
       "c3-a | 危(700,214)~ | PointTarget(347,137)"},
      {"the barrage blocks the box, tags its targets and a hit on 兵 sets its switch",
       {{}, {}, {With(Line("c3-a", "c3-b", "枪"),
              [](auto& i) {
                // 慕 is the one who fires and gets no target mark; the other five are tagged when
                // the set piece starts.
                i.Script = "ins:慕,-700,0|兵,300,0|危,300,200|巡,300,-200|逻,600,100|营,600,-100";
                // While the box is blocked a tap yields no beats and the story stays on c3-a, but
                // the hit still counts and leaves its own switch for 兵.
                i.ScriptId = "FjmOutbreakByYsg";
              }),
         With(Line("c3-b", "end", "停"), [](auto& i) { i.Script = "rel:tid"; })}},
       {"new", "chapter 3", "at c3-a", "hit 兵", "tap"},
       "",
       "c3-a | s c3-FjmOutbreakByYsg=false | s c3-中弹-兵=true | 慕(-700,0) | 兵(300,0)* | 危(300,200)* | 巡(300,-200)* | 逻(600,100)* | "
       "营(600,-100)*"},
      {"the barrage's box takes taps after four seconds, when 慕 has aimed and fired; rel:tid ends it",
       {{}, {}, {With(Line("c3-a", "c3-b", "枪"),
              [](auto& i) {
                // The same cast as in the case before, now left to time: after 4.1 seconds 兵 has
                // lost its target mark, the other four keep theirs, and the tap goes on to c3-b.
                i.Script = "ins:慕,-700,0|兵,300,0|危,300,200|巡,300,-200|逻,600,100|营,600,-100";
                i.ScriptId = "FjmOutbreakByYsg";
              }),
         With(Line("c3-b", "end", "停"), [](auto& i) { i.Script = "rel:tid"; })}},
       {"new", "chapter 3", "at c3-a", "wait 4.1", "tap"},
       "shown c3-b · cut · stage · line c3-b",
       "c3-b | 慕(-700,0) | 兵(300,0) | 危(300,200)* | 巡(300,-200)* | 逻(600,100)* | 营(600,-100)*"},
      {"the chase caught: 危 stays where it is put",
       {{}, {}, {}, {With(Line("c4-a", "c4-b", "追"),
              [](auto& i) {
                i.Script = "ins:危,-600,-100";
                i.ScriptId = "WyaRunEastByFyf";
                // Fired by the drop on the target, which also moves the story to c4-b. The wait of
                // 5 seconds afterwards is longer than the four after which a missed 危 disappears,
                // so it shows that a caught one stays.
                i.SetEvents = Sets({SetSwitch("追上", "true")}, EventType::SpecialHide);
              }),
         Line("c4-b", "end", "追上了")}},
       {"chapter 4", "at c4-a", "wait 1", "drag 危", "wait 5"},
       "",
       "c4-b | s 追上=true | 危(561,350)"},
      {"the chase missed runs again, and 危 is gone four seconds later",
       {{}, {}, {}, {With(Line("c4-a", "c4-b", "追"),
              [](auto& i) {
                // The waits bound the four seconds from both sides: 3.9 is still short of them,
                // and the further 0.2 makes 4.1. The removal thus falls into the last step and
                // gives its "stage"; any earlier and that step would be empty.
                i.Script = "ins:危,-600,-100";
                i.ScriptId = "WyaRunEastByFyf";
              }),
         Line("c4-b", "end", "追上了")}},
       {"chapter 4", "at c4-a", "wait 2", "miss 危", "wait 3.9", "wait 0.2"},
       "stage",
       "c4-a | PointTarget(516,400)"},
      {"greeting Qiro with the sound off sets its switch",
       {{}, {}, {}, greetingAndBells},
       {"new", "mute", "chapter 4", "at c4-a"},
       "shown c4-a · cut · line c4-a",
       "c4-a | s c4-关闭音效和Qiro打招呼=true"},
      {"after the muted greeting the story's next sound turns the effects back on first",
       {{}, {}, {}, greetingAndBells},
       {"new", "mute", "chapter 4", "at c4-a", "at c4-b"},
       "shown c4-b · cut · effects back: 音效已调回原来的音量，好听见钟声 · once UI/Bell.mp3 · line c4-b",
       "c4-b | s c4-关闭音效和Qiro打招呼=true | s c4-音效已调回=true"},
      {"and only once: turned off again after the tip, they stay off",
       {{}, {}, {}, greetingAndBells},
       {"new", "mute", "chapter 4", "at c4-a", "at c4-b", "mute", "at c4-c"},
       "shown c4-c · cut · once UI/Bell.mp3 · line c4-c",
       "c4-c | s c4-关闭音效和Qiro打招呼=true | s c4-音效已调回=true"},
      {"the sound turned off without the greeting stays off",
       {{}, {}, {}, greetingAndBells},
       {"new", "mute", "chapter 4", "at c4-b"},
       "shown c4-b · cut · once UI/Bell.mp3 · line c4-b",
       "c4-b"},
      {"the developer skip passes items without their events up to the one before an option",
       {{Line("c1-a", "c1-b", "甲"),
         With(Line("c1-b", "c1-c", "乙"), [](auto& i) { i.SetEvents = Sets({AddTo("勇气", "1")}); }),
         Line("c1-c", "c1-o", "丙"), Choices("c1-o", {Choice("好", "end"), Choice("坏", "end")})}},
       {"new", "at c1-a", "skip"},
       "shown c1-c · cut · line c1-c",
       "c1-c"},
      {"present shows the item again and applies nothing",
       {{With(Line("c1-a", "end", "甲"), [](auto& i) {
          // Arriving at c1-a has already added 1. Were present to apply the events again, the
          // state would end with 勇气=2.
          i.SetEvents = Sets({AddTo("勇气", "1")});
          // The bell rings on arrival and must not ring again, so the expected beats hold the line
          // alone, without "once" or "shown".
          i.AudioPath = "UI/Bell.mp3";
        })}},
       {"new", "at c1-a", "present"},
       "line c1-a",
       "c1-a | p 勇气=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place because the story holds on to this object. It has to come before Given,
    // which marks the fresh state as started.
    state = StoryState{};
    // The mute belongs to the story and not to the StoryState, so the new state does not clear it,
    // and one case could silence the next.
    story.SetEffectsMuted(false);
    Given(c.chapters);
    Beats last;
    // Each step overwrites the beats of the one before, which leaves the last step's for the
    // comparison.
    for (const std::string& step : c.steps) last = Do(step);
    EXPECT_EQ(Digest(last), c.shows);
    EXPECT_EQ(StateDigest(state), c.after);
  }
}

// Only the first of the two chapters has a title, so one story covers both openings. The ending's
// card depends on the switch kEndingSwitch when the story reaches "end".
TEST_F(StoryTest, AChapterWithATitleOpensOnItsCardAndANamedEndingOnItsOwn) {
  Given({{Page("c1-p1", "c1-a", "手记", "写下"), Line("c1-a", "c1-b", "走吧。"), Line("c1-b", "end", "到了。")},
         {Page("c2-p1", "c2-a", "日志", "又一日"), Line("c2-a", "end", "天亮了。")}},
        {"雨夜来客"});
  // The card comes after the item is announced and before its book, and its text is the chapter
  // number in Chinese numerals, an empty line and the title.
  EXPECT_EQ(Digest(Do("new")), "shown c1-p1 · card 第一章\n\n雨夜来客 · book c1-p1");
  // The new game stands on the book; two taps reach c1-b, and the third follows its link to "end".
  Do("tap");
  Do("tap");
  EXPECT_EQ(Digest(Do("tap")), "end") << "an end with no ending named has no card: the story stops short";
  Do("new");
  Do("tap");
  Do("tap");
  // Set by hand just before the last tap, as an item's events would do during play.
  Model::SetSwitch(state, Story::kEndingSwitch, "归来");
  EXPECT_EQ(Digest(Do("tap")), "card 结局\n\n归来 · end");
  // In a translation the card names the ending in its language; the switch keeps its value.
  auto edition = std::make_shared<Model::PlotData>(*story.Data());
  // The edition is a copy of the running story's data, so only the ending's name differs. The key
  // is the switch's value, the mapped text is what the card shows.
  edition->EndingNames = {{"归来", "The Return"}};
  story.SetPlotData(edition);
  Do("new");
  Do("tap");
  Do("tap");
  Model::SetSwitch(state, Story::kEndingSwitch, "归来");
  EXPECT_EQ(Digest(Do("tap")), "card 结局\n\nThe Return · end");
  // The translated name is for the card alone; gates and saved values go on comparing with the
  // source word.
  EXPECT_EQ(*state.switches.Find(Story::kEndingSwitch), "归来");
  // Above ten the numerals change shape: 12 is 十二 without a leading 一, and 20 is 二十 with nothing
  // after the ten.
  EXPECT_EQ(Model::ChapterCardText(12, "钟声"), "第十二章\n\n钟声");
  EXPECT_EQ(Model::ChapterCardText(20, "钟声"), "第二十章\n\n钟声");
  // Entering the link itself changes chapter as a tap on the last item would. The digest also
  // holds other beats, so the checks search it for the parts that matter.
  const std::string next = Digest(Do("at next-c2"));
  EXPECT_NE(next.find("book c2-p1"), std::string::npos) << next;
  EXPECT_EQ(next.find("card"), std::string::npos) << "an untitled chapter opens on its book: " << next;
}

// Walks through a book, a dialogue, an option and a narration to the end, and checks after each
// step which kind of input the story waits for. The last dialogue and the history build up on the
// way and are checked from the same run.
TEST_F(StoryTest, TheOptionUnderALoadedLineAndTheWaitsOfEachKind) {
  Given({{Page("c1-p1", "c1-a", "手记", "写下"), Line("c1-a", "c1-o", "哪边？"),
          Choices("c1-o", {Choice("左", "c1-n"), Choice("右", "c1-n")}), Narration("c1-n", "end", "走了")}});
  Do("new");
  EXPECT_EQ(story.WaitingFor(), Model::Waiting::Book);
  Do("tap");
  EXPECT_EQ(story.WaitingFor(), Model::Waiting::Dialogue);
  Do("tap");
  EXPECT_EQ(story.WaitingFor(), Model::Waiting::Choice);
  // Recorded by the tap that left c1-a; Present needs it to put that line back under the choices.
  EXPECT_EQ(state.lastDialoguePlotId, "c1-a");
  // The line is drawn again but marked blocked, because at an option only a choice may move the
  // story.
  EXPECT_EQ(Digest(story.Present()), "line c1-a blocked · choices 01") << "the last line under the choices";
  Do("choose 1");
  EXPECT_EQ(story.WaitingFor(), Model::Waiting::Narration);
  Do("tap");
  EXPECT_EQ(story.WaitingFor(), Model::Waiting::Nothing);
  std::vector<std::string> history;
  for (const Model::HistoryEntry& e : state.history) history.push_back(e.plotId + ":" + e.text);
  // A choice is recorded under the option's id with the words picked, so index 1 gives 右. The call
  // to Present added nothing: c1-a appears once.
  EXPECT_EQ(history, (std::vector<std::string>{"c1-p1:写下", "c1-a:哪边？", "c1-o:右", "c1-n:走了"}));
}

}  // namespace
}  // namespace GameData::Scripts::testing
