// The story window's stepping: gates and their redirects, set-events, sounds, scripts, fades,
// hidden events, the two special ids, the developer keys and bad data.
#include "game/ui/plot_wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/game_root.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/ui/ui_manager.h"
#include "game/service/audio_svc.h"
#include "game/sys/player_data.h"
#include "game/sys/save_and_load_sys.h"
#include "game/ui/story_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using engine::LogSeverity;
using Model::AudioType;
using Model::EventType;

// SceneNames dereferences Wnd(), which is null while no story window exists, so a test calls
// OpenAt before using it.
class PlotWndTest : public StoryFixture {
 protected:
  /// The names of the scripted objects in the scene, in sibling order.
  std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const engine::SceneObject* child : Wnd()->SceneTrs()->Children()) names.push_back(child->Name());
    return names;
  }
  // Takes a fresh dump on each call, so an expectation placed after a tap reads the state that tap
  // left behind.
  Json Story() { return Dump()["story"]; }
};


// The key switch was never set, so c1-a is refused and its gate sends the story to c1-b. That gate
// wants 5 while the property stands at 0, and it names no redirect, so the story goes on to the
// item's ordinary next id, c1-c. Ending on c1-x would mean that c1-a's next id was followed
// instead of its redirect.
TEST_F(PlotWndTest, RedirectsChainUntilAnItemPassesItsGate) {
  PlotItem first = Line("c1-a", "c1-x", "甲");
  first.GetEvents = Gate(EventType::SwitchBool, "钥匙", "true", "c1-b");
  PlotItem second = Line("c1-b", "c1-c", "乙");
  second.GetEvents = Gate(EventType::Property, "勇气", "5");
  SetStory({{first, second, Line("c1-c", "end", "丙"), Line("c1-x", "end", "错")}});
  NewGame();
  OpenAt("c1-a");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-c");
  EXPECT_NE(DialogueText().find("丙"), std::string::npos);
  EXPECT_TRUE(log.Contains("钥匙 事件未触发", LogSeverity::Warning));
  EXPECT_TRUE(log.Contains("需要值: 5，当前值：0", LogSeverity::Warning));
}

// The switch keeps the first value it is given: "true" from c1-a survives the "false" of c1-b. The
// property accumulates instead, 0 + 2 - 3 = -1.
TEST_F(PlotWndTest, SwitchesAreSetOnceAndPropertiesAddUp) {
  PlotItem first = Line("c1-a", "c1-b", "甲");
  first.SetEvents = Sets({SetSwitch("s", "true"), AddTo("勇气", "2")});
  PlotItem second = Line("c1-b", "c1-c", "乙");
  second.SetEvents = Sets({SetSwitch("s", "false"), AddTo("勇气", "-3")});
  PlotItem hidden = Line("c1-c", "end", "丙");
  // The SpecialHide type holds this item's whole set-event back, so merely arriving at c1-c must
  // leave h unset.
  hidden.SetEvents = Sets({SetSwitch("h", "true")}, EventType::SpecialHide);
  SetStory({{first, second, hidden}});
  NewGame();
  OpenAt("c1-a");
  Run("tap PlotWnd/btnDialogue");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-c");
  EXPECT_EQ(Switch("s"), "true");
  EXPECT_EQ(Property("勇气"), -1);
  EXPECT_TRUE(log.Contains("属性事件：勇气 => 2", LogSeverity::Info));
  // The log names the amount added, -3, and not the resulting total of -1.
  EXPECT_TRUE(log.Contains("属性事件：勇气 => -3", LogSeverity::Info));
  EXPECT_EQ(Switch("h"), "<unset>") << "a hidden event waits for its target";
  // While c1-c is on screen the state still names the line before it, c1-b.
  EXPECT_EQ(Story()["lastDialogue"], "c1-b");
}

