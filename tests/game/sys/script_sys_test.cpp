// The scene-script interpreter on the booted game: every command, the script-method table, the
// skipped malformed commands, and the object manager's nodes once the story window is gone.
#include "game/sys/script_sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/fx/trail_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/resource/object_manager.h"
#include "framework/ui/ui_listener.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/crc32.h"
#include "game/service/timer_svc.h"
#include "game/model/scene_script.h"
#include "game/ui/story_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using engine::LogSeverity;
using engine::SceneObject;
using engine::Vec3;

// Each test starts with the story window open at c1-a and a scene that holds no objects. The
// helpers read that scene through the interpreter's own lookups, so a test compares what a command
// left standing, not what the command returned.
class ScriptSysTest : public StoryFixture {
 protected:
  ScriptSysTest() {
    // The gains of c1-a are typed SpecialHide, so reaching the item does not apply them. They wait
    // for a press on a PointTarget, which then leads on to c1-b.
    PlotItem hidden = Line("c1-a", "c1-b", "砖缝里有东西");
    hidden.SetEvents = Sets({SetSwitch("c1-找到", "true"), AddTo("细心", "1")}, EventType::SpecialHide);
    // The id insUIListener-危 has to be spelled this way: pressing an object that listens jumps to
    // the item named after the command and the object.
    SetStory({{hidden, Line("c1-b", "end", "乙"), Line("insUIListener-危", "end", "点中了危澜"),
               Line("c1-p9", "end", "丙")}});
    NewGame();
    OpenAt("c1-a");
  }

  Sys::ScriptSys& Scripts() { return *Sys::ScriptSys::Instance(); }
  void Script(const std::string& text) { Scripts().Script(text); }
  // Gives null when no object of that name stands. RingOn, At and Listens use the result
  // unchecked, so call them only for names that stand.
  SceneObject* Go(const std::string& name) { return Scripts().FindGo(name); }
  /// The names of the scene's objects, in sibling order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const SceneObject* child : Scripts().sceneTrs->Children()) names.push_back(child->Name());
    return names;
  }
  // Go gives one object for a name, so telling two PointTargets from one needs this count over all
  // children.
  size_t Count(const std::string& name) {
    std::vector<std::string> names = Names();
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
  }
  // Reads the ring's own active flag, whatever its parents are. The object must have an Around
  // child, which BlackMask, for one, does not.
  bool RingOn(const std::string& name) { return Go(name)->Find("Around")->ActiveSelf(); }
  Vec3 At(const std::string& name) { return Go(name)->LocalPosition(); }
  bool Listens(const std::string& name) { return Go(name)->GetComponent<NoltFramework::UIFram::UIListener>(); }
};

TEST_F(ScriptSysTest, InsStandsCharactersWithAndWithoutTheirRingOnce) {
  // The '+' asks for the ring and is not part of the name: 兵+ stands as 兵 with Around active, 危
  // with it inactive.
  Script("ins:危,100,50|兵+,-80,0");
  EXPECT_EQ(Names(), (std::vector<std::string>{"危", "兵"}));
  EXPECT_EQ(At("危"), Vec3(100, 50, 0));
  EXPECT_EQ(At("兵"), Vec3(-80, 0, 0));
  EXPECT_FALSE(RingOn("危"));
  EXPECT_TRUE(RingOn("兵"));
  EXPECT_EQ(Go("兵")->Tag(), "Npc");
  // Each is drawn as its own figure; its name, clear, only takes the pointer.
  for (const char* name : {"危", "兵"}) {
    const engine::Sprite* figure = Go(name)->Find("Figure")->GetComponent<engine::Image>()->sprite.Get();
    ASSERT_NE(figure, nullptr) << name;
    EXPECT_EQ(figure->Path(), std::string("Assets/GameData/Images/Figure/") + name + ".png");
    const engine::Text* label = Go(name)->GetComponentInChildren<engine::Text>(true);
    EXPECT_EQ(label->GetText(), name);
    EXPECT_EQ(label->color.a, 0) << "no lettering on a character";
    EXPECT_TRUE(label->raycastTarget);
  }

  // Both names stand already, so the whole item is passed over: 危 stays at (100, 50) instead of
  // going to (0, 0), and the missing '+' does not switch off the ring of 兵.
  Script("ins:危,0,0|兵,0,0");
  EXPECT_EQ(Names(), (std::vector<std::string>{"危", "兵"})) << "names that stand are not made again";
  EXPECT_EQ(At("危"), Vec3(100, 50, 0));
  EXPECT_TRUE(RingOn("兵"));
}

