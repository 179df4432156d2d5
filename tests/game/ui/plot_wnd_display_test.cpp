// The story window's display and input: dialogue layout and colours, narration, scenes with and
// without a date card, choices and their gates, the scene-layout copy.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/image.h"
#include "framework/ui/ui_listener.h"
#include "game/model/shown_text.h"
#include "game/model/text_util.h"
#include "game/sys/player_data.h"
#include "game/ui/story_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using engine::LogSeverity;
using Model::EventType;

// Adds two readings to the story fixture: how far the dialogue text stands in from its box, and
// the story part of the dump. Each test sets its own story, then starts a game, then opens the
// window at an item.
class PlotWndDisplayTest : public StoryFixture {
 protected:
  /// The dialogue text's lower-left and upper-right offsets from its parent's edges.
  std::pair<engine::Vec2, engine::Vec2> DialogOffsets() {
    const engine::LayoutData& l = Wnd()->GetSceneObject()->Find("btnDialogue/dialog/textDialog")->Layout();
    // The pivot splits the size between the two sides. With x position -30, size -580 and pivot
    // 0.5 the left offset is -30 + 290 = 260, and adding the size gives the right one, -320. A
    // negative size means narrower than the parent.
    const engine::Vec2 min{l.anchoredPosition.x - l.sizeDelta.x * l.pivot.x,
                           l.anchoredPosition.y - l.sizeDelta.y * l.pivot.y};
    return {min, {min.x + l.sizeDelta.x, min.y + l.sizeDelta.y}};
  }
  Json Story() { return Dump()["story"]; }
};

/// A text of n CJK characters.
std::string Chars(int n) {
  // Counts characters and not bytes: in UTF-8 each 字 takes three bytes, so Chars(20) is 60 bytes
  // long but 20 characters to the layout.
  std::string text;
  for (int i = 0; i < n; ++i) text += "字";
  return text;
}

TEST_F(PlotWndDisplayTest, DialogueTextKeepsRoomForPortraitsAndComingChoices) {
  // The ids pick out the cases. c1-a is followed by choices and c1-b by a plain line; c1-r20 and
  // c1-r21 have their speaker on the right and lie on either side of the length limit.
  SetStory({{Line("c1-a", "c1-o", "左边的话"), Choices("c1-o", {Choice("好", "c1-b")}), Line("c1-b", "c1-r20", "左边"),
             Line("c1-r20", "c1-r21", Chars(20), true), Line("c1-r21", "end", Chars(21), true)}});
  NewGame();
  OpenAt("c1-a");
  ASSERT_NE(Wnd(), nullptr);
  // Left and right insets per line. Coming choices widen the right one from 50 to 320. For a
  // speaker on the right, 20 characters keep 300 free on the left, while 21 take that room and
  // leave 50.
  const struct {
    const char* id;
    float left;
    float right;
  } expected[] = {{"c1-a", 260, -320}, {"c1-b", 260, -50}, {"c1-r20", 300, -300}, {"c1-r21", 50, -300}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    // Moves the story's position without playing the items between, so each layout is tested
    // alone.
    Plot().StandAt(e.id);
    Wnd()->LoadDialog(*Plot().CurrentPlot(), false);
    auto [min, max] = DialogOffsets();
    EXPECT_FLOAT_EQ(min.x, e.left);
    EXPECT_FLOAT_EQ(max.x, e.right);
    EXPECT_FLOAT_EQ(min.y, 0);
    EXPECT_FLOAT_EQ(max.y, 0);
  }
  Plot().StandAt("c1-b");
  // The same c1-b had a right offset of -50 above; the second argument alone turns it into -320.
  Wnd()->LoadDialog(*Plot().CurrentPlot(), true);
  EXPECT_FLOAT_EQ(DialogOffsets().second.x, -320) << "a line shown under choices";
}

