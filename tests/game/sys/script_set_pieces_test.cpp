// The four chapter set pieces on the booted game, driven as a player would: drags and drops
// through the input-script driver, time through the engine clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/fx/line_renderer.h"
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

class SetPieceTest : public StoryFixture {
 protected:
  SetPieceTest() {
    PlotItem hidden = Line("c3-a", "c3-b", "把门顶住");
    hidden.SetEvents = Sets({SetSwitch("c3-门", "true")}, EventType::SpecialHide);
    SetStory({{Line("c1-a", "end", "一")}, {Line("c2-a", "end", "二")}, {hidden, Line("c3-b", "end", "门顶住了")}});
    NewGame();
    Model::PlayerData::Instance()->story.chapterId = "c3";
    EXPECT_TRUE(Plot().LoadChapterData());
    OpenAt("c3-a");
  }

  Sys::ScriptSys& Scripts() { return *Sys::ScriptSys::Instance(); }
  /// Runs the script, then the set piece.
  void Play(const std::string& method, const std::string& script = "") {
    if (!script.empty()) Scripts().Script(script);
    Scripts().GetMethod(method)("");
  }
  SceneObject* Go(const std::string& name) { return Scripts().FindGo(name); }
  Vec3 At(const std::string& name) { return Go(name)->LocalPosition(); }
  /// The shots in the scene, by the name of what each flies at.
  std::map<std::string, int> ShotsByTarget() {
    std::map<std::string, int> shots;
    for (SceneObject* child : Scripts().sceneTrs->Children()) {
      if (auto* shot = child->GetComponent<Controller::BulletCtro>()) ++shots[shot->target->Name()];
    }
    return shots;
  }
};

TEST_F(SetPieceTest, DoorDropInsideFiresTheHiddenEventAndOutsideGoesBackForAllToSeeAndHear) {
  Play("Script_c3_RepairTheDoor", "ins:危,700,214");
  ASSERT_NE(Go("PointTarget"), nullptr);
  EXPECT_EQ(Go("PointTarget")->RectSize(), engine::Vec2(202, 274));

  const engine::AudioSource* sounds = Service::AudioSvc::Instance()->uiAudio.Get();
  for (const char* miss : {"drag 危 449 137", "drag 危 -200 -100"}) {  // just outside the right edge (347 + 101)
    Run(miss);
    EXPECT_TRUE(sounds->IsPlaying() && sounds->Clip()->Name() == "Slip") << miss << ": a miss is heard";
    EXPECT_NE(At("危"), Vec3(700, 214, 0)) << miss << ": and seen going back";
    Wait(Sys::ScriptSys::kMissedDropSeconds + 0.05f);
    EXPECT_LT((At("危") - Vec3(700, 214, 0)).Length(), 0.01f) << miss << ": to where it stood";
  }
  EXPECT_EQ(Switch("c3-门"), "<unset>");

  Run("drag 危 446 272");  // just inside the upper right corner
  EXPECT_EQ(At("危"), Vec3(509, 56, 0));
  EXPECT_EQ(Go("PointTarget"), nullptr);
  EXPECT_EQ(Switch("c3-门"), "true");
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-b");
  Run("drag 危 0 0");
  EXPECT_EQ(At("危"), Vec3(509, 56, 0)) << "a placed 危 no longer takes the pointer";
}

TEST_F(SetPieceTest, TheDoorUsesATapTargetThatAlreadyStands) {
  Play("Script_c3_RepairTheDoor", "ins:危,700,214|PointTarget,-400,0,300,300");
  EXPECT_EQ(Go("PointTarget")->RectSize(), engine::Vec2(300, 300));
  Run("drag 危 -300 100");
  EXPECT_EQ(Switch("c3-门"), "true");
}