TEST_F(ScriptSysTest, InsOfTheLineDrawingAndTheBlackMaskUsesTheirOwnTemplates) {
  // The 5,5 must be given, since ins needs name,x,y, but it has no effect on LineRender.
  Script("ins:LineRender,5,5|BlackMask,0,0");
  ASSERT_EQ(Names(), (std::vector<std::string>{"LineRender", "BlackMask"}));
  EXPECT_EQ(At("LineRender"), Vec3(0, 0, 0)) << "the line drawing stays at its template's place";
  EXPECT_EQ(Go("LineRender")->Tag(), "Untagged");
  EXPECT_EQ(Go("BlackMask")->Find("Around"), nullptr);
}

TEST_F(ScriptSysTest, InsAroundShowsTheRingForGoodOrForWholeSeconds) {
  // A number after the name limits the ring's time, here 3 seconds for 危; 兵 has none and keeps its
  // ring. The two waits look at 2.9 and 3.1 seconds, on either side of the limit.
  Script("ins:危,0,0|兵,10,0;ins-ar:危,3|兵");
  EXPECT_TRUE(RingOn("危"));
  EXPECT_TRUE(RingOn("兵"));
  Wait(2.9f);
  EXPECT_TRUE(RingOn("危"));
  Wait(0.2f);
  EXPECT_FALSE(RingOn("危"));
  EXPECT_TRUE(RingOn("兵"));
}

TEST_F(ScriptSysTest, MoveTweensAndMrReleasesAfterTheMove) {
  // Both moves last 1.5 seconds. At 0.75 危 has to be somewhere between 300 and 0, with no exact
  // value asked, so the easing curve may change without breaking this test; at 1.55 both have
  // arrived.
  Script("ins:危,300,0|兵,-300,0;mr:危,0,0,1.5;move:兵,0,100,1.5");
  Wait(0.75f);
  ASSERT_NE(Go("危"), nullptr);
  EXPECT_GT(At("危").x, 0.0f);
  EXPECT_LT(At("危").x, 300.0f);
  Wait(0.8f);
  EXPECT_EQ(Go("危"), nullptr) << "released once it arrived";
  EXPECT_EQ(At("兵"), Vec3(0, 100, 0));
  // The pool is keyed by the checksum of the prefab path. One object is in it: 危, released by mr,
  // while 兵, moved by plain move, still stands.
  EXPECT_EQ(NoltFramework::ResFram::Manager::ObjectManager::Instance()->PooledCount(
                NoltFramework::Util::Crc32::GetCrc32("Assets/GameData/Prefabs/Npc/Npc.prefab")),
            1u);
}

TEST_F(ScriptSysTest, PointTargetsFireTheHiddenEventAndInsKeepsOne) {
  // The argument orders differ: point takes width,height,x,y and ins:PointTarget takes
  // x,y,width,height. Each point adds a target even if one stands, but ins finds the name taken
  // and adds none, so three commands leave two targets.
  Script("point:200,100,10,20;point:200,100,-300,20;ins:PointTarget,0,0,50,50");
  EXPECT_EQ(Count("PointTarget"), 2u);
  SceneObject* first = Go("PointTarget");
  EXPECT_EQ(first->RectSize(), engine::Vec2(200, 100));
  EXPECT_EQ(first->LocalPosition(), Vec3(10, 20, 0));

  // Both targets share this path, and the press lands on the first, the one at (10, 20). It
  // applies the gains of c1-a and then goes on to its next item.
  Run("tap PlotWnd/Scene/SceneTrs/PointTarget");
  EXPECT_EQ(Switch("c1-找到"), "true");
  EXPECT_EQ(Property("细心"), 1);
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
  EXPECT_TRUE(log.Contains("触发隐藏事件...", LogSeverity::Warning));
  EXPECT_EQ(Count("PointTarget"), 1u) << "the pressed target is gone, the other stays";
  EXPECT_EQ(At("PointTarget"), Vec3(-300, 20, 0));
}

TEST_F(ScriptSysTest, TrailingSemicolonsAndLinesAreIgnored) {
  // Blanks and line breaks around a command are dropped, and the empty pieces between semicolons
  // count as no command, so they give no warning either.
  Script("ins:危,0,0;\n  ins:兵,1,1 ;;");
  EXPECT_EQ(Names(), (std::vector<std::string>{"危", "兵"}));
  EXPECT_FALSE(log.Contains("ScriptSys: skipped"));
}