TEST_F(PlotWndTest, ALoopingSoundRunsThroughItemsAndTheirOneShotsUntilAnItemStopsIt) {
  // Takes the item by value and returns it, so a sound can be put on a built line right inside the
  // story's initializer list.
  auto sounded = [](PlotItem item, const char* path, AudioType type) {
    item.AudioPath = path;
    item.AudioType = type;
    return item;
  };
  // Covers one-shot, silence, loop, one-shot and stop in turn. The stopping item has an empty
  // path, because its type alone ends the loop.
  SetStory({{sounded(Line("c1-a", "c1-b", "钟"), "UI/Bell.mp3", AudioType::Ui), Line("c1-b", "c1-c", "静"),
             sounded(Line("c1-c", "c1-d", "雨"), "UI/Rain.mp3", AudioType::LoopUi),
             sounded(Line("c1-d", "c1-e", "门"), "UI/Door.mp3", AudioType::Ui),
             sounded(Line("c1-e", "end", "停"), "", AudioType::StopLoopUi)}});
  Service::AudioSvc* audio = Service::AudioSvc::Instance();
  // Folds three facts into one string: whether the channel plays, which clip it holds and whether
  // it loops. A looping Rain clip gives "Rain loop", and an idle channel gives "silent" without
  // its clip being touched.
  auto playing = [](const engine::AudioSource* channel) {
    return channel->IsPlaying() ? channel->Clip()->Name() + (channel->Loop() ? " loop" : "") : "silent";
  };
  // One-shots and loops sit on separate channels, which is what lets Door sound on one while Rain
  // continues on the other.
  const engine::AudioSource* ui = audio->uiAudio.Get();
  const engine::AudioSource* loop = audio->loopAudio.Get();
  NewGame();
  OpenAt("c1-a");
  EXPECT_EQ(playing(ui), "Bell");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(playing(ui), "Bell") << "the next item fades a one-shot out, it does not cut it";
  // Waits exactly the service's own fade time, so the test follows the constant if it is changed.
  Wait(Service::AudioSvc::kStopFadeSeconds);
  EXPECT_EQ(playing(ui), "silent");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(playing(loop), "Rain loop");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(playing(ui), "Door");
  Wait(1);
  EXPECT_EQ(playing(loop), "Rain loop") << "the loop goes on through a later one-shot and later items";
  // The save system holds the path as the item wrote it, folder and extension included, whereas
  // the clip's name is just "Rain". Stopping the loop empties the path again.
  EXPECT_EQ(Sys::SaveAndLoadSys::Instance()->LoopUi(), "UI/Rain.mp3");
  Run("tap PlotWnd/btnDialogue");
  Wait(Service::AudioSvc::kStopFadeSeconds);
  EXPECT_EQ(playing(loop), "silent");
  EXPECT_EQ(Sys::SaveAndLoadSys::Instance()->LoopUi(), "");
}

// Both choices lead to c1-b, so the one tapped affects the click and not the route. The story then
// passes a dialogue box and a narration box to show that neither of them clicks.
TEST_F(PlotWndTest, AChoiceClicksWithoutCuttingTheLoopAndTheBoxesAdvanceSilently) {
  PlotItem rain = Line("c1-a", "c1-o", "雨");
  rain.AudioPath = "UI/Rain.mp3";
  rain.AudioType = AudioType::LoopUi;
  SetStory({{rain, Choices("c1-o", {Choice("走", "c1-b"), Choice("留", "c1-b")}), Line("c1-b", "c1-n", "好"),
             Narration("c1-n", "end", "夜深了")}});
  Service::AudioSvc* audio = Service::AudioSvc::Instance();
  // A volume set by the test itself shows that the click follows the interface setting and not a
  // level of its own.
  audio->SetUiAudioVolume(0.4f);
  const engine::AudioSource* loop = audio->loopAudio.Get();
  engine::AudioSource* click = audio->clickAudio.Get();
  ASSERT_NE(click, nullptr) << "the scene gives the click channel";
  NewGame();
  OpenAt("c1-a");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_FALSE(click->IsPlaying()) << "the dialogue box advances without a click";
  Run("tap PlotWnd/btnDialogue/Option/btnSelect2");
  EXPECT_TRUE(click->IsPlaying());
  EXPECT_EQ(click->Clip()->Name(), "Click");
  EXPECT_FLOAT_EQ(click->Volume(), 0.4f) << "at the interface volume";
  EXPECT_TRUE(loop->IsPlaying() && loop->Clip()->Name() == "Rain") << "the loop goes on under the click";
  // Gives the click time to run out. Otherwise the last expectation could see the choice's click
  // still playing and blame the boxes for it.
  Wait(1);
  Run("tap PlotWnd/btnDialogue");
  Run("tap PlotWnd/btnNarrator");
  EXPECT_FALSE(click->IsPlaying()) << "nor does the narration box click";
}