// The targets stand far from 慕, so that no shot lands before the count.
TEST_F(SetPieceTest, TheBarrageAimsThenFiresFiveShotsASecondAtEachOfItsFiveTargetsForThreeSeconds) {
  Play("Script_c3_FjmOutbreakByYsg", "ins:慕,-900,0|兵,900,0|危,900,250|巡,900,-200|逻,950,100|营,950,-100|林,0,300");
  EXPECT_EQ(Scripts().tidList.size(), 1u) << "慕 takes aim";
  for (const char* name : {"兵", "危", "巡", "逻", "营"}) EXPECT_EQ(Go(name)->Tag(), "Target") << name;
  EXPECT_EQ(Go("林")->Tag(), "Npc");
  Wait(0.95f);
  EXPECT_TRUE(ShotsByTarget().empty()) << "no shot while she aims";
  Wait(1.02f);
  EXPECT_EQ(Scripts().tidList.size(), 5u) << "one task per target";
  const std::map<std::string, int> five{{"兵", 5}, {"危", 5}, {"巡", 5}, {"逻", 5}, {"营", 5}};
  EXPECT_EQ(ShotsByTarget(), five);
  for (SceneObject* child : Scripts().sceneTrs->Children()) {
    auto* shot = child->GetComponent<Controller::BulletCtro>();
    if (!shot) continue;
    EXPECT_NE(std::find(std::begin(Sys::ScriptSys::randomValue), std::end(Sys::ScriptSys::randomValue), shot->offset),
              std::end(Sys::ScriptSys::randomValue));
  }
  Wait(2.1f);
  const std::map<std::string, int> all{{"兵", 15}, {"危", 15}, {"巡", 15}, {"逻", 15}, {"营", 15}};
  EXPECT_EQ(ShotsByTarget(), all) << "three seconds of shots, then she stops";
  EXPECT_TRUE(Scripts().tidList.empty()) << "the spent tasks are let go";
  const engine::AudioSource* sounds = Service::AudioSvc::Instance()->uiAudio.Get();
  Wait(0.5f);
  EXPECT_FALSE(sounds->IsPlaying()) << "the whoosh ends with her shots, whoever reads on";
  EXPECT_EQ(sounds->Clip()->Name(), "子弹飞过");

  Scripts().Script("rel:tid");
  Play("Script_c3_FjmOutbreakByYsg");
  Wait(1.5f);
  Scripts().Script("rel:tid");
  const std::map<std::string, int> flying = ShotsByTarget();
  Wait(1);
  for (const auto& [target, shots] : ShotsByTarget()) {
    EXPECT_LE(shots, flying.count(target) ? flying.at(target) : 0) << "no shot after rel:tid";
  }
  EXPECT_TRUE(Scripts().tidList.empty());
  EXPECT_EQ(Go("兵")->Tag(), "Npc");
  EXPECT_EQ(Go("危")->Tag(), "Target");
}

TEST_F(SetPieceTest, TheBarrageBlocksTheDialogueWhileItsShooterAimsAndFires) {
  Play("Script_c3_FjmOutbreakByYsg", "ins:慕,-700,0|兵,300,0|危,300,200|巡,300,-200|逻,600,100|营,600,-100");
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-a");
  Wait(Model::Story::kBarrageBlockSeconds - 0.1f);
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-a");
  Wait(0.15f);
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-b");
}

// The barrage as chapter 3 stands it, against a line of ink drawn straight across 兵's way from
// 慕 (at `before` units in front of him, its middle `aside` units off that way), `at` seconds
// into the barrage.
struct InkCase {
  const char* label;
  float at;
  float length;  // 0: no line
  float before;
  float aside;
  bool hit;
};

void PrintTo(const InkCase& c, std::ostream* out) { *out << c.label; }

class BarrageTuningTest : public SetPieceTest, public ::testing::WithParamInterface<InkCase> {};