TEST_F(ScriptSysTest, InsUIListenerJumpsTheStoryAndRelUIListenerAloneRemovesEveryListener) {
  Script("ins:危,0,0|兵,200,0|营,-200,0;insUIListener:危|兵");
  EXPECT_TRUE(Listens("危"));
  EXPECT_TRUE(Listens("兵"));
  // The jump goes by the name of the pressed object, not by the next item of c1-a, which would be
  // c1-b.
  Run("tap PlotWnd/Scene/SceneTrs/危");
  EXPECT_EQ(Plot().CurrentPlotId(), "insUIListener-危");
  EXPECT_NE(TextAt("PlotWnd/btnDialogue/dialog/textDialog").find("点中了危澜"), std::string::npos);
  Wait(0.1f);
  EXPECT_FALSE(Listens("危")) << "the pressed object stops listening";
  EXPECT_TRUE(Listens("兵")) << "the others keep theirs";

  // With no names after it the command applies to the whole scene; 兵 is the one still listening at
  // this point.
  Script("relUIListener");
  Wait(0.1f);
  EXPECT_FALSE(Listens("兵"));
}

TEST_F(ScriptSysTest, ProAddsToProperties) {
  Script("pro:细心,2|勇气,-1");
  EXPECT_EQ(Property("细心"), 2);
  EXPECT_EQ(Property("勇气"), -1);
}

TEST_F(ScriptSysTest, RelReleasesByNameAndTidEndsTheSetPieceTimers) {
  // A name that does not stand is no obstacle: 危 is released all the same.
  Script("ins:危,0,0|兵,0,0;rel:危|没有这个");
  EXPECT_EQ(Names(), (std::vector<std::string>{"兵"}));

  int fired = 0;
  // A timer put into tidList by hand takes the place of one started by a set piece. It is due
  // after 0.1 seconds, and no frame runs before rel:tid, so fired stays 0 over the next second
  // only if the timer was really cancelled.
  Scripts().tidList.push_back(Scripts().timerSvc->AddTimeTask([&fired](int32_t) { ++fired; }, 0.1,
                                                              Service::TimerSvc::TimeUnit::Second, 0));
  // rel:tid also gives objects tagged Target their Npc tag back, which is why 兵 is retagged first.
  // Here tid is a keyword, not the name of an object to release.
  Go("兵")->SetTag("Target");
  Script("rel:tid");
  EXPECT_TRUE(Scripts().tidList.empty());
  EXPECT_EQ(Go("兵")->Tag(), "Npc");
  Wait(1);
  EXPECT_EQ(fired, 0);
}

TEST_F(ScriptSysTest, MalformedCommandsAreSkippedWithOneWarningAndTheRestRuns) {
  // Each row pairs a bad command with the start of the reason logged for it. The reasons cover
  // missing parts, text that is no number, nan, a negative or fractional time, and names that do
  // not stand.
  const struct {
    const char* command;
    const char* reason;
  } cases[] = {
      {"ins:兵,x,0", "x \"x\" is not a number"},
      {"ins:兵,1", "needs name,x,y"},
      {"ins:PointTarget,0,0,10", "needs PointTarget,x,y,width,height"},
      {"ins-ar:无名", "no object named \"无名\" stands in the scene"},
      {"ins-ar:危,1.5", "seconds \"1.5\" is not a whole number of 0 or more"},
      {"move:无名,0,0,1", "no object named \"无名\""},
      {"mr:危,0,0", "needs name,x,y,seconds"},
      {"move:危,0,0,-1", "seconds \"-1\" is negative"},
      {"point:1,2,3", "needs width,height,x,y"},
      {"point:1,2,nan,4", "x \"nan\" is not a number"},
      {"insUIListener:无名", "no object named \"无名\""},
      {"pro:勇气,很多", "amount \"很多\" is not a 32-bit whole number"},
      {"pro:勇气", "needs id,amount"},
  };
  // 危 has to stand, or the rows that use it would fail on the missing object before their numbers
  // are looked at.
  Script("ins:危,0,0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Emptied per row, so the count of one warning below belongs to this command alone.
    log.Clear();
    // The ins and rel of 营 cancel out, so the next row again starts with 危 alone.
    Script(std::string(c.command) + ";ins:营,5,5;rel:营");
    // The warning quotes the bad command by itself, without the commands that follow it, and names
    // the current story item, c1-a.
    const std::string expected = std::string("of the command \"") + c.command + "\" (c1-a): " + c.reason;
    EXPECT_TRUE(log.Contains(expected, LogSeverity::Warning)) << expected;
    EXPECT_EQ(log.Count("ScriptSys: skipped"), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"危"})) << "the commands after it ran";
  }
  // Neither bad pro row touched the property, not even by creating a value for it.
  EXPECT_EQ(Property("勇气"), 0);
  log.Clear();
  Script("dance:危;ef");
  EXPECT_FALSE(log.Contains("ScriptSys: skipped")) << "a type that names no command does nothing, silently";
}