TEST_F(PlotWndDisplayTest, SpeakerPortraitSideAndDialogueColours) {
  // The outer spaces must go, and $red$ up to $end$ becomes a colour tag nested in that of the
  // dialogue type, so 险 falls back to the action's colour.
  SetStory({{Line("c1-a", "c1-b", "  $red$危$end$险 ", false, Model::DialogType::Action, "李"),
             Line("c1-b", "end", "（想）", true, Model::DialogType::Psychological, "林栖")}});
  NewGame();
  OpenAt("c1-a");
  Json texts = Dump()["texts"];
  EXPECT_EQ(texts["PlotWnd/btnDialogue/dialog/textDialog"],
            "<color=#898989>李：</color><color=#00B4FFFF><color=#FF0000FF>危</color>险</color>");
  EXPECT_EQ(texts["PlotWnd/btnDialogue/imgProfileLeft/name/txtName"], "李");
  // A hidden name plate is absent from the texts, so this shows that one side is in use at a time.
  EXPECT_FALSE(texts.contains("PlotWnd/btnDialogue/imgProfileRight/name/txtName"));
  Run("tap PlotWnd/btnDialogue");
  texts = Dump()["texts"];
  EXPECT_EQ(texts["PlotWnd/btnDialogue/dialog/textDialog"],
            "<color=#898989>林栖：</color><color=#00FF00FF>（想）</color>");
  EXPECT_EQ(texts["PlotWnd/btnDialogue/imgProfileRight/name/txtName"], "林栖");
  EXPECT_FALSE(texts.contains("PlotWnd/btnDialogue/imgProfileLeft/name/txtName"));
}

TEST_F(PlotWndDisplayTest, NarrationDropsItsSpacesAndATapLeavesIt) {
  SetStory({{Narration("c1-a", "c1-b", "  风 起 了 "), Line("c1-b", "end", "嗯")}});
  NewGame();
  OpenAt("c1-a");
  // All the spaces go, those between the characters too, not merely those at the ends as in
  // dialogue.
  EXPECT_EQ(TextAt("PlotWnd/btnNarrator/narrator/txtNarrator"), "风起了");
  Run("tap PlotWnd/btnNarrator");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
  EXPECT_EQ(TextAt("PlotWnd/btnNarrator/narrator/txtNarrator"), "") << "the narration box is hidden";
  EXPECT_EQ(Plot().LastDialoguePlotId(), "") << "only dialogue taps record the last dialogue";
}

TEST_F(PlotWndDisplayTest, AnUndatedSceneShowsItselfAndMovesOnAtOnce) {
  SetStory({{Place("c1-s", "c1-a", "城门"), Line("c1-a", "end", "到了")}});
  NewGame();
  OpenAt("c1-s");
  // Without a date there is no card to wait for, so opening on the scene already ends on the line
  // after it, with no tap and no time passed.
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a");
  EXPECT_EQ(TextAt("PlotWnd/TopInfo/txtScenceName"), "城门");
  EXPECT_EQ(State().scene.bg, "营地");
  EXPECT_EQ(Story()["dialogueTakesTaps"], true);
}

TEST_F(PlotWndDisplayTest, ADatedSceneShowsItsCardThenTheNextItemOnce) {
  PlotItem next = Line("c1-a", "end", "到了");
  // The gain is a counter: if both the card's end and the window's return played this item, 勇气
  // would be 2.
  next.SetEvents = Sets({AddTo("勇气", "1")});
  SetStory({{Place("c1-s", "c1-a", "营地", "霜降"), next}});
  NewGame();
  OpenAt("c1-s");
  Json dump = Dump();
  // The last window listed must be the card, shown over the story window.
  EXPECT_EQ(dump["windows"][dump["windows"].size() - 1], Json::parse(R"({"kind": "TypeWritingWnd", "shown": true})"));
  EXPECT_FALSE(dump["texts"].contains("PlotWnd/TopInfo/txtDate")) << "the story window is hidden under the card";
  ASSERT_NE(Intro(), nullptr);
  EXPECT_FALSE(Intro()->IsBook());
  // The card's text is six characters long, counting the two line breaks: 霜降, two breaks, 营地. The
  // extra 0.1 s covers the start.
  Wait(0.1f + 6 * static_cast<float>(Model::kCardCharSeconds));
  EXPECT_EQ(TextAt("TypeWritingWnd/txtPlot"), "霜降\n\n营地");
  EXPECT_EQ(DialogueText(), "") << "the line waits for the card";
  Wait(0.8f);
  EXPECT_NE(DialogueText().find("到了"), std::string::npos);
  EXPECT_EQ(Property("勇气"), 1) << "applied once";
  EXPECT_EQ(TextAt("PlotWnd/TopInfo/txtDate"), "霜降");
  // The line is already showing while the mask still takes the input.
  EXPECT_EQ(Dump()["mask"]["blocksInput"], true) << "the card's 1-second fade";
  Wait(2);
  EXPECT_EQ(Property("勇气"), 1) << "shown once";
  // The log is counted as well as the value, so a second application would show even if it left
  // the property unchanged.
  EXPECT_EQ(log.Count("属性事件：勇气"), 1);
}

