// What players of the genre take for granted, played through the driver as a player would: the
// keys, the history, the way back, auto-advance, the skip of read lines, the game's time standing
// under a modal window, self-voicing and the text size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "framework/resource/serialize_opt.h"
#include "framework/ui/ui_manager.h"
#include "game/model/interface_text.h"
#include "game/model/story_edition.h"
#include "game/model/string_table.h"
#include "game/model/text_fit.h"
#include "game/service/audio_svc.h"
#include "game/service/preferences.h"
#include "game/service/voice_svc.h"
#include "game/sys/player_data.h"
#include "game/ui/history_wnd.h"
#include "game/ui/set_wnd.h"
#include "game/ui/story_fixture.h"
#include "support/temp_dir.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using Service::Preferences;

/// 到了 → 雨停了 → 走哪边？ with the choice 东 (路线=东, 勇气+2) or 西 → 天亮了 → end.
std::vector<std::vector<PlotItem>> Crossroads() {
  // The c1- ids chain by the second argument: c1-a leads to c1-b, then c1-q, then the choice c1-o,
  // whose two branches meet again at c1-end. Tests name these ids directly, so renaming or
  // reordering an item changes what their key counts reach.
  PlotItem pick = Choices("c1-o", {Choice("走东门", "c1-east"), Choice("走西门", "c1-west")});
  // The events hang on choice 0 alone. Taking 东 leaves traces in a switch and a property, taking 西
  // leaves none, and that difference lets a test see whether a rollback undid the choice.
  pick.Option->SelectList[0].SetEvents = Sets({SetSwitch("路线", "东"), AddTo("勇气", "2")});
  PlotItem rain = Narration("c1-b", "c1-q", "雨停了。");
  // 细心 goes up by 1 when the narration is played, so its value counts how many times that event
  // ran: 1 after a single pass, 2 if some path applied it twice.
  rain.SetEvents = Sets({AddTo("细心", "1")}, Model::EventType::Property);
  return {{Line("c1-a", "c1-b", "到了。"), rain, Line("c1-q", "c1-o", "走哪边？"), pick,
           Line("c1-east", "c1-end", "东门外没有人。"), Line("c1-west", "c1-end", "西门有灯。"),
           Line("c1-end", "end", "天亮了。")}};
}

// Each test starts from a new game on the Crossroads story but with no story window yet: it calls
// OpenAt to choose the item to stand on. A test needing another story calls SetStory and NewGame
// again before opening.
class ComfortsTest : public StoryFixture {
 protected:
  ComfortsTest() {
    SetStory(Crossroads());
    NewGame();
  }
  // The dump is taken afresh at each call and returned by value, so a copy kept across a Run shows
  // the state before it. Call this again after every driver line whose effect matters.
  Json Reading() { return Dump()["reading"]; }
  // A window that was never created counts as not shown, and so does one that exists but is
  // inactive itself or under an inactive parent. Tests can therefore ask about a window before
  // anything has opened it.
  bool Shown(UIWndType kind) {
    const NoltFramework::UIFram::WndBase* wnd = UIManager::Instance()->FindWnd(kind);
    return wnd && wnd->GetSceneObject()->ActiveInHierarchy();
  }
  // Goes through the preferences service rather than writing a field directly, the same way for
  // each setting, so a test sets a delay, a voice or a text size with one small lambda.
  void Prefer(const std::function<void(Preferences&)>& change) { Service::PrefsSvc::Instance()->Change(change); }
};

// Declared ahead because the two types need each other: KeyCase holds a callback taking a
// KeysTest, while KeysTest inherits from an interface parameterised on KeyCase.
class KeysTest;

// One row of the key table. The story window opens at the given item, the lines run in order, and
// the check then looks at the result; a check may run further driver lines itself, as the toggling
// cases do.
struct KeyCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and made of letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  const char* at;                  ///< the item the story window opens on
  std::vector<std::string> lines;  ///< driver lines, the last of them the key under test
  std::function<void(KeysTest&)> check;
};

