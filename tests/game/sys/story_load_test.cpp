// A load puts the story back as it was saved and runs nothing of it again: no gain twice, the
// stage's targets, rings and their time left as they were, and the line saved at even after the
// author edited the chapter around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/record/xml_codec.h"
#include "game/model/plot_convert.h"
#include "game/model/plot_text.h"
#include "game/sys/save_and_load_sys.h"
#include "game/ui/story_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using Sys::SaveAndLoadSys;

// Each test brings the story to a known point, saves or writes a slot, loads it, and compares the
// story with that point.
class StoryLoadTest : public StoryFixture {
 protected:
  SaveAndLoadSys& Saves() { return *SaveAndLoadSys::Instance(); }
  /// The stage's target objects on screen, and whether each reacts to a press.
  std::vector<std::string> Targets() {
    std::vector<std::string> targets;
    for (const engine::SceneObject* child : Wnd()->SceneTrs()->Children()) {
      if (child->Name() != "PointTarget") continue;
      // A target without a listener would still be on screen but could not fire its hidden choice,
      // so the two cases are told apart.
      targets.push_back(child->GetComponent<NoltFramework::UIFram::UIListener>() ? "pressable" : "inert");
    }
    return targets;
  }
};

TEST_F(StoryLoadTest, ALoadAppliesNoGainOfTheSavedItemAgain) {
  PlotItem tower = Line("c1-钟楼", "c1-b", "上钟楼");
  tower.SetEvents = Sets({AddTo("勇气", "1"), SetSwitch("c1-上过钟楼", "true")});
  SetStory({{Line("c1-a", "c1-钟楼", "走"), tower, Line("c1-b", "end", "下来")}});
  NewGame();
  // The property starts at 1 and reaching c1-钟楼 adds 1, so 2 is saved. A load that ran the item's
  // gains again would give 3, and the second load below would show a gain that piles up.
  Model::PlayerData::Instance()->AddProperty("勇气", "1");
  OpenAt("c1-a");
  Run("tap PlotWnd/btnDialogue");
  ASSERT_EQ(Property("勇气"), 2);
  ASSERT_TRUE(Saves().Save(1));
  ASSERT_TRUE(Saves().Load(1));
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-钟楼");
  EXPECT_EQ(Property("勇气"), 2) << "the item's gain is in the saved properties already";
  ASSERT_TRUE(Saves().Load(1));
  EXPECT_EQ(Property("勇气"), 2);
}

TEST_F(StoryLoadTest, AChoiceSavedWithItsHiddenTargetLoadsWithThatOneTargetAndNoOther) {
  // The third choice is hidden: it is taken by pressing the target that the item's script places,
  // not by a button.
  PlotItem option = Choices("c1-o", {Choice("左", "c1-b"), Choice("右", "c1-b"), Choice("画线", "c1-h", EventType::SpecialHide)});
  option.Script = "point:140,220,0,-90";
  PlotItem away = Line("c1-b", "end", "走了");
  away.Script = "rel:PointTarget";  // as every branch of the game's story does
  SetStory({{Line("c1-a", "c1-o", "门前"), option, away, Line("c1-h", "end", "画了")}});
  NewGame();
  OpenAt("c1-a");
  Run("tap PlotWnd/btnDialogue");
  ASSERT_EQ(Targets(), std::vector<std::string>{"pressable"});
  ASSERT_TRUE(Saves().Save(1));
  // Two sources could each bring the target back, the saved stage and the option's script. Using
  // both would leave two targets, and one of them would outlive the branch.
  ASSERT_TRUE(Saves().Load(1));
  EXPECT_EQ(Targets(), std::vector<std::string>{"pressable"}) << "one target, that fires the hidden choice";
  // Both visible choices lead to c1-b, so it does not matter which of them this button is.
  Run("tap PlotWnd/btnDialogue/Option/btnSelect1");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
  EXPECT_EQ(Targets(), std::vector<std::string>{}) << "the branch released the one target";

  // The slot still holds the choice although the story has moved on to c1-b, so the other way out
  // can be tried from the same save.
  ASSERT_TRUE(Saves().Load(1));
  Run("tap PlotWnd/Scene/SceneTrs/PointTarget");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-h");
}

TEST_F(StoryLoadTest, TimedRingsComeBackWithTheTimeTheyHadLeft) {
  PlotItem rings = Line("c1-a", "c1-b", "围住");
  // Saved after one second, the rings of 3 and 2 seconds have 2 and 1 seconds left.
  rings.Script = "ins:慕,0,0|危,100,0;ins-ar:慕,3|危,2";
  SetStory({{rings, Line("c1-b", "end", "散了")}});
  NewGame();
  OpenAt("c1-a");
  Wait(1);
  // SceneObjects marks an object whose ring shows with a '+', in the manner of the ins command.
  ASSERT_EQ(SceneObjects(), (std::vector<std::string>{"慕+", "危+"}));
  ASSERT_TRUE(Saves().Save(1));
  // Both rings run out here, so the ones seen after the load can come only from the slot.
  Wait(5);
  ASSERT_EQ(SceneObjects(), (std::vector<std::string>{"慕", "危"}));
  ASSERT_TRUE(Saves().Load(1));
  EXPECT_EQ(SceneObjects(), (std::vector<std::string>{"慕+", "危+"}));
  // 1.1 seconds after the load is past the one second of 危 and short of the two of 慕; the next
  // wait reaches 2.1 and ends both.
  Wait(1.1f);
  EXPECT_EQ(SceneObjects(), (std::vector<std::string>{"慕+", "危"})) << "危 had one second left";
  Wait(1);
  EXPECT_EQ(SceneObjects(), (std::vector<std::string>{"慕", "危"})) << "慕 had two";
}