TEST_F(PlotWndTest, ScriptsRunSceneScriptFirstAndAMissingMethodIsLoggedButTheItemShows) {
  // In chapter 3 the door set piece finds the 危 that the item's own scene script stood up.
  PlotItem door = Line("c3-a", "c3-b", "修门");
  // The spaces and the line break around the instruction are deliberate: the object must still be
  // created from it.
  door.Script = "  ins:危,700,214 \n";
  door.ScriptId = "RepairTheDoor";
  PlotItem unknown = Line("c3-b", "end", "没有这段戏");
  unknown.ScriptId = "RepairTheRoof";
  // The two one-line chapters are padding that makes the third list c3. The chapter id is part of
  // the method name looked up, as the logged Script_c3_RepairTheRoof shows.
  SetStory({{Line("c1-a", "end", "一")}, {Line("c2-a", "end", "二")}, {door, unknown}});
  NewGame();
  // NewGame has indexed c1, so the chapter id is changed first and the chapter data loaded again
  // before an item of c3 can be opened.
  Model::PlayerData::Instance()->story.chapterId = "c3";
  ASSERT_TRUE(Plot().LoadChapterData());
  OpenAt("c3-a");
  const std::vector<std::string> scene = SceneNames();
  // Sibling order is creation order here, so 危 standing before PointTarget shows that the item's
  // scene script ran ahead of the set piece.
  EXPECT_EQ(scene, (std::vector<std::string>{"危", "PointTarget"}));
  EXPECT_FALSE(log.Contains("needs 危"));
  EXPECT_NE(DialogueText().find("修门"), std::string::npos);

  Run("tap PlotWnd/btnDialogue");
  EXPECT_TRUE(log.Contains("加载场景动画和事件错误：调用 Script_c3_RepairTheRoof为空...", LogSeverity::Error));
  EXPECT_NE(DialogueText().find("没有这段戏"), std::string::npos);
}

// Three fades in a row: c1-a appears over 1.5 s, its tap hides it over 1 s, and then the refused
// c1-b still starts its own 1 s fade although c1-c is the item shown.
TEST_F(PlotWndTest, ShowFadesTheMaskBackEvenForAnItemTheGateRejectsAndHideFadesBeforeTheNextItem) {
  PlotItem faded = Line("c1-a", "c1-b", "甲");
  faded.Show = 1.5f;
  faded.Hide = 1;
  PlotItem rejected = Line("c1-b", "c1-c", "乙");
  rejected.Show = 1;
  rejected.GetEvents = Gate(EventType::Property, "勇气", "1");
  SetStory({{faded, rejected, Line("c1-c", "end", "丙")}});
  NewGame();
  OpenAt("c1-a");
  // Right after opening, the mask is fully opaque and takes input. The fade runs from there down
  // to 0.
  EXPECT_EQ(Dump()["mask"], Json::parse(R"({"alpha": 1.0, "blocksInput": true})"));
  Wait(1.5f);
  EXPECT_EQ(Dump()["mask"]["alpha"], 0.0);
  Run("tap PlotWnd/btnDialogue");
  EXPECT_NE(DialogueText().find("甲"), std::string::npos) << "the screen waits for the fade to the mask";
  // This wait matches Hide = 1. The step to c1-b, its refusal and the arrival at c1-c all happen
  // at the end of it.
  Wait(1);
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-c");
  EXPECT_NE(DialogueText().find("丙"), std::string::npos);
  Json mask = Dump()["mask"];
  // An alpha near 1 must come from c1-b's Show, since the test gives c1-c no fade of its own.
  EXPECT_GT(mask["alpha"].get<float>(), 0.9f) << "the rejected item's fade has just begun";
  EXPECT_EQ(mask["blocksInput"], true);
  Wait(1);
  EXPECT_EQ(Dump()["mask"]["alpha"], 0.0);
}