// The using declarations turn the fixture's protected members public. The checks are lambdas
// outside the class, so without this they could not read the plot, the log or the dump. A new
// check that needs another helper needs another using line here.
class KeysTest : public ComfortsTest, public ::testing::WithParamInterface<KeyCase> {
 public:
  using ComfortsTest::Dump;
  using ComfortsTest::log;
  using ComfortsTest::Plot;
  using ComfortsTest::Run;
  using ComfortsTest::runtime;
  using ComfortsTest::Property;
  using ComfortsTest::Reading;
  using ComfortsTest::Shown;
  using ComfortsTest::Switch;
  using ComfortsTest::Wnd;
};

// Most cases start on c1-a, whose next item is c1-b, so a key that goes on shows as c1-b and one
// that is swallowed leaves c1-a. The choice cases start on c1-o, where key 1 stands for c1-east
// and key 2 for c1-west.
const KeyCase kKeys[] = {
    {"ReturnGoesOnFromALine", "c1-a", {"key return"}, [](auto& t) { EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-b"); }},
    {"SpaceGoesOnFromANarration", "c1-b", {"key space"}, [](auto& t) { EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-q"); }},
    {"TheWheelDownGoesOn", "c1-a", {"wheel down"}, [](auto& t) { EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-b"); }},
    {"ANumberTakesThatChoice", "c1-o", {"key 2"}, [](auto& t) { EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-west"); }},
    {"ANumberNoChoiceHasDoesNothing", "c1-o", {"key 3"}, [](auto& t) { EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-o"); }},
    {"ReturnAtAChoiceWithoutFocusTakesNone", "c1-o", {"key return"},
     [](auto& t) { EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-o"); }},
    {"DownThenReturnPressesTheFocusedChoice", "c1-o", {"key down", "key down", "key return"},
     [](auto& t) { EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-west"); }},
    {"EscapeOpensTheSettingsAndClosesThem", "c1-a", {"key escape"},
     [](auto& t) {
       EXPECT_TRUE(t.Shown(UIWndType::SetWnd));
       // The same key must now reach the settings window instead of the story, so the second press
       // belongs to the check and not to the lines that open it.
       t.Run("key escape");
       EXPECT_FALSE(t.Shown(UIWndType::SetWnd));
     }},
    {"KeysDoNothingUnderAWindow", "c1-a", {"tap PlotWnd/TopInfo/txtSet", "key return"},
     [](auto& t) {
       // Had the Return got through to the story beneath, the position would be c1-b.
       EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-a");
       EXPECT_TRUE(t.Shown(UIWndType::SetWnd));
     }},
    {"LOpensTheHistory", "c1-a", {"key l"}, [](auto& t) { EXPECT_TRUE(t.Shown(UIWndType::HistoryWnd)); }},
    {"TheWheelUpOpensTheHistoryAndTheWheelDownAtTheBottomClosesIt", "c1-a", {"wheel up"},
     [](auto& t) {
       EXPECT_TRUE(t.Shown(UIWndType::HistoryWnd));
       // The story has shown a single line so far, so the list has nothing further down to scroll
       // to and the first notch down closes it.
       t.Run("wheel down");
       EXPECT_FALSE(t.Shown(UIWndType::HistoryWnd));
       EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-a") << "the wheel closed the history, no more";
     }},
    {"PageUpRollsBackAndPageDownForward", "c1-a", {"key return", "key pageup"},
     [](auto& t) {
       // The Return before went to c1-b, so this shows a step back; the Page Down that follows
       // must find c1-b again rather than do nothing.
       EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-a");
       t.Run("key pagedown");
       EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-b");
     }},
    {"BackspaceRollsBack", "c1-a", {"key return", "key backspace"},
     [](auto& t) { EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-a"); }},
    {"ATogglesAuto", "c1-a", {"key a"}, [](auto& t) { EXPECT_TRUE(t.Reading()["auto"].template get<bool>()); }},
    {"TabSkipsNothingUnread", "c1-a", {"key tab"},
     [](auto& t) {
       // Being on screen does not make a line read: c1-a has just opened and still stops the skip.
       // The word template is needed because t is a generic lambda's parameter, so its type, and
       // that of the Json it returns, is dependent.
       EXPECT_FALSE(t.Reading()["skip"].template get<bool>()) << "it stopped at the unread line";
       EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-a");
       EXPECT_TRUE(t.log.Contains("跳过停在未读的一句"));
     }},
    {"HHidesTheInterfaceAndAnyKeyShowsItAgain", "c1-a", {"key h"},
     [](auto& t) {
       EXPECT_TRUE(t.Reading()["interfaceHidden"].template get<bool>());
       // The dump's texts hold what is visible, so a hidden line is a missing key and not an empty
       // string.
       EXPECT_EQ(t.Dump()["texts"].count("PlotWnd/btnDialogue/dialog/textDialog"), 0u) << "no line shows";
       t.Run("key return");
       EXPECT_FALSE(t.Reading()["interfaceHidden"].template get<bool>());
       // The press that brings the interface back is used up by doing so. If it also counted as an
       // ordinary Return, the story would already stand on c1-b.
       EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-a") << "the key only showed the interface";
     }},
    {"TheMiddleButtonHidesItAndAPressShowsIt", "c1-a", {"mclick"},
     [](auto& t) {
       EXPECT_TRUE(t.Reading()["interfaceHidden"].template get<bool>());
       // While the interface is hidden the tap goes to imgUnhide instead of the dialogue box, so
       // it shows the interface and leaves the story on the same line.
       t.Run("tap PlotWnd/imgUnhide");
       EXPECT_FALSE(t.Reading()["interfaceHidden"].template get<bool>());
       EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-a");
     }},
    {"F11TogglesFullscreen", "c1-a", {"key f11"},
     [](auto& t) {
       EXPECT_TRUE(t.Reading()["fullscreen"].template get<bool>());
       // The window's state and the stored preference are checked apart, since the key has to
       // change both for the setting to agree with the screen.
       EXPECT_TRUE(t.Reading()["preferences"]["Fullscreen"].template get<bool>());
       t.Run("key f11");
       EXPECT_FALSE(t.Reading()["fullscreen"].template get<bool>());
     }},
    {"AltReturnTogglesFullscreenAndGoesNowhere", "c1-a", {"key alt+return"},
     [](auto& t) {
       EXPECT_TRUE(t.Reading()["fullscreen"].template get<bool>());
       // Return with Alt held must not be taken for a plain Return as well, which would go on to
       // c1-b.
       EXPECT_EQ(t.Plot().CurrentPlotId(), "c1-a");
     }},
    {"VTogglesSelfVoicing", "c1-a", {"key v"},
     [](auto& t) { EXPECT_TRUE(t.Reading()["preferences"]["SelfVoicing"].template get<bool>()); }},
    {"CCopiesTheLine", "c1-a", {"key c"},
     [](auto& t) { EXPECT_EQ(t.runtime.GetPlatform().GetClipboardText(), "到了。"); }},
};

TEST_P(KeysTest, DoWhatPlayersOfTheGenreExpect) {
  // Every case gets a fixture of its own, so no key, window or preference carries over from the
  // row before. The window must be open before the first line runs, as the keys are meant for it.
  OpenAt(GetParam().at);
  for (const std::string& line : GetParam().lines) Run(line);
  GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Story, KeysTest, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(ComfortsTest, TheStorysKeysWaitWhileAFadeHoldsIt) {
  PlotItem first = Line("c1-a", "c1-b", "到了。");
  // With Hide set, leaving this line goes through a fade. The current item is already c1-b while
  // the fade runs, though its text appears after it.
  first.Hide = 1;
  // Replaces the Crossroads story set up by the constructor. The new game has to follow it, so
  // that play starts from the new items.
  SetStory({{first, Line("c1-b", "c1-c", "雨停了。"), Line("c1-c", "end", "走吧。")}});
  NewGame();
  OpenAt("c1-a");
  Run("key return");  // the fade to the next line begins
  Run("key return");
  Run("key 1");
  Run("key pageup");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b") << "keys pressed behind the fade did nothing";
  // Long enough to outlast the fade, after which c1-b's text is showing and the keys work again.
  Run("wait 1.5");
  EXPECT_NE(DialogueText().find("雨停了。"), std::string::npos);
  Run("key return");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-c") << "after it they go on";
}

TEST_F(ComfortsTest, RollingBackAcrossAChoiceRestoresSwitchesAndPropertiesAndOffersItAgain) {
  OpenAt("c1-a");
  // Three presses go from c1-a through c1-b and c1-q to the choice at c1-o; the key 1 after them
  // takes 走东门.
  for (int k = 0; k < 3; ++k) Run("key return");
  Run("key 1");
  ASSERT_EQ(Plot().CurrentPlotId(), "c1-east");
  EXPECT_EQ(Switch("路线"), "东");
  EXPECT_EQ(Property("勇气"), 2);
  Run("key pageup");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-o");
  // Switch gives this text for a switch with no value. The rollback has to remove 路线 altogether,
  // since before the choice it had never been set; 勇气 likewise goes from 2 back to 0.
  EXPECT_EQ(Switch("路线"), "<unset>");
  EXPECT_EQ(Property("勇气"), 0);
  EXPECT_EQ(Dump()["story"]["choices"].size(), 2u) << "the choice is offered again";
  EXPECT_NE(DialogueText().find("走哪边？"), std::string::npos) << "under its line";
  Run("key 2");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-west");
  // Choice 2 carries no events, so any courage here would be left over from the first choice,
  // taken back by the rollback.
  EXPECT_EQ(Property("勇气"), 0);
  // The narration lies before the point rolled back to, so its gain stays. Undoing too much would
  // give 0, and replaying it would give 2.
  EXPECT_EQ(Property("细心"), 1) << "the narration's gain counted once, never again on the way back";
}

TEST_F(ComfortsTest, TheSkipPassesReadLinesRunningTheirEventsAndStopsAtTheFirstUnreadOne) {
  OpenAt("c1-a");
  Run("key return");
  Run("key return");  // c1-a and c1-b are read
  ASSERT_EQ(Plot().CurrentPlotId(), "c1-q");
  // A new game clears the properties but keeps the record of read lines. The skip below depends on
  // both: 细心 starts from 0 again while c1-a and c1-b still count as read.
  NewGame();
  OpenAt("c1-a");
  ASSERT_EQ(Property("细心"), 0);
  Run("key tab");
  // Gives the skip time to pass the two read lines. It then switches itself off at c1-q, which was
  // shown in the first game but never left.
  Run("wait 1");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-q") << "stopped at the first line not read";
  EXPECT_FALSE(Reading()["skip"].get<bool>());
  EXPECT_EQ(Property("细心"), 1) << "unlike the developer skip, the skip runs every set event";
  // Saved by hand, so that the file can be looked for at once without ending the game.
  Plot().ReadLines()->Save();
  EXPECT_TRUE(std::filesystem::exists(persistent / "ReadLines.json")) << "read lines outlast the run";

  // Holds the key down instead of pressing it once. The hold lasts through the wait, and the
  // matching keyup releases it before the test ends.
  Run("keydown ctrl");
  Run("wait 1");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-q") << "Ctrl waits at an unread line";
  Run("keyup ctrl");
}

TEST_F(ComfortsTest, AutoGoesOnFromLinesAndStopsAtAChoice) {
  // A short delay, set before the window opens. The next two waits bracket the change: at 0.5 s
  // the line is still there, and at 0.8 s in all the story stands on c1-b.
  Prefer([](Preferences& p) { p.AutoDelay = 0.5f; });
  OpenAt("c1-a");
  Run("tap PlotWnd/TopInfo/txtAuto");
  ASSERT_TRUE(Reading()["auto"].get<bool>());
  Run("wait 0.5");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a") << "a line stays its delay";
  Run("wait 0.3");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b") << "then auto goes on";
  // Far more than c1-b and c1-q need, so the stop at c1-o is the choice holding auto and not time
  // running out. Auto stays switched on there.
  Run("wait 10");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-o") << "it waits at the choice";
  EXPECT_TRUE(Reading()["auto"].get<bool>());
  // Taking a choice does not end auto, unlike the tap on the dialogue box further down, so c1-east
  // passes by itself and c1-end is reached without another key.
  Run("key 1");
  Run("wait 1.2");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-end") << "and goes on after it";
  Run("tap PlotWnd/btnDialogue");
  EXPECT_FALSE(Reading()["auto"].get<bool>()) << "a tap of the player's stops it";
}

TEST_F(ComfortsTest, TheHistoryHoldsTheLinesInOrderAndAPressOnOneGoesBackToIt) {
  OpenAt("c1-a");
  for (int k = 0; k < 3; ++k) Run("key return");
  Run("key 1");
  Run("key l");
  const Json history = Reading()["history"];
  // Five entries for four items played after one another and one pick: the lines of c1-a, c1-b and
  // c1-q, then the choice taken, marked with ▶, then the line of c1-east. The choice not taken
  // leaves no entry.
  ASSERT_EQ(history["count"], 5u);
  std::vector<std::string> texts;
  for (const Json& entry : history["shown"]) texts.push_back(entry["text"]);
  ASSERT_EQ(texts.size(), 5u);
  const char* expected[] = {"到了。", "雨停了。", "走哪边？", "▶ 走东门", "东门外没有人。"};
  for (size_t k = 0; k < texts.size(); ++k) EXPECT_NE(texts[k].find(expected[k]), std::string::npos) << texts[k];
  // A tag such as <color=#E8D9B8> is 15 characters long: 7 for <color=, 7 for the # and its six
  // digits, 1 for the closing bracket. The name must begin right after it.
  EXPECT_EQ(texts[0].find("危澜"), texts[0].find("<color=") + 15) << "the speaker in a colour: " << texts[0];
  EXPECT_TRUE(Reading()["paused"].get<bool>()) << "the story's time stands under it";

  // The rows are laid out newest at the bottom: row 3 is the narration.
  Run("tap HistoryWnd/WndBg/List/Row3");
  EXPECT_FALSE(Shown(UIWndType::HistoryWnd));
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
  // The narration lies before the choice, so going back to it from the history undoes the choice's
  // switch just as Page Up does.
  EXPECT_EQ(Switch("路线"), "<unset>");
}

/// A translated speaker's name is not the character table's: the history finds the character by
/// the line's portrait, so the name keeps its colour.
TEST_F(ComfortsTest, TheHistoryColoursATranslatedSpeakerAsTheSource) {
  OpenAt("c1-a");
  const Model::HistoryEntry chinese{Model::HistoryKind::Line, "c1-a", "危澜", "到了。"};
  Model::HistoryEntry english = chinese;
  english.speaker = "Wei Lan";
  // Cuts the text after its first closing bracket, which leaves the opening colour tag. Entries
  // can then be compared by colour whatever the name that follows.
  auto colour = [](const std::string& text) { return text.substr(0, text.find('>') + 1); };
  const std::string shown = colour(UIWnd::HistoryWnd::EntryText(chinese));
  EXPECT_NE(shown, "<color=#E8D9B8>") << "the character's own colour, not the plain one";
  EXPECT_EQ(colour(UIWnd::HistoryWnd::EntryText(english)), shown);
  // Now both ways to the character fail: the id leads to no line and so to no portrait, and the
  // English name is not in the table. The colour falls back to the plain one instead of failing.
  english.plotId = "c1-missing";
  EXPECT_EQ(colour(UIWnd::HistoryWnd::EntryText(english)), "<color=#E8D9B8>") << "no line, no portrait: the plain one";
}

TEST_F(ComfortsTest, TheGamesTimeStandsUnderAModalWindowAndGoesOnAfter) {
  OpenAt("c1-a");
  State().blockedSeconds = 3;  // a set piece holds the box
  // The same clip is started twice on purpose, once looping and once not. The two play on separate
  // sources, loopAudio and uiAudio, so the pause can be checked on each.
  Service::AudioSvc* audio = Service::AudioSvc::Instance();
  audio->PlayUIAudio("UI/Rain.mp3", true);   // the ambience plays on, as the music does
  audio->PlayUIAudio("UI/Rain.mp3", false);  // a sound of the scene waits
  Run("tap PlotWnd/TopInfo/txtSet");
  // Read after the tap, because the driver's own steps use up some of the 3 seconds before the
  // settings are open. The check that over 2.5 remain makes sure there is still something to
  // freeze.
  const float blocked = State().blockedSeconds;
  ASSERT_GT(blocked, 2.5f);
  Run("wait 5");
  EXPECT_FLOAT_EQ(State().blockedSeconds, blocked) << "the set piece does not advance under the settings";
  EXPECT_FALSE(audio->uiAudio->IsPlaying()) << "the scene's sound waits";
  EXPECT_TRUE(audio->loopAudio->IsPlaying()) << "the looping ambience does not";
  EXPECT_EQ(runtime.GetClock().TimeScale(), 0.0f);
  Run("key escape");
  EXPECT_TRUE(audio->uiAudio->IsPlaying()) << "and goes on";
  // Longer than the at most 3 seconds left, so the count must run out and stop at 0. The Return
  // after it shows that the box answers again.
  Run("wait 4");
  EXPECT_FLOAT_EQ(State().blockedSeconds, 0);
  Run("key return");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
}

TEST_F(ComfortsTest, DownWalksTheSettingsInReadingOrder) {
  OpenAt("c1-a");
  Run("key escape");
  ASSERT_TRUE(Shown(UIWndType::SetWnd));
  // Each Down goes to the next control a reader meets: rows from the top, each from the left.
  std::vector<engine::Vec3> seen;
  // Twenty is a ceiling that keeps the walk from running forever if Down never comes to rest; the
  // loop normally ends at the break below.
  for (int k = 0; k < 20; ++k) {
    Run("key down");
    const engine::SceneObject* focused = engine::EventSystem::Current()->Selected();
    ASSERT_NE(focused, nullptr);
    const engine::Rect r = focused->LocalRect();
    // Controls differ in size and pivot, so their centres are compared, taken into world space
    // where y grows upwards.
    const engine::Vec3 centre = focused->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
    if (!seen.empty() && centre == seen.back()) break;  // the last control: Down stops there
    if (!seen.empty()) {
      const engine::Vec3 last = seen.back();
      // Centres in one row may differ slightly, so the rows are matched within 1% of the last
      // height plus 0.001: at y = 500 a difference below 5.001 is still the same row.
      const bool sameRow = std::abs(centre.y - last.y) < 0.01f * std::abs(last.y) + 1e-3f;
      EXPECT_TRUE(centre.y < last.y || (sameRow && centre.x > last.x))
          << focused->Path() << " comes after a control below it or to its right";
    }
    seen.push_back(centre);
  }
  // Without this a walk that stopped after one or two controls would pass, having nothing out of
  // order.
  EXPECT_GE(seen.size(), 6u) << "the tabs, close, the two volumes and the slots' buttons";
}

TEST_F(ComfortsTest, ConfirmationsAnswerToReturnAndEscape) {
  OpenAt("c1-a");
  Run("tap PlotWnd/TopInfo/txtSet");
  Run("tap SetWnd/WndBg/Archive/1/btnSave");
  // The first tap fills the slot without a question; the second finds it filled and asks before
  // overwriting.
  Run("tap SetWnd/WndBg/Archive/1/btnSave");
  ASSERT_EQ(Reading()["question"], Model::UiText("question.overwrite"));
  // Escape is a no and goes to the topmost window, so it closes the confirmation while the
  // settings beneath stay open for the next tap.
  Run("key escape");
  EXPECT_FALSE(Shown(UIWndType::ConfirmWnd));
  EXPECT_TRUE(Shown(UIWndType::SetWnd)) << "the settings stay";
  Run("tap SetWnd/WndBg/Archive/1/btnLoad");
  ASSERT_EQ(Reading()["question"], Model::UiText("question.load"));
  Run("key return");
  EXPECT_FALSE(Shown(UIWndType::SetWnd)) << "yes: the slot loads and the settings go";
  // The slot was saved while the story stood on c1-a, so loading it returns there.
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a");
}

TEST_F(ComfortsTest, SelfVoicingReadsEachLineItsSpeakerAndTheChoices) {
  // The speech goes to a directory of the test's own, so its files can be counted. The variable is
  // set before voicing is switched on, and removed at the end for the tests that follow.
  nolt::testing::TempDir spoken{"nolt-spoken"};
  ::setenv("NOLT_SPEECH_DIR", spoken.Path().c_str(), 1);
  Prefer([](Preferences& p) { p.SelfVoicing = true; });
  OpenAt("c1-a");
  // A spoken line is led by its speaker and a full-width colon, with no colour tags; the narration
  // below has no speaker to read.
  EXPECT_EQ(Reading()["spoken"], "危澜：到了。");
  Run("key return");
  EXPECT_EQ(Reading()["spoken"], "雨停了。");
  Run("key return");
  Run("key return");
  // The two Returns pass c1-q and reach c1-o, so what was spoken last is the choices, each with
  // the number of the key that takes it.
  EXPECT_EQ(Reading()["spoken"], "选项。1，走东门。2，走西门。");
  EXPECT_GE(spoken.Names().size(), 3u) << "each as speech";
  Run("key v");
  Run("key 1");
  EXPECT_EQ(Reading()["spoken"], "选项。1，走东门。2，走西门。") << "off, nothing more is read";
  ::unsetenv("NOLT_SPEECH_DIR");
}

/// Every line, narration, choice and scene of the story, in Chinese and in English, at the
/// largest text size, on the widest screen the issue names and the narrowest the game supports:
/// no text is cut, no box climbs into the top bar, and the top bar's place, date and buttons keep
/// clear of each other (a long English place and date stand one above the other).
TEST_F(ComfortsTest, TheLargestTextCutsNothingOfTheStoryInEitherLanguage) {
  auto source = NoltFramework::ResFram::ConifigFrame::SerializeOpt::XmlDeserialize<Model::PlotData>(
      std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Data/Xml/PlotData.xml");
  ASSERT_TRUE(source);
  std::string why;
  const std::optional<Model::StringTable> english =
      Model::ReadStringTableFile(std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Data/Xml/Strings/en.xml", &why);
  ASSERT_TRUE(english) << why;
  // Built before source is moved from in the next statement, which leaves source empty.
  const std::shared_ptr<const Model::PlotData> edition = Model::MakeEdition(*source, *english).data;
  const std::shared_ptr<const Model::PlotData> chinese = std::move(source);
  Prefer([](Preferences& p) { p.TextSize = 150; });
  // Opened just to have a story window. The items checked below are handed to it directly and do
  // not follow the Crossroads story.
  OpenAt("c1-a");
  UIWnd::PlotWnd* wnd = Wnd();
  ASSERT_NE(wnd, nullptr);
  // A text fits when its rectangle is as tall as it needs, and its box stays below the top bar.
  auto fits = [&](const std::string& path, const std::string& boxPath, const std::string& id) {
    engine::SceneObject* so = wnd->GetSceneObject()->Find(path);
    engine::SceneObject* box = wnd->GetSceneObject()->Find(boxPath);
    ASSERT_TRUE(so && box) << path;
    const auto* text = so->GetComponent<engine::Text>();
    // The rectangles are worked out by the canvas, so without a refresh after the new text the
    // sizes read below could be those of the item before.
    engine::Canvas::RefreshAll();
    const float needed = Model::TextHeight(text->GetText(), so->RectSize().x, text->fontSize);
    // Half a unit is allowed for rounding: a text needing 120 passes in a rectangle 119.5 high and
    // fails in one of 119.
    EXPECT_GE(so->RectSize().y + 0.5f, needed) << id << " " << path << " is cut: " << text->GetText();
    // Leaves 90 units for the top bar: in a window 1080 high the box may grow to 990.
    EXPECT_LE(box->RectSize().y, wnd->GetSceneObject()->RectSize().y - 90) << id << " " << boxPath;
  };
  // The box a one-line label's glyphs take in the window's units: as wide as the checker's font
  // sets them (wider than the real one), placed by the label's alignment in its rectangle.
  auto glyphs = [&](const std::string& path) {
    engine::Canvas::RefreshAll();
    const engine::SceneObject* so = wnd->GetSceneObject()->Find(path);
    const auto* text = so->GetComponent<engine::Text>();
    const engine::Rect local = so->LocalRect();
    // Takes the label's lower-left corner into the window's own units, so labels under different
    // parents can be compared.
    const engine::Vec3 low = wnd->GetSceneObject()->InverseTransformPoint(so->TransformPoint({local.x, local.y, 0}));
    const float width = Model::TextWidth(text->GetText(), text->fontSize);
    // The remainder gives the column: 0 left, 1 centre, 2 right.
    const int column = static_cast<int>(text->alignment) % 3;
    // For a rectangle 200 wide starting at 100 and a text 120 wide, the glyphs start at 100 on the
    // left, 140 centred and 180 on the right.
    const float left = column == 0 ? low.x : column == 1 ? low.x + (local.width - width) / 2 : low.x + local.width - width;
    const float middle = low.y + local.height / 2;
    // The glyph box is 1.2 times the font size high, centred in the rectangle: 36 units for size
    // 30.
    const float half = static_cast<float>(text->fontSize) * 0.6f;
    return engine::Rect{left, middle - half, width, 2 * half};
  };
  auto apart = [](const engine::Rect& a, const engine::Rect& b) {
    // A gap along one axis is enough, so labels above one another pass even when they share a
    // column. Edges that just touch count as apart.
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
  };
  auto clear = [&](const std::string& id) {
    const engine::Rect place = glyphs("TopInfo/txtScenceName"), date = glyphs("TopInfo/txtDate"),
                       button = glyphs("TopInfo/txtHistory");
    EXPECT_TRUE(apart(place, date)) << id << ": the place runs into the date";
    EXPECT_TRUE(apart(date, button)) << id << ": the date runs into the buttons";
    EXPECT_TRUE(apart(place, button)) << id << ": the place runs into the buttons";
  };
  for (const std::shared_ptr<const Model::PlotData>& data : {chinese, edition}) {
    // The widest screen the issue names, and the narrowest the game supports.
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
      SCOPED_TRACE(data->ChapterList[0].Title + " " + std::to_string(width) + "x" + std::to_string(height));
      runtime.GetPlatform().SetScreenSize(width, height);
      // The new screen size needs a step of the game to reach the canvas before anything is
      // measured.
      app.Step();
      size_t checked = 0;
      for (const Model::Chapter& chapter : data->ChapterList) {
        for (const Model::PlotItem& item : chapter.PlotItemList) {
          if (item.Dialog) {
            wnd->ShowLine(item, true);
            fits("btnDialogue/dialog/textDialog", "btnDialogue", item.PlotId);
          } else if (item.Narrator) {
            wnd->ShowNarration(item);
            fits("btnNarrator/narrator/txtNarrator", "btnNarrator/narrator", item.PlotId);
          } else if (item.Option) {
            std::vector<Model::OfferedChoice> offered;
            // The window has three choice buttons, so at most three choices are offered, and k + 1
            // in the path below names the button of choice k.
            for (size_t k = 0; k < std::min<size_t>(3, item.Option->SelectList.size()); ++k) {
              offered.push_back({static_cast<int32_t>(k), item.Option->SelectList[k].Content()});
            }
            wnd->ShowChoices(item, offered);
            for (size_t k = 0; k < offered.size(); ++k) {
              fits("btnDialogue/Option/btnSelect" + std::to_string(k + 1) + "/Text", "btnDialogue/Option",
                   item.PlotId);
            }
          } else if (item.Scene) {
            wnd->ShowScene({item.Scene->BgPath, item.Scene->SceneName, item.Scene->Date});
            clear(item.PlotId);
            // Compares the pointers, which tells the source from the English edition. The edition
            // may stack its place and date, so the one-row check is left to the Chinese.
            if (data == chinese) {
              const auto* date = wnd->GetSceneObject()->Find("TopInfo/txtDate")->GetComponent<engine::Text>();
              EXPECT_EQ(date->alignment, engine::TextAnchor::MiddleCenter) << item.PlotId << ": Chinese keeps one row";
            }
          } else {
            // Items with nothing to measure are passed over before the count, so checked counts
            // items that were really shown.
            continue;
          }
          ++checked;
        }
      }
      // An empty or badly cut story would pass every check above by having no items to fail.
      EXPECT_GT(checked, 150u) << "the whole story";
    }
  }
}

}  // namespace
}  // namespace GameData::Scripts::testing