/// The plot data of an authoring text, as the converter stamps and builds it.
std::shared_ptr<Model::PlotData> Stamped(std::string* text) {
  std::string error;
  // The stamped text is written back to the caller, so a later call works on lines that carry
  // their ids already. If stamping fails, the failure is recorded and the text becomes empty.
  std::optional<std::string> stamped = Model::StampPlotIds(*text, &error);
  EXPECT_TRUE(stamped) << error;
  *text = stamped.value_or("");
  Model::PlotText plot;
  EXPECT_TRUE(engine::rec::FromXmlString(*text, plot, &error)) << error;
  return std::make_shared<Model::PlotData>(Model::ConvertPlotText(plot, nullptr));
}

TEST_F(StoryLoadTest, ASlotKeepsItsLineWhenTheAuthorEditsTheChapterAroundIt) {
  std::string text = R"(<PlotText><Chapter Id="c1">
<Plot PlotType="B" Name="书">开篇</Plot>
<Plot>甲</Plot>
<Plot>乙</Plot>
<Plot>丙</Plot>
</Chapter></PlotText>)";
  Model::PlayerData::Instance()->plotData = Stamped(&text);
  NewGame();
  // The book is c1-p1, so 甲 is c1-p2, and two taps lead to 丙, c1-p4.
  OpenAt("c1-p2");
  Run("tap PlotWnd/btnDialogue");
  Run("tap PlotWnd/btnDialogue");
  ASSERT_NE(DialogueText().find("丙"), std::string::npos);
  ASSERT_TRUE(Saves().Save(1));

  // A line written in before it: the ids stamped into the text stay with their lines.
  text.replace(text.find("<Plot TargetId=\"c1-p2\""), 0, "<Plot>新写的一句</Plot>\n");
  Model::PlayerData::Instance()->plotData = Stamped(&text);
  // The new line stands before 甲 but gets c1-p5, the first number not in use, so c1-p4 in the slot
  // still means 丙.
  EXPECT_NE(text.find("<Plot TargetId=\"c1-p5\">新写的一句</Plot>"), std::string::npos) << text;
  ASSERT_TRUE(Saves().Load(1));
  EXPECT_NE(DialogueText().find("丙"), std::string::npos);

  // The line itself struck out: the nearest earlier line it passed, with a tip that says so.
  text.erase(text.find("<Plot TargetId=\"c1-p4\">丙</Plot>"), std::string("<Plot TargetId=\"c1-p4\">丙</Plot>").size());
  Model::PlayerData::Instance()->plotData = Stamped(&text);
  ASSERT_TRUE(Saves().Load(1));
  // The story passed c1-p2, c1-p3 and c1-p4. With the last one gone the load falls back to c1-p3,
  // 乙, and not to the new line, which was never passed.
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-p3");
  EXPECT_NE(DialogueText().find("乙"), std::string::npos);
  EXPECT_EQ(TextAt("TipWnd/txtTip"), "存档的那一句已不在剧情里，从之前最近的一句继续");
}

TEST_F(StoryLoadTest, AnEarlierGamesSlotLoadsFromItsLayoutAlone) {
  PlotItem option = Choices("c1-o", {Choice("左", "c1-b"), Choice("右", "c1-b")});
  option.Script = "point:140,220,0,-90";
  SetStory({{Line("c1-a", "c1-o", "门前"), option, Line("c1-b", "end", "走了")}});
  NewGame();
  // This slot is written by hand in a layout where the whole scene is one ins command in SceneGo,
  // with the target listed before 危.
  persistent.Write("SAVE DATA/SaveData.json", R"({"ArchiveList": [{"Id": 0, "Date": "2026/01/01 10:00:00",
    "SystemSet": {"Bgm": 0.1, "Ui": 0.2, "LoopUi": null},
    "CurrentPlot": {"BgPath": "营地", "SceneName": "营地", "Bgm": "", "Date": "", "SceneGo":
      "ins:PointTarget,0,-90,140,220|危+,-150,40", "PlotId": "c1-o", "LastDialoguePlotId": "c1-a"},
    "CurrentSwitch": {"SwitchList": []}, "CurrentProperty": {"PropertyList": [{"Id": "勇气", "Value": 2}]}}]})");
  ASSERT_TRUE(Saves().Load(0));
  // The target comes last although SceneGo lists it first: it is the one made by the option's
  // script, and the listed one is not placed beside it.
  EXPECT_EQ(SceneObjects(), (std::vector<std::string>{"危+", "PointTarget"}));
  EXPECT_EQ(Targets(), std::vector<std::string>{"pressable"}) << "the option's own target";
  // An option has no line of its own, so the text shown is that of LastDialoguePlotId, c1-a.
  EXPECT_NE(DialogueText().find("门前"), std::string::npos);
  EXPECT_EQ(Property("勇气"), 2);
}

}  // namespace
}  // namespace GameData::Scripts::testing