// Calls TriggerHideEvent three times: on an item with a held-back event, on an option whose last
// choice is hidden, and on an option without a hidden choice. The first two apply their events and
// move the story on, while the third changes nothing.
TEST_F(PlotWndTest, AHiddenEventWaitsForItsTargetOnAnItemOrAChoice) {
  PlotItem secret = Line("c1-a", "c1-b", "门缝里有光");
  secret.SetEvents = Sets({SetSwitch("铜铃", "true"), AddTo("细心", "1")}, EventType::SpecialHide);
  PlotItem option =
      Choices("c1-b", {Choice("甲", "c1-c"), Choice("丙", "c1-c"), Choice("乙", "c1-d", EventType::SpecialHide)});
  // Index 2 is the hidden choice 乙, placed last in the list. The builder call above gives it no
  // events, so they are added afterwards.
  option.Option->SelectList[2].SetEvents = Sets({SetSwitch("画线", "true")});
  SetStory({{secret, option, Line("c1-c", "end", "明路"), Line("c1-d", "c1-e", "暗路"),
             Choices("c1-e", {Choice("丁", "c1-c"), Choice("戊", "c1-c")})}});
  NewGame();
  OpenAt("c1-a");
  EXPECT_EQ(Switch("铜铃"), "<unset>");
  Wnd()->TriggerHideEvent();
  EXPECT_EQ(Switch("铜铃"), "true");
  EXPECT_EQ(Property("细心"), 1);
  EXPECT_TRUE(log.Contains("触发隐藏事件...", LogSeverity::Warning));
  // The trigger also moved the story to c1-b, where just the two ordinary choices have buttons.
  // The third is left out until its target is hit.
  EXPECT_EQ(Story()["choices"], Json::parse(R"({"btnSelect1": "甲", "btnSelect2": "丙"})"));

  Wnd()->TriggerHideEvent();
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-d") << "the hidden choice is taken";
  EXPECT_EQ(Switch("画线"), "true");
  EXPECT_EQ(Story()["dialogueTakesTaps"], true);
  Run("tap PlotWnd/btnDialogue");
  // The two earlier triggers logged the same message, so the log is emptied to make its absence
  // below mean something.
  log.Clear();
  Wnd()->TriggerHideEvent();
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-e") << "an option whose last choice is ordinary ignores the target";
  EXPECT_FALSE(log.Contains("触发隐藏事件..."));
}

// The text after "next-" names no item or chapter of this story, yet c2 is loaded, because the
// following chapter is found by order.
TEST_F(PlotWndTest, NextFadesOutForTwoSecondsIntoTheNextChaptersIntro) {
  PlotItem last = Line("c1-a", "next-任意", "第一章完");
  last.SetEvents = Sets({SetSwitch("c1-走过", "true")});
  SetStory({{last}, {Page("c2-p1", "end", "第二卷", "第二章")}});
  NewGame();
  OpenAt("c1-a");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_TRUE(log.Contains("此章节结束，加载下一章节", LogSeverity::Info));
  // 1.9 s and then 0.2 s more bracket the two-second fade: no intro just before it ends, and the
  // intro in place just after.
  Wait(1.9f);
  EXPECT_EQ(Intro(), nullptr) << "the intro waits for the fade";
  Wait(0.2f);
  EXPECT_EQ(Plot().CurrentChapterId(), "c2");
  EXPECT_EQ(Plot().CurrentPlotId(), "c2-p1");
  ASSERT_NE(Intro(), nullptr);
  EXPECT_TRUE(Intro()->IsBook());
  EXPECT_EQ(Switch("c1-走过"), "true") << "switches carry over between chapters";
}