TEST_F(ScriptSysTest, ScriptMethodsAreFoundByExactNameOnly) {
  for (const char* name : {"Script", "Script_c3_RepairTheDoor", "Script_c3_FjmOutbreakByYsg",
                           "Script_c4_WyaRunEastByFyf", "Script_c4_SayHelloToQiro"}) {
    EXPECT_TRUE(Scripts().GetMethod(name)) << name;
  }
  // Near misses: a different case, another chapter number, an empty name and a trailing blank all
  // find nothing.
  for (const char* name : {"script", "Script_c3_repairTheDoor", "Script_c1_RepairTheDoor", "", "Script "}) {
    EXPECT_FALSE(Scripts().GetMethod(name)) << name;
  }
  // What GetMethod returns can be called with the script text straight away, to the same effect as
  // calling Script.
  Scripts().GetMethod("Script")("ins:危,1,2");
  EXPECT_EQ(At("危"), Vec3(1, 2, 0));
}

TEST_F(ScriptSysTest, AnObjectTakenFromThePoolIsFresh) {
  // Four things are left on 危 before it goes to the pool: a ring, a move with most of its ten
  // seconds to go, a listener, and a label that no longer takes the pointer. None may show on the
  // next object taken.
  Script("ins:危+,0,0;move:危,500,0,10");
  Go("危")->GetOrAddComponent<NoltFramework::UIFram::UIListener>()->onDrag = [](engine::PointerEventData&) {};
  Go("危")->GetComponentInChildren<engine::Text>(true)->raycastTarget = false;
  Script("rel:危");
  Wait(0.1f);
  Script("ins:危,-100,0");
  SceneObject* again = Go("危");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(RingOn("危"));
  EXPECT_EQ(again->GetComponent<NoltFramework::UIFram::UIListener>(), nullptr);
  EXPECT_TRUE(again->GetComponentInChildren<engine::Text>(true)->raycastTarget);
  // Had the old tween survived the release, a second of it would have pulled the object away from
  // -100 towards 500.
  Wait(1);
  EXPECT_EQ(At("危"), Vec3(-100, 0, 0)) << "the old move does not go on";

  // Taken again with its ring on somewhere else, it draws no streak from where it stood.
  Script("rel:危;ins:危+,600,300");
  // One frame has to run at the new place before the trails are looked at. Ribbon points must then
  // lie close to where 危 stands now, with none left at (-100, 0).
  app.Step();
  for (const engine::TrailRenderer* trail : Go("危")->GetComponentsInChildren<engine::TrailRenderer>()) {
    for (const auto& point : trail->Ribbon()) EXPECT_LT((point.position - Go("危")->Position()).Length(), 1.5f);
  }
}

