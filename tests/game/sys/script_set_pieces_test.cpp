// The four chapter set pieces on the booted game, driven as a player would: drags and drops
// through the input-script driver, time through the engine clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/controller/bullet_ctro.h"
#include "game/service/audio_svc.h"
#include "game/service/timer_svc.h"
#include "game/sys/player_data.h"
#include "game/sys/script_sys.h"
#include "game/sys/save_and_load_sys.h"
#include "game/ui/story_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using engine::LogSeverity;
using engine::SceneObject;
using engine::Vec3;

// Puts the story on c3-a, whose hidden event sets a switch and which leads on to c3-b. A set piece
// that succeeds shows itself by both, and one that fails leaves the switch unset.
class SetPieceTest : public StoryFixture {
 protected:
  SetPieceTest() {
    PlotItem hidden = Line("c3-a", "c3-b", "把门顶住");
    hidden.SetEvents = Sets({SetSwitch("c3-门", "true")}, EventType::SpecialHide);
    SetStory({{Line("c1-a", "end", "一")}, {Line("c2-a", "end", "二")}, {hidden, Line("c3-b", "end", "门顶住了")}});
    NewGame();
    // LoadChapterData goes by this id, so it has to be set first, and OpenAt needs the chapter
    // loaded. The check is an EXPECT because ASSERT cannot be used in a constructor.
    Model::PlayerData::Instance()->story.chapterId = "c3";
    EXPECT_TRUE(Plot().LoadChapterData());
    OpenAt("c3-a");
  }

  Sys::ScriptSys& Scripts() { return *Sys::ScriptSys::Instance(); }
  /// Runs the script, then the set piece.
  void Play(const std::string& method, const std::string& script = "") {
    // The script runs first because a set piece looks for its characters in the scene when it
    // starts, and does nothing if they are missing.
    if (!script.empty()) Scripts().Script(script);
    Scripts().GetMethod(method)("");
  }
  SceneObject* Go(const std::string& name) { return Scripts().FindGo(name); }
  // Go gives null for an object that is gone, so a test that expects the object may have left must
  // check Go before it asks for the position.
  Vec3 At(const std::string& name) { return Go(name)->LocalPosition(); }
  /// The shots in the scene, by the name of what each flies at.
  std::map<std::string, int> ShotsByTarget() {
    std::map<std::string, int> shots;
    for (SceneObject* child : Scripts().sceneTrs->Children()) {
      // Characters and tap targets are children of the same node and have no BulletCtro, so they
      // are passed over. A name first met starts from zero in the map.
      if (auto* shot = child->GetComponent<Controller::BulletCtro>()) ++shots[shot->target->Name()];
    }
    return shots;
  }
};

TEST_F(SetPieceTest, DoorDropInsideFiresTheHiddenEventAndOutsideSnapsBack) {
  Play("Script_c3_RepairTheDoor", "ins:危,700,214");
  ASSERT_NE(Go("PointTarget"), nullptr);
  // Half of the width 202 is 101, so around a centre at x 347 the right edge lies at 448. The drop
  // at 449 misses by one, and the one at 446 lands inside.
  EXPECT_EQ(Go("PointTarget")->RectSize(), engine::Vec2(202, 274));

  Run("drag 危 449 137");  // just outside the right edge (347 + 101)
  EXPECT_EQ(At("危"), Vec3(700, 214, 0)) << "back where the script stood it";
  EXPECT_EQ(Switch("c3-门"), "<unset>");

  Run("drag 危 446 272");  // just inside the upper right corner
  // A hit puts the character at a fixed place, not where the pointer let go at (446, 272).
  EXPECT_EQ(At("危"), Vec3(509, 56, 0));
  EXPECT_EQ(Go("PointTarget"), nullptr);
  EXPECT_EQ(Switch("c3-门"), "true");
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-b");
  Run("drag 危 0 0");
  EXPECT_EQ(At("危"), Vec3(509, 56, 0)) << "a placed 危 no longer takes the pointer";
}

TEST_F(SetPieceTest, TheDoorUsesATapTargetThatAlreadyStands) {
  Play("Script_c3_RepairTheDoor", "ins:危,700,214|PointTarget,-400,0,300,300");
  // The standing target keeps its own size instead of the 202 by 274 of the set piece. The drop at
  // (-300, 100) is 100 from its centre each way, within the half size of 150.
  EXPECT_EQ(Go("PointTarget")->RectSize(), engine::Vec2(300, 300));
  Run("drag 危 -300 100");
  EXPECT_EQ(Switch("c3-门"), "true");
}

TEST_F(SetPieceTest, TheBarrageFiresFiveShotsASecondAtEachOfItsFiveTargets) {
  Play("Script_c3_FjmOutbreakByYsg", "ins:慕,-900,0|兵,700,0|危,700,250|巡,700,-200|逻,900,100|营,900,-100|林,0,300");
  EXPECT_EQ(Scripts().tidList.size(), 5u);
  for (const char* name : {"兵", "危", "巡", "逻", "营"}) EXPECT_EQ(Go(name)->Tag(), "Target") << name;
  EXPECT_EQ(Go("林")->Tag(), "Npc");
  // Shots come 0.2 seconds apart, the first after 0.2, so the fifth falls at 1.0 and the sixth at
  // 1.2. The extra 0.02 leaves room for the frame in which the fifth is fired.
  Wait(1.02f);
  const std::map<std::string, int> expected{{"兵", 5}, {"危", 5}, {"巡", 5}, {"逻", 5}, {"营", 5}};
  EXPECT_EQ(ShotsByTarget(), expected);
  for (SceneObject* child : Scripts().sceneTrs->Children()) {
    auto* shot = child->GetComponent<Controller::BulletCtro>();
    if (!shot) continue;
    EXPECT_NE(std::find(std::begin(Sys::ScriptSys::randomValue), std::end(Sys::ScriptSys::randomValue), shot->offset),
              std::end(Sys::ScriptSys::randomValue));
  }
  Scripts().Script("rel:tid");
  Wait(1);
  EXPECT_EQ(ShotsByTarget(), expected) << "no shot after rel:tid";
  // Stopping the barrage puts the tag of 兵 back but leaves 危 marked as a target, so the two must
  // not be assumed to be reset together.
  EXPECT_EQ(Go("兵")->Tag(), "Npc");
  EXPECT_EQ(Go("危")->Tag(), "Target");
}