TEST_F(PlotWndTest, EndClosesTheStoryAndTheStartMenuSaysToBeContinued) {
  SetStory({{Line("c1-a", "end", "完")}});
  NewGame();
  OpenAt("c1-a");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_TRUE(log.Contains("游戏结束", LogSeverity::Warning));
  app.Step();
  Json dump = Dump();
  // Compares the whole window list, so it also shows that the story window is no longer among
  // them.
  EXPECT_EQ(dump["windows"], Json::parse(R"([{"kind": "StartMenuWnd", "shown": true},
                                             {"kind": "TipWnd", "shown": true}])"));
  EXPECT_EQ(dump["texts"]["TipWnd/txtTip"], "未完待续...");
}

// Each case starts at an id that cannot be played: one that does not exist, one without its
// payload, and one whose gate redirects to itself.
TEST_F(PlotWndTest, BadDataLogsOneErrorAndReturnsToTheStartMenu) {
  PlotItem noPayload(Model::PlotType::Narrator, "c1-empty", "end");
  noPayload.Narrator.reset();
  PlotItem circle = Line("c1-loop", "end", "圈");
  // The switch is never set, so the gate fails each time and leads back to c1-loop. The stepping
  // must detect this and not recurse without end.
  circle.GetEvents = Gate(EventType::SwitchBool, "无", "true", "c1-loop");
  const struct {
    const char* start;
    const char* error;
  } cases[] = {{"c1-nowhere", "the plot id \"c1-nowhere\" names no item of c1"},
               {"c1-empty", "the Narrator item c1-empty has no Narrator payload"},
               {"c1-loop", "steps nested at c1-loop"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    SetStory({{noPayload, circle}});
    NewGame();
    // Cleared after the setup and before the opening, so the error found below belongs to this
    // case and not to an earlier one.
    log.Clear();
    OpenAt(c.start);
    app.Step();
    EXPECT_TRUE(log.Contains(c.error, LogSeverity::Error));
    // Unlike a regular end, bad data brings up the start menu alone, with no tip window over it.
    EXPECT_EQ(Dump()["windows"], Json::parse(R"([{"kind": "StartMenuWnd", "shown": true}])"));
  }
}

TEST_F(PlotWndTest, ARightClickOfAPlayerSkipsNothing) {
  // The skip would pass the line without its set-event and leave the narration on screen, and
  // the next autosave would keep that: outside developer mode the secondary button does nothing.
  PlotItem met = Line("c1-b", "c1-o", "乙");
  met.SetEvents = Sets({SetSwitch("c1-见过守夜队", "true")});
  SetStory({{Narration("c1-a", "c1-b", "雨下了起来"), met, Choices("c1-o", {Choice("好", "end"), Choice("走", "end")})}});
  NewGame();
  OpenAt("c1-a");
  app.MovePointer({960, 700});
  Run("rclick");
  EXPECT_FALSE(log.Contains("跳过剧情...", LogSeverity::Warning));
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a");
  EXPECT_EQ(TextAt("PlotWnd/btnNarrator/narrator/txtNarrator"), "雨下了起来");
  Run("tap PlotWnd/btnNarrator");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
  EXPECT_EQ(Switch("c1-见过守夜队"), "true");
  // Reaching c1-b by a tap takes the narration off the screen. TextAt returns "" for a control
  // that is not shown.
  EXPECT_EQ(TextAt("PlotWnd/btnNarrator/narrator/txtNarrator"), "");
}

// The skip goes from c1-a through c1-b and c1-c and stops at c1-d, the last item before the
// option.
TEST_F(PlotWndTest, DeveloperSkipWalksToTheLastItemBeforeAnOptionAndTheCKeyCopiesTheItem) {
  GameRoot::Instance()->isEditorTest = true;
  PlotItem gated = Line("c1-b", "c1-c", "乙");
  gated.GetEvents = Gate(EventType::SwitchBool, "s", "true", "c1-x");
  PlotItem passed = Line("c1-c", "c1-d", "丙");
  passed.SetEvents = Sets({AddTo("勇气", "1")});
  SetStory({{Line("c1-a", "c1-b", "甲"), gated, passed, Line("c1-d", "c1-o", "（丁走了）"),
             Choices("c1-o", {Choice("好", "end")}), Line("c1-x", "end", "错")}});
  NewGame();
  // Has to follow NewGame, which resets the switches. With s set, c1-b's gate lets the skip
  // through; unset, it would redirect to c1-x.
  Model::PlayerData::Instance()->SetSwitchEvent("s", "true");
  OpenAt("c1-a");
  app.MovePointer({960, 700});  // over no control: the secondary click reaches only the skip
  Run("rclick");
  EXPECT_TRUE(log.Contains("跳过剧情...", LogSeverity::Warning));
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-d");
  EXPECT_NE(DialogueText().find("丁走了"), std::string::npos);
  EXPECT_EQ(Property("勇气"), 0) << "passed items are not applied";
  Run("key c");
  // The clipboard gets the line without the full-width brackets that enclose it on screen.
  EXPECT_EQ(engine::Runtime::Get().GetPlatform().GetClipboardText(), "丁走了");
}

TEST_F(PlotWndTest, ARedrawShowsTheLastDialogueUnderItsChoicesOrHidesChoicesLeftOnScreen) {
  SetStory({{Line("c1-a", "c1-o", "要走哪边？"), Choices("c1-o", {Choice("左", "c1-b"), Choice("右", "c1-b")}),
             Line("c1-b", "end", "走了")}});
  NewGame();
  OpenAt("c1-b");
  // Opening at c1-b never passed c1-a, so the line to show above the choices is entered by hand,
  // as if it had been read.
  State().lastDialoguePlotId = "c1-a";
  Plot().StandAt("c1-o");
  Plot().RedrawPlot();
  EXPECT_NE(DialogueText().find("要走哪边？"), std::string::npos);
  EXPECT_EQ(Story()["choices"].size(), 2u);
  // The first redraw left two choices on screen. Standing on a plain line and redrawing must
  // remove them and let the box take taps again.
  Plot().StandAt("c1-b");
  Plot().RedrawPlot();
  EXPECT_EQ(Story()["choices"], Json::object());
  EXPECT_EQ(Story()["dialogueTakesTaps"], true);
}

TEST_F(PlotWndTest, TapsOnTheBoxWhileChoicesShowOnlyAutosave) {
  SetStory({{Choices("c1-o", {Choice("左", "c1-b")}), Line("c1-b", "end", "走了")}});
  NewGame();
  OpenAt("c1-o");
  auto slot0 = [] {
    std::optional<Model::SaveData> saved = Sys::SaveAndLoadSys::Instance()->ReadSaveData();
    return saved && saved->ArchiveList.size() == 1 ? saved->ArchiveList[0].CurrentPlot.PlotId : "<none>";
  };
  EXPECT_EQ(slot0(), "<none>");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(slot0(), "c1-o");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-o");
  EXPECT_EQ(Story()["dialogueTakesTaps"], false);
  Run("tap PlotWnd/btnDialogue/Option/btnSelect1");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(slot0(), "c1-b") << "the autosave comes before the tap moves the story on";
  // The tap did two things in order: slot 0 was saved at c1-b, and then the story moved on to
  // "end".
  EXPECT_EQ(Plot().CurrentPlotId(), "end");
}

}  // namespace
}  // namespace GameData::Scripts::testing