TEST_F(PlotWndDisplayTest, ChoicesShowWhatTheirGatesAllowAndHiddenOnesTakeNoButton) {
  Model::Select brave = Choice("冲", "c1-b");
  // Needs at least 2 of 勇气; the cases below try 1 and 2, just under and just at the limit.
  brave.GetEvents = Gate(EventType::Property, "勇气", "2");
  Model::Select either = Choice("摇铃", "c1-b");
  either.GetEvents = Gate(EventType::SwitchBool, "铜铃", "true");
  // Two conditions of which one is enough: 铜铃 is never set in this test, so 钥匙 by itself opens the
  // choice.
  either.GetEvents->GetEventList.push_back({"钥匙", "有", EventType::SwitchValue});
  Model::Select first = Choice("  交图  ", "c1-b");
  first.SetEvents = Sets({SetSwitch("门图", "交了"), AddTo("勇气", "1")});
  SetStory(
      {{Choices("c1-o", {first, brave, either}),
        Choices("c1-h", {Choice("甲", "c1-b"), Choice("乙", "c1-b", EventType::SpecialHide), Choice("丙", "c1-b")}),
        Line("c1-b", "end", "好")}});
  // Each row gives the courage, the key and the buttons expected. A choice keeps the number of its
  // place in the list, so 摇铃 is on button 3 even when button 2 is not shown.
  const struct {
    int courage;
    const char* key;
    const char* choices;
  } cases[] = {{1, nullptr, R"({"btnSelect1": "交图"})"},
               {1, "有", R"({"btnSelect1": "交图", "btnSelect3": "摇铃"})"},
               {2, nullptr, R"({"btnSelect1": "交图", "btnSelect2": "冲"})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.courage);
    // Starts each case from empty properties and switches; otherwise the courage would add up and
    // the key from the second case would still open 摇铃 in the third.
    NewGame();
    Model::PlayerData::Instance()->AddProperty("勇气", std::to_string(c.courage));
    if (c.key) Model::PlayerData::Instance()->SetSwitchEvent("钥匙", c.key);
    // The warning of an earlier case must not count for this one.
    log.Clear();
    OpenAt("c1-o");
    EXPECT_EQ(Story()["choices"], Json::parse(c.choices));
    EXPECT_EQ(log.Contains("属性值不够...", LogSeverity::Warning), c.courage < 2);
  }
  Run("tap PlotWnd/btnDialogue/Option/btnSelect1");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
  EXPECT_EQ(Switch("门图"), "交了");
  // Goes on from the last case, which had 2, plus the 1 that the choice gives.
  EXPECT_EQ(Property("勇气"), 3);
  Json story = Story();
  EXPECT_EQ(story["choices"], Json::object());
  EXPECT_EQ(story["dialogueTakesTaps"], true);

  OpenAt("c1-h");
  // A SpecialHide choice gets no button though it has no gate to fail, and 丙 stays on button 3.
  EXPECT_EQ(Story()["choices"], Json::parse(R"({"btnSelect1": "甲", "btnSelect3": "丙"})"));
}

TEST_F(PlotWndDisplayTest, OfferedChoicesStandTogetherAboveTheBoxAndKeepTheirButtons) {
  Model::Select brave = Choice("冲", "c1-brave");
  // Asks for 5 where the test gives 1, so the middle choice of three is the one left out.
  brave.GetEvents = Gate(EventType::Property, "勇气", "5");
  SetStory({{Choices("c1-o", {Choice("交图", "c1-give"), brave, Choice("摇铃", "c1-ring")}),
             Line("c1-give", "end", "交"), Line("c1-brave", "end", "冲"), Line("c1-ring", "end", "摇")}});
  NewGame();
  Model::PlayerData::Instance()->AddProperty("勇气", "1");
  OpenAt("c1-o");
  // One step lets the layout settle before positions are read.
  app.Step();
  ASSERT_EQ(Story()["choices"], Json::parse(R"({"btnSelect1": "交图", "btnSelect3": "摇铃"})"));
  // World edges, in canvas units (the canvas is 1920 × 1080 at this screen).
  engine::SceneObject* window = Wnd()->GetSceneObject();
  auto edges = [window](const char* path) {
    const engine::SceneObject* so = window->Find(path);
    engine::Rect r = so->LocalRect();
    // Dividing by the world scale turns world heights into canvas units, so the expected 12 and 20
    // do not depend on the screen's size.
    float scale = so->WorldMatrix().Scale2D().y;
    // Bottom and top.
    return std::pair{so->TransformPoint({0, r.y, 0}).y / scale, so->TransformPoint({0, r.y + r.height, 0}).y / scale};
  };
  auto first = edges("btnDialogue/Option/btnSelect1");
  auto third = edges("btnDialogue/Option/btnSelect3");
  float boxTop = edges("btnDialogue").second;
  // The bottom of the first button less the top of the third.
  EXPECT_NEAR(first.first - third.second, 12, 0.01f) << "no gap where the second choice is not offered";
  EXPECT_NEAR(third.first, boxTop + 20, 0.01f) << "the last one stands just above the dialogue box";
  for (const char* plate : {"btnDialogue/imgProfileLeft/name", "btnDialogue/imgProfileRight/name"}) {
    // ActiveSelf asks about the plate itself, not its parents, so a plate hidden through its
    // parent would not satisfy this.
    EXPECT_FALSE(window->Find(plate)->ActiveSelf()) << plate << " would show through the choices";
  }
  // Button 3 still takes choice 3.
  Run("tap PlotWnd/btnDialogue/Option/btnSelect3");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-ring");
  EXPECT_TRUE(window->Find("btnDialogue/imgProfileLeft/name")->ActiveSelf() ||
              window->Find("btnDialogue/imgProfileRight/name")->ActiveSelf()) << "the next line names its speaker";
}

TEST_F(PlotWndDisplayTest, TheNpcButtonCopiesTheSceneLayoutAsAnInsScript) {
  SetStory({{Line("c1-a", "end", "看")}});
  NewGame();
  OpenAt("c1-a");
  engine::SceneObject* scene = Wnd()->SceneTrs();
  ASSERT_NE(scene, nullptr);
  engine::SceneObject* npc = world.CreateObject("危", scene);
  // Fractions on purpose: the copy cuts them towards zero, so 100.7 becomes 100 and -20.2 becomes
  // -20.
  npc->AddLayout().anchoredPosition = {100.7f, -20.2f};
  // A PointTarget is written with its size after its position, giving four numbers where the other
  // object has two.
  engine::LayoutData& target = world.CreateObject("PointTarget", scene)->AddLayout();
  target.sizeDelta = {200, 80};
  target.anchoredPosition = {0, 0};
  EXPECT_FALSE(Dump()["texts"].contains("PlotWnd/Scene/btnNpc/Text")) << "release mode hides the button";
  // Called directly, since the button cannot be tapped while it is hidden.
  Wnd()->ClickBtnNpc();
  EXPECT_EQ(engine::Runtime::Get().GetPlatform().GetClipboardText(), "ins:危,100,-20|PointTarget,0,0,200,80");
}

TEST_F(PlotWndDisplayTest, TheDriverDragsAStoryObjectByNameToAPointOfTheSceneNode) {
  SetStory({{Line("c1-a", "end", "拖")}});
  NewGame();
  OpenAt("c1-a");
  engine::SceneObject* token = world.CreateObject("危", Wnd()->SceneTrs());
  token->AddLayout().sizeDelta = {160, 160};
  // Starts away from both the centre and the goal, so the point checked below cannot be the
  // starting place.
  token->Layout().anchoredPosition = {-300, 300};
  token->AddComponent<engine::Image>();
  engine::Vec2 last{};
  // Overwritten by each drag event, so what remains is where the pointer was at the last one.
  token->AddComponent<NoltFramework::UIFram::UIListener>()->onDrag = [&](engine::PointerEventData& e) {
    last = e.position;
  };
  Run("drag 危 100 50");
  // The canvas is 1920 by 1080 with its centre at 960, 540, so the drag to 100, 50 ends at 1060,
  // 590.
  EXPECT_NEAR(last.x, 960 + 100, 0.5f) << "the scene node's origin is the canvas centre";
  EXPECT_NEAR(last.y, 540 + 50, 0.5f);
  // Calls the driver directly because the line is expected to fail, and the false it returns is
  // what is tested.
  EXPECT_FALSE(driver.RunLine("drag 慕 0 0")) << "no such object under the scene node";
}

}  // namespace
}  // namespace GameData::Scripts::testing