// The story window owns the scene and recycle nodes and is destroyed at "end": afterwards the
// object manager uses the resource service's nodes, and nothing stands active at the scene root.
TEST_F(ScriptSysTest, WithoutAStoryWindowNothingIsLeftActiveAtTheSceneRoot) {
  Script("ins:危,0,0|兵,0,0");
  // The Ref can be tested for truth after the window is destroyed, which a raw pointer could not.
  engine::Ref<SceneObject> wei(Go("危"));
  Run("tap PlotWnd/btnDialogue");
  Run("tap PlotWnd/btnDialogue");  // c1-b → end: back to the start menu, the story window closed
  Wait(0.1f);
  ASSERT_EQ(Wnd(), nullptr);
  ASSERT_TRUE(wei) << "the window's objects were parked before it went";
  EXPECT_FALSE(wei->ActiveInHierarchy());
  EXPECT_EQ(wei->Parent(), world.Find("GameRoot/RecyclePoolTrs"));

  Scripts().Script("ins:营,0,0");
  EXPECT_EQ(Go("营"), nullptr) << "the stage has 营, and shows it when a story window opens";
  // With no window open, ins still records 营 as the latest entry of the stage but creates no
  // object.
  ASSERT_FALSE(State().stage.empty());
  EXPECT_EQ(State().stage.back().name, "营");
  auto* objects = NoltFramework::ResFram::Manager::ObjectManager::Instance();
  // Instantiating directly does create an object. With the window's scene node gone it goes under
  // GameRoot, and releasing it moves it to the pool node there.
  SceneObject* made = Scripts().resSvc->InstantiateObject("Assets/GameData/Prefabs/Npc/Npc.prefab");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Parent(), world.Find("GameRoot/SceneTrs"));
  objects->ReleaseObject(made);
  EXPECT_EQ(made->Parent(), world.Find("GameRoot/RecyclePoolTrs"));
  for (SceneObject* root : world.Roots()) EXPECT_EQ(root->Name(), "GameRoot");
}

TEST(SceneScriptTest, ReadsCommandsItemsAndNumbers) {
  namespace S = Model::SceneScript;
  // The closing semicolon adds no fourth command. In the last one the type is the text before the
  // first ':' and the argument the text after the last, so x is lost; the suffix -a stays in the
  // type without changing the kind.
  std::vector<S::Command> commands = S::Parse("ins:危,1,2 ; relUIListener;insUIListener-a:x:危|兵;");
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[1].kind, S::Kind::RelUIListener);
  // A command without ':' has its whole text as argument too.
  EXPECT_EQ(commands[1].argument, "relUIListener");
  EXPECT_EQ(commands[2].kind, S::Kind::InsUIListener);
  EXPECT_EQ(commands[2].type, "insUIListener-a");
  EXPECT_EQ(commands[2].argument, "危|兵") << "pieces between the first and the last ':' are dropped";
  EXPECT_EQ(S::Number("-35.5"), -35.5f);
  EXPECT_EQ(S::Number("+2"), 2.0f);
  // Number gives an empty result unless the whole text is one finite decimal number: 1e99 is too
  // large for a float, and 3a has a rest after its digits.
  for (const char* bad : {"", "1e99", "inf", "1,5", "0x10", "3a"}) EXPECT_FALSE(S::Number(bad)) << bad;
  EXPECT_EQ(S::ObjectName("兵+"), "兵");
  EXPECT_EQ(S::ObjectName("Qiro"), "Qiro");
  // Check lists faulty commands in script order and is silent about the good first one. It does
  // report mvoe, which names no command and which running the script would pass over without a
  // word.
  EXPECT_EQ(S::Check("ins:危,1,2;mvoe:危,0,0,1;mr:危,a,0,1"),
            (std::vector<std::string>{"mvoe:危,0,0,1: names no command, so it does nothing",
                                      "mr:危,a,0,1: \"危,a,0,1\" x \"a\" is not a number"}));
}

}  // namespace
}  // namespace GameData::Scripts::testing

namespace GameData::Scripts::testing {
namespace {

/// The objects the scene scripts pool stand as large in every new game: closing the story window
/// (the end of the story) parks them by their own placement, not by their place on the canvas.
TEST_F(ScriptSysTest, PooledObjectsKeepTheirSizeWhenTheStoryWindowClosesAndOpensAgain) {
  Script("point:100,100,10,20");
  // The value from the first game is what the three later games are compared with.
  const float scale = Go("PointTarget")->WorldMatrix().a;
  // Three rounds, because a small change of size at each parking would add up from game to game.
  for (int game = 1; game <= 3; ++game) {
    // Closing the story window through the UI manager parks the target that still stands, and the
    // new game then asks for one again.
    NoltFramework::UIFram::UIManager::Instance()->ShowWndAndCloseOtherWnd(NoltFramework::UIFram::UIWndType::StartMenuWnd,
                                                                          true);
    NewGame();
    OpenAt("c1-a");
    Script("point:100,100,10,20");
    ASSERT_NE(Go("PointTarget"), nullptr) << game;
    EXPECT_FLOAT_EQ(Go("PointTarget")->WorldMatrix().a, scale) << "game " << game;
  }
}

}  // namespace
}  // namespace GameData::Scripts::testing