TEST_F(SetPieceTest, TheBarrageBlocksTheDialogueForThreeSeconds) {
  Play("Script_c3_FjmOutbreakByYsg", "ins:慕,-700,0|兵,300,0|危,300,200|巡,300,-200|逻,600,100|营,600,-100");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-a");
  Wait(3.05f);
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-b");
}

TEST_F(SetPieceTest, ALoadDuringTheBarragesBlockKeepsWhatWasLeftOfIt) {
  Play("Script_c3_FjmOutbreakByYsg", "ins:慕,-700,0|兵,300,0|危,300,200|巡,300,-200|逻,600,100|营,600,-100");
  Wait(1);
  ASSERT_TRUE(Sys::SaveAndLoadSys::Instance()->Save(1));
  // With the second before the save this makes four, so the first block of three seconds is over.
  // A block found after the load can only come from the slot, which holds the two seconds left.
  Wait(3);
  ASSERT_TRUE(Sys::SaveAndLoadSys::Instance()->Load(1));
  EXPECT_FALSE(Wnd()->DialogueTakesTaps());
  EXPECT_EQ(Scripts().tidList.size(), 5u) << "the barrage fires again";
  Wait(1.9f);
  EXPECT_FALSE(Wnd()->DialogueTakesTaps());
  // Together with the 1.9 before, this makes 2.1 seconds since the load, just past the two that
  // were left.
  Wait(0.2f);
  EXPECT_TRUE(Wnd()->DialogueTakesTaps());
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-b");
}

TEST_F(SetPieceTest, ASetPieceWithoutItsCharactersWarnsAndDoesNothing) {
  Play("Script_c3_FjmOutbreakByYsg", "ins:慕,-700,0|兵,300,0");
  EXPECT_TRUE(log.Contains("the set piece Script_c3_FjmOutbreakByYsg needs 危、巡、逻、营 in the scene; it does nothing",
                           LogSeverity::Warning));
  EXPECT_TRUE(Scripts().tidList.empty());
  // The tag shows that the check for missing characters comes before any change: 兵 is present, yet
  // it was not made a target.
  EXPECT_EQ(Go("兵")->Tag(), "Npc");
  Play("Script_c4_WyaRunEastByFyf");
  EXPECT_TRUE(log.Contains("the set piece Script_c4_WyaRunEastByFyf needs 危", LogSeverity::Warning));
  EXPECT_EQ(Go("PointTarget"), nullptr);
}

TEST_F(SetPieceTest, TheChaseRestartsOnAMissAndLetsGoAfterFourSeconds) {
  Play("Script_c4_WyaRunEastByFyf", "ins:危,-600,-100");
  Wait(2);
  EXPECT_GT(At("危").x, 0.0f) << "running east";
  Run("drag 危 0 -300");  // a miss: back to the start, running again
  Wait(0.05f);
  EXPECT_LT(At("危").x, -500.0f);
  // More than four seconds have passed since the first start but only about 3.55 since the miss,
  // so 危 still standing shows that the time limit began again too. The next wait brings it to
  // about 4.15.
  Wait(3.5f);
  ASSERT_NE(Go("危"), nullptr) << "the run began again from the start";
  Wait(0.6f);
  EXPECT_EQ(Go("危"), nullptr) << "not caught within 4 seconds: gone";
  EXPECT_EQ(Switch("c3-门"), "<unset>");
}

TEST_F(SetPieceTest, TheChaseCaughtInTheTargetStaysWhereItIsPut) {
  Play("Script_c4_WyaRunEastByFyf", "ins:危,-600,-100");
  Wait(1);
  Run("drag 危 516 400");
  EXPECT_EQ(At("危"), Vec3(561, 350, 0));
  EXPECT_EQ(Go("PointTarget"), nullptr);
  EXPECT_EQ(Switch("c3-门"), "true");
  // Makes six seconds since the start, well past the four after which an uncaught runner is
  // removed.
  Wait(5);
  ASSERT_NE(Go("危"), nullptr) << "the run stays paused for good";
  EXPECT_EQ(At("危"), Vec3(561, 350, 0));
}

TEST_F(SetPieceTest, GreetingQiroWithTheInterfaceSoundMutedSetsTheSwitchOnce) {
  Service::AudioSvc* audio = Service::AudioSvc::Instance();
  audio->SetUiAudioVolume(0.3f);
  Play("Script_c4_SayHelloToQiro");
  EXPECT_EQ(Switch("c4-关闭音效和Qiro打招呼"), "<unset>");
  audio->SetUiAudioVolume(0);
  Play("Script_c4_SayHelloToQiro");
  EXPECT_EQ(Switch("c4-关闭音效和Qiro打招呼"), "true");
  // Writes a different value straight into the dictionary. Had it stayed "true", a second setting
  // of the switch could not be told from none.
  Model::PlayerData::Instance()->SwitchEventDic()->Set("c4-关闭音效和Qiro打招呼", "later");
  Play("Script_c4_SayHelloToQiro");
  EXPECT_EQ(Switch("c4-关闭音效和Qiro打招呼"), "later");
}

}  // namespace
}  // namespace GameData::Scripts::testing