TEST_P(BarrageTuningTest, AReasonableLineDrawnInTheFirstSecondsShieldsTheSoldier) {
  const InkCase& c = GetParam();
  Play("Script_c3_FjmOutbreakByYsg", "ins:慕,-700,150|兵,100,-40|巡,-200,300|逻,250,330|营+,-350,-80|危,509,56;"
                                     "ins:LineRender,0,0");
  Wait(c.at);
  if (c.length > 0) {
    const engine::Vec2 shooter{-700, 150}, soldier{100, -40};
    const engine::Vec2 way = (soldier - shooter) * (1 / (soldier - shooter).Length());
    const engine::Vec2 across{-way.y, way.x};
    const engine::Vec2 middle = soldier - way * c.before + across * c.aside;
    std::string stroke = "draw";
    for (int i = 0; i <= 9; ++i) {
      const engine::Vec2 p = middle + across * (c.length * (static_cast<float>(i) / 9 - 0.5f));
      stroke += " " + std::to_string(p.x) + " " + std::to_string(p.y);
    }
    Run(stroke);
    ASSERT_EQ(Go("LineRender")->GetComponent<engine::LineRenderer>()->PositionCount(), 10) << c.label;
  }
  Wait(Model::Story::kBarrageBlockSeconds + 3 - c.at);
  EXPECT_EQ(Switch("c3-FjmOutbreakByYsg"), c.hit ? "false" : "<unset>") << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BarrageTuningTest,
    ::testing::Values(InkCase{"no line: 兵 is hit", 0, 0, 0, 0, true},
                      InkCase{"180 units at 1 s, 150 before him", 1, 180, 150, 0, false},
                      InkCase{"180 units at 1 s, 300 before him and 40 aside", 1, 180, 300, 40, false},
                      InkCase{"180 units at 2 s, 250 before him and 40 aside", 2, 180, 250, -40, false},
                      InkCase{"180 units at 2.5 s, 100 before him", 2.5f, 180, 100, 0, false},
                      InkCase{"too late: 180 units at 2.8 s, 300 before him", 2.8f, 180, 300, 0, true}),
    [](const ::testing::TestParamInfo<InkCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(SetPieceTest, ALoadDuringTheBarragesBlockKeepsWhatWasLeftOfIt) {
  Play("Script_c3_FjmOutbreakByYsg", "ins:慕,-700,0|兵,300,0|危,300,200|巡,300,-200|逻,600,100|营,600,-100");
  Wait(1.5f);
  ASSERT_TRUE(Sys::SaveAndLoadSys::Instance()->Save(1));
  Wait(3);
  ASSERT_TRUE(Sys::SaveAndLoadSys::Instance()->Load(1));
  EXPECT_FALSE(Wnd()->DialogueTakesTaps());
  EXPECT_EQ(Scripts().tidList.size(), 1u) << "the barrage starts again: 慕 aims";
  Wait(2.4f);
  EXPECT_FALSE(Wnd()->DialogueTakesTaps());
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
  const engine::AudioSource* sounds = Service::AudioSvc::Instance()->uiAudio.Get();
  EXPECT_TRUE(sounds->IsPlaying() && sounds->Clip()->Name() == "Slip") << "a miss is heard";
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
  Model::PlayerData::Instance()->SwitchEventDic()->Set("c4-关闭音效和Qiro打招呼", "later");
  Play("Script_c4_SayHelloToQiro");
  EXPECT_EQ(Switch("c4-关闭音效和Qiro打招呼"), "later");
}

TEST_F(SetPieceTest, AfterTheMutedGreetingTheNextSoundRingsAtThePlayersVolumeWithATip) {
  PlotItem hello = Line("c4-a", "c4-b", "你好呀");
  hello.ScriptId = "SayHelloToQiro";
  PlotItem bell = Line("c4-b", "c4-c", "钟响了");
  bell.AudioPath = "UI/Bell.mp3";
  PlotItem again = Line("c4-c", "end", "又响了");
  again.AudioPath = "UI/Bell.mp3";
  SetStory({{Line("c1-a", "end", "一")},
            {Line("c2-a", "end", "二")},
            {Line("c3-a", "end", "三")},
            {Line("c4-z", "c4-a", "嘘"), hello, bell, again}});
  NewGame();
  Model::PlayerData::Instance()->story.chapterId = "c4";
  ASSERT_TRUE(Plot().LoadChapterData());
  Service::AudioSvc* audio = Service::AudioSvc::Instance();
  const engine::AudioSource* sounds = audio->uiAudio.Get();
  audio->SetUiAudioVolume(0.5f);
  OpenAt("c4-z");
  Wait(1);
  Run("tap PlotWnd/TopInfo/txtSet");
  Run("drag SetWnd/WndBg/Sound/Audio/Slider -500 0");
  Run("tap SetWnd/WndBg/txtClose");
  ASSERT_EQ(sounds->Volume(), 0);
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Switch("c4-关闭音效和Qiro打招呼"), "true");

  Run("tap PlotWnd/btnDialogue");
  EXPECT_FLOAT_EQ(sounds->Volume(), 0.5f) << "the effects are back for the bell";
  EXPECT_TRUE(sounds->IsPlaying() && sounds->Clip()->Name() == "Bell");
  EXPECT_EQ(TextAt("TipWnd/txtTip"), "音效已调回原来的音量，好听见钟声");

  audio->SetUiAudioVolume(0);  // turned off again, with the tip read: the player's wish
  Wait(1);
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Plot().CurrentPlotId(), "c4-c");
  EXPECT_EQ(sounds->Volume(), 0) << "only the greeting's silence is lifted";
}

}  // namespace
}  // namespace GameData::Scripts::testing
