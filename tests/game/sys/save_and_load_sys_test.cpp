// The save slots: the file and its layout, slots by position, the scene objects as a scene script,
// a save and load round trip, refused loads, timers across a load, and what the save store tells
// the player.
#include "game/sys/save_and_load_sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/clock.h"
#include "engine/core/scene_object.h"
#include "engine/record/json_codec.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/local_time_guard.h"
#include "game/service/audio_svc.h"
#include "game/service/timer_svc.h"
#include "game/sys/player_data.h"
#include "game/sys/script_sys.h"
#include "game/ui/story_fixture.h"
#include "support/file_size_limit.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using Model::Archive;
using Model::SaveData;
using Sys::SaveAndLoadSys;

// Drives the save slots through the booted game and checks them from two sides: as records through
// the store's own reader, or as the raw bytes on disk. The channel helpers dereference the audio
// service's sources with no null check, so they need the booted game of the story fixture.
class SaveAndLoadSysTest : public StoryFixture {
 protected:
  SaveAndLoadSys& Saves() { return *SaveAndLoadSys::Instance(); }
  std::string SaveFile() { return persistent / "SAVE DATA/SaveData.json"; }
  /// The file's records; fails the test when it cannot be read.
  SaveData Saved() {
    // A non-void function cannot use ASSERT, so a failed read is recorded and the test runs on
    // with an empty list. Callers therefore check the list's size before indexing, or use at(),
    // which throws on a missing slot.
    std::optional<SaveData> data = Saves().ReadSaveData();
    EXPECT_TRUE(data.has_value());
    return data.value_or(SaveData{});
  }
  std::string FileText() {
    // Opened as binary so that the bytes are compared as they are on disk. A file that does not
    // exist gives an empty string, not a failure.
    std::ifstream in(SaveFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  /// Whether the tip shows the text within five seconds of frames.
  bool TipComes(const std::string& text) {
    // The text is looked for before the step, so a tip already on screen counts without a frame
    // passing. The 300 frames stand for five seconds at 60 frames a second.
    for (int frame = 0; frame < 300; ++frame, app.Step()) {
      if (TextAt("TipWnd/txtTip") == text) return true;
    }
    return false;
  }
  engine::AudioSource& Music() { return *Service::AudioSvc::Instance()->bgAudio.Get(); }
  engine::AudioSource& Sounds() { return *Service::AudioSvc::Instance()->uiAudio.Get(); }
  engine::AudioSource& Loop() { return *Service::AudioSvc::Instance()->loopAudio.Get(); }
  /// A small story: a scene, two lines, an option under the second, and where its choices lead.
  void PlayableStory() {
    // Both choices lead to lines of chapter c1. Chapter c2 has one line, which gives the load test
    // another chapter to move to before it loads.
    PlotItem option = Choices("c1-o", {Choice("东门", "c1-e"), Choice("西门", "c1-w")});
    SetStory({{Place("c1-s", "c1-a", "营地", "霜降前三日"), Line("c1-a", "c1-b", "先歇一晚。"),
               Line("c1-b", "c1-o", "明早走哪边？"), option, Line("c1-e", "end", "东门开着。"),
               Line("c1-w", "end", "西门锁了。")},
              {Line("c2-p1", "end", "第二章")}});
    NewGame();
  }
  /// The story window on the scene c1-s: its date card, then the line c1-a.
  void OpenAtTheScene() {
    OpenAt("c1-s");
    // Lets the date card of c1-s run out, after which the story stands on c1-a by itself. A failed
    // ASSERT below leaves just this helper, and the calling test goes on.
    Wait(4);
    ASSERT_EQ(Plot().CurrentPlotId(), "c1-a");
    ASSERT_NE(DialogueText().find("先歇一晚。"), std::string::npos);
  }
};

TEST_F(SaveAndLoadSysTest, TheFirstSaveMakesTheFileWithOneArchive) {
  EXPECT_TRUE(std::filesystem::is_directory(persistent / "SAVE DATA")) << "the boot makes the folder";
  PlayableStory();
  OpenAtTheScene();
  // A save that succeeds returns the name of the scene, here the place given by c1-s, although the
  // story already stands on c1-a.
  EXPECT_EQ(Saves().Save(0), std::optional<std::string>("营地"));
  ASSERT_TRUE(std::filesystem::exists(SaveFile()));
  SaveData data = Saved();
  ASSERT_EQ(data.ArchiveList.size(), 1u);
  EXPECT_EQ(data.ArchiveList[0].Id, 0);
  EXPECT_EQ(data.ArchiveList[0].CurrentPlot.PlotId, "c1-a");
  EXPECT_EQ(persistent.Names(), std::vector<std::string>{"SAVE DATA"});
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(persistent / "SAVE DATA")) {
    files.push_back(entry.path().filename().string());
  }
  // A directory iterator gives its entries in no set order, so the names are sorted before they
  // are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"SaveData.json", "StoryState.json"})) << "no temporary file is left behind";
}

TEST_F(SaveAndLoadSysTest, SlotsAreReplacedByPositionAndGapsTakeTheSameSave) {
  PlayableStory();
  OpenAt("c1-a");
  ASSERT_TRUE(Saves().Save(0));
  Run("tap PlotWnd/btnDialogue");  // autosaves c1-a into slot 0 again, then shows c1-b
  ASSERT_TRUE(Saves().Save(2));
  SaveData gap = Saved();
  ASSERT_EQ(gap.ArchiveList.size(), 3u) << "slot 2 with only slot 0 stored";
  EXPECT_EQ(gap.ArchiveList[1], gap.ArchiveList[2]);
  // The entry that fills the gap at position 1 is a plain copy and carries Id 2. A slot is
  // therefore found by its position in the list, and Id cannot be used to look one up.
  EXPECT_EQ(gap.ArchiveList[1].Id, 2);
  EXPECT_EQ(gap.ArchiveList[1].CurrentPlot.PlotId, "c1-b");
  EXPECT_EQ(gap.ArchiveList[0].CurrentPlot.PlotId, "c1-a");

  Run("tap PlotWnd/btnDialogue");  // slot 0 now holds c1-b; the option is on screen
  // Read again here because the tap has just rewritten slot 0. Comparing against the older copy
  // would blame the save into slot 1 for that change.
  SaveData before = Saved();
  ASSERT_TRUE(Saves().Save(1));
  SaveData after = Saved();
  ASSERT_EQ(after.ArchiveList.size(), 3u);
  EXPECT_EQ(after.ArchiveList[0], before.ArchiveList[0]);
  EXPECT_EQ(after.ArchiveList[2], before.ArchiveList[2]);
  EXPECT_EQ(after.ArchiveList[1].Id, 1);
  EXPECT_EQ(after.ArchiveList[1].CurrentPlot.PlotId, "c1-o");
  // An option has no dialogue of its own, so the slot also keeps the line shown under the choices,
  // which a load needs to show again.
  EXPECT_EQ(after.ArchiveList[1].CurrentPlot.LastDialoguePlotId, std::optional<std::string>("c1-b"));
}

TEST_F(SaveAndLoadSysTest, NoSaveWithoutAStoryOnScreenOrForASlotThatDoesNotExist) {
  EXPECT_EQ(Saves().Save(0), std::nullopt) << "the start menu";
  EXPECT_TRUE(log.Contains("no story is on screen", engine::LogSeverity::Error));
  PlayableStory();
  OpenAt("c1-a");
  // The slots run from 0 to 2, so 3 and -1 are the nearest values outside on either side. A story
  // is on screen by now, so the slot number alone causes the refusal.
  EXPECT_EQ(Saves().Save(3), std::nullopt);
  EXPECT_EQ(Saves().Save(-1), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(SaveFile()));
}

TEST_F(SaveAndLoadSysTest, ALoopOnAChannelWithoutAClipIsNotSaved) {
  PlayableStory();
  OpenAt("c1-a");
  State().scene.loopUi = "UI/Rain.mp3";
  // Takes the clip away while the story state still names a loop. The save goes by the channel
  // here, so that a load does not start a sound that was not playing.
  Loop().SetClip(nullptr);
  ASSERT_TRUE(Saves().Save(0));
  Archive saved = Saved().ArchiveList.at(0);
  EXPECT_EQ(saved.SystemSet.LoopUi, std::nullopt) << "even though the story loops a sound";
  EXPECT_EQ(saved.CurrentPlot.Bgm, "") << "no music item has played";
  Service::AudioSvc::Instance()->PlayUIAudio("UI/Rain.mp3", true);
  // Written straight into the story state with nothing played, which shows that the saved music
  // name comes from the state, whereas the loop also depends on its channel.
  State().scene.bgm = "Chase.mp3";
  ASSERT_TRUE(Saves().Save(0));
  saved = Saved().ArchiveList.at(0);
  EXPECT_EQ(saved.SystemSet.LoopUi, std::optional<std::string>("UI/Rain.mp3"));
  EXPECT_EQ(saved.CurrentPlot.Bgm, "Chase.mp3");
}

TEST_F(SaveAndLoadSysTest, ASavedFileIsTheExpectedTextByteForByte) {
  // Pins the local time zone, since the expected text holds a fixed local time and would otherwise
  // differ from machine to machine.
  NoltFramework::Util::Testing::TimeZoneGuard zone(NoltFramework::Util::Testing::kUtcPlus8);
  PlayableStory();
  OpenAtTheScene();
  // Frozen from here on (the date card above needs the clock to run).
  runtime.GetClock().SetWallSource([] { return NoltFramework::Util::Testing::kMarch7Utc0105; });
  Model::PlayerData* player = Model::PlayerData::Instance();
  // Empties the properties first, so that the file holds just the two added below and not anything
  // a new game put there.
  player->SetPropertyEventDic({});
  player->SetSwitchEvent("钥匙", "true");
  player->SetSwitchEvent("路线", "东门");
  player->AddProperty("勇气", "2");
  player->AddProperty("细心", "-1");
  State().scene.bgm = "ChapterCalm.mp3";
  // Neither 0.35 nor the 0.1 used further down has an exact binary form, so the byte comparison
  // also pins how the volumes are rounded and printed.
  Music().SetVolume(0.35f);
  Sounds().SetVolume(1.0f);
  ASSERT_TRUE(Saves().Save(1));  // slots 0 and 1: no looping sound, no scene objects
  State().scene.loopUi = "UI/Rain.mp3";
  Service::AudioSvc::Instance()->PlayUIAudio("UI/Rain.mp3", true);
  Sounds().SetVolume(0.1f);
  // Objects after ins: are parted by a bar and commands by a semicolon. Each object gives its name
  // and position, and the tap target adds a width and height, here 300 by 120.
  Sys::ScriptSys::Instance()->Script("ins:危,-150,40|PointTarget,10,-200,300,120;ef:Spark");
  Run("tap PlotWnd/btnDialogue");  // slot 0: the autosave of c1-a, then the target goes and c1-b shows
  ASSERT_TRUE(Saves().Save(2));

  std::ifstream fixture(std::string(NOLT_SOURCE_DIR) + "/tests/game/sys/SaveData.expected.json", std::ios::binary);
  ASSERT_TRUE(fixture);
  std::ostringstream expected;
  expected << fixture.rdbuf();
  // Any change to the order of members, the indentation, the escaping or the number format fails
  // here, even if the file still loads. The expected file has to change together with the format.
  EXPECT_EQ(FileText(), expected.str());
}

TEST_F(SaveAndLoadSysTest, ALoadRestoresTheWholeStoryState) {
  PlayableStory();
  OpenAtTheScene();
  Model::PlayerData* player = Model::PlayerData::Instance();
  player->SetPropertyEventDic({});
  player->SetSwitchEvent("钥匙", "true");
  player->SetSwitchEvent("路线", "东门");
  // Added in the opposite order to the byte-for-byte test. The order is part of what must survive
  // the load, and the check further down compares it.
  player->AddProperty("细心", "3");
  player->AddProperty("勇气", "2");
  Service::AudioSvc* audio = Service::AudioSvc::Instance();
  State().scene.bgm = "ChapterTense.mp3";
  Music().SetVolume(0.35f);
  Sounds().SetVolume(0.75f);
  State().scene.loopUi = "UI/Rain.mp3";
  audio->PlayUIAudio("UI/Rain.mp3", true);
  Sys::ScriptSys* scripts = Sys::ScriptSys::Instance();
  scripts->Script("ins:危+,-150,40|PointTarget,10,-200,300,120");
  ASSERT_EQ(SceneObjects(), (std::vector<std::string>{"危+", "PointTarget"}));
  ASSERT_TRUE(Saves().Save(1));  // on c1-a, a dialogue
  Run("tap PlotWnd/btnDialogue");
  Run("tap PlotWnd/btnDialogue");  // the option c1-o under c1-b; slot 0 holds c1-b
  ASSERT_TRUE(Saves().Save(2));

  // Everything changes: another chapter's line, other volumes, sound, switches and properties.
  Model::PlayerData::Instance()->story.chapterId = "c2";
  // The chapter id set on the line above takes effect through this call, which loads that
  // chapter's story. OpenAt can show c2-p1 only after it.
  ASSERT_TRUE(Plot().LoadChapterData());
  player->InitPlayerData();
  player->SetSwitchEvent("别的", "x");
  Music().SetVolume(0.9f);
  Sounds().SetVolume(0.1f);
  // Clears just the name in the state. The load has to bring back both this name and the playing
  // clip, and the two are checked separately below.
  State().scene.loopUi.clear();
  audio->PlayUIAudio("UI/Bell.mp3", false);
  OpenAt("c2-p1");
  scripts->Script("rel:危|PointTarget;ins:兵,5,5");

  // Slot 2 was saved on the option, so this one load has to bring back the chapter, the line under
  // the choices and the choices themselves.
  ASSERT_TRUE(Saves().Load(2));
  EXPECT_EQ(Plot().CurrentChapterId(), "c1");
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-o");
  EXPECT_EQ(Plot().LastDialoguePlotId(), "c1-b") << "the running value stays until the next tap";
  EXPECT_NE(DialogueText().find("明早走哪边？"), std::string::npos) << "the saved dialogue under the choices";
  EXPECT_EQ(Dump()["story"]["choices"].size(), 2u);
  EXPECT_FLOAT_EQ(Music().Volume(), 0.9f) << "the player's volumes are preferences: a load keeps them";
  EXPECT_FLOAT_EQ(Sounds().Volume(), 0.1f);
  // Read from the file again, to tell a volume that the load ignored from one that was lost or
  // overwritten in the slot.
  EXPECT_FLOAT_EQ(Saves().ReadSaveData()->ArchiveList[2].SystemSet.Bgm, 0.35f) << "the slot still holds its own";
  EXPECT_FLOAT_EQ(Saves().ReadSaveData()->ArchiveList[2].SystemSet.Ui, 0.75f);
  EXPECT_EQ(Saves().LoopUi(), "UI/Rain.mp3");
  ASSERT_NE(Loop().Clip(), nullptr);
  EXPECT_EQ(Loop().Clip()->Name(), "Rain") << "the loop plays on again, on its own channel";
  EXPECT_TRUE(Loop().IsPlaying() && Loop().Loop());
  EXPECT_EQ(Music().Clip()->Name(), "ChapterTense");
  // Copied into a vector of pairs so that the comparison covers the order of the entries as well
  // as their values. It also shows that the switch set before the load is gone.
  std::vector<std::pair<std::string, std::string>> switches(player->SwitchEventDic()->begin(),
                                                            player->SwitchEventDic()->end());
  EXPECT_EQ(switches, (std::vector<std::pair<std::string, std::string>>{{"钥匙", "true"}, {"路线", "东门"}}));
  std::vector<std::pair<std::string, int32_t>> properties(player->PropertyEventDic()->begin(),
                                                          player->PropertyEventDic()->end());
  EXPECT_EQ(properties, (std::vector<std::pair<std::string, int32_t>>{{"细心", 3}, {"勇气", 2}}));
  EXPECT_EQ(TextAt("PlotWnd/TopInfo/txtScenceName"), "营地");
  EXPECT_EQ(TextAt("PlotWnd/TopInfo/txtDate"), "霜降前三日");
  EXPECT_EQ(State().scene.bg, "营地");
  // The objects are stored as an ins: script in the form ScriptSys takes, so they can be put back
  // by running it.
  EXPECT_EQ(Saved().ArchiveList.at(2).CurrentPlot.SceneGo, "ins:危+,-150,40") << "the taps cleared the target";
  EXPECT_EQ(SceneObjects(), std::vector<std::string>{"危+"}) << "the saved objects stand again, alone";

  // A slot on a dialogue puts the choices away.
  ASSERT_TRUE(Saves().Load(1));
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-a");
  EXPECT_EQ(SceneObjects(), (std::vector<std::string>{"危+", "PointTarget"})) << "in the order they stood";
  EXPECT_NE(DialogueText().find("先歇一晚。"), std::string::npos);
  EXPECT_EQ(Dump()["story"]["choices"], Json::object());
  EXPECT_EQ(Dump()["story"]["dialogueTakesTaps"], true);
  // The second tap autosaved c1-b into slot 0 while the rain loop was still set, so this slot
  // names the loop too.
  ASSERT_TRUE(Saves().Load(0));
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
  EXPECT_EQ(Saves().LoopUi(), "UI/Rain.mp3");
}

TEST_F(SaveAndLoadSysTest, ALoadFromTheStartMenuShowsTheStoryWindow) {
  PlayableStory();
  OpenAt("c1-a");
  ASSERT_TRUE(Saves().Save(0));
  // Closes the story window, so the load has to open a new one. The check on plotWnd below makes
  // sure the plot points at that new window and not at the closed one.
  NoltFramework::UIFram::UIManager::Instance()->ShowWndAndCloseOtherWnd(NoltFramework::UIFram::UIWndType::StartMenuWnd);
  app.Step();
  ASSERT_EQ(Wnd(), nullptr);
  ASSERT_TRUE(Saves().Load(0));
  ASSERT_NE(Wnd(), nullptr);
  EXPECT_EQ(Plot().plotWnd.Get(), static_cast<NoltFramework::UIFram::WndBase*>(Wnd()));
  EXPECT_NE(DialogueText().find("先歇一晚。"), std::string::npos);
  Json windows = Dump()["windows"];
  for (const Json& w : windows) EXPECT_EQ(w["shown"], w["kind"] == "PlotWnd") << w.dump();
}

TEST_F(SaveAndLoadSysTest, ARefusedLoadShowsTheTipAndChangesNothing) {
  PlayableStory();
  // Each case prepares a save file that cannot be loaded and names the slot to ask for. With one
  // archive stored, for example, slot 1 lies past the end of the list.
  const struct {
    const char* name;
    std::function<void()> prepare;
    int32_t slot;
  } cases[] = {
      {"no file", [] {}, 0},
      {"slot 1 of one", [this] { Saves().Save(0); }, 1},
      {"not JSON", [this] { persistent.Write("SAVE DATA/SaveData.json", "{\"ArchiveList\": ["); }, 0},
      {"no such chapter",
       [this] {
         // The chapter is found from the plot id, so standing at c9-p1 writes a well-formed
         // archive that leads to a chapter the story does not have. The save succeeds and the load
         // is what fails.
         Plot().StandAt("c9-p1");
         Saves().Save(0);
       },
       0},
      {"no chapter number",
       [this] {
         Plot().StandAt("");
         Saves().Save(0);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the case before left, or the first saved file would still be there for a case
    // that expects none.
    std::filesystem::remove(SaveFile());
    OpenAt("c1-a");
    c.prepare();
    // Moves off the line that was saved, and off the made-up ids, so that a load which changed the
    // position before it failed would show up below.
    Plot().StandAt("c1-b");
    OpenAt("c1-b");
    Music().SetVolume(0.6f);
    int fired = 0;
    // A successful load drops the active timers. This one has to fire once after the refusal,
    // which shows that the refusal came before anything was cleared.
    Service::TimerSvc::Instance()->AddTimeTask([&fired](int32_t) { ++fired; }, 0.2, Service::TimerSvc::TimeUnit::Second, 1);
    app.Step();
    // Without this, the message of an earlier case could satisfy the check below.
    log.Clear();
    EXPECT_FALSE(Saves().Load(c.slot));
    EXPECT_TRUE(log.Contains("SaveAndLoadSys: nothing was loaded", engine::LogSeverity::Error));
    EXPECT_EQ(TextAt("TipWnd/txtTip"), "读取 SaveData 失败...");
    EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
    EXPECT_EQ(Plot().CurrentChapterId(), "c1");
    EXPECT_NE(DialogueText().find("明早走哪边？"), std::string::npos);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.6f);
    Wait(0.5f);
    EXPECT_EQ(fired, 1) << "the running game's timers were left alone";
  }
}

TEST_F(SaveAndLoadSysTest, TimersActiveBeforeALoadNeverFireAfterIt) {
  PlayableStory();
  OpenAt("c1-a");
  ASSERT_TRUE(Saves().Save(0));
  int fired = 0;
  Service::TimerSvc* timer = Service::TimerSvc::Instance();
  timer->AddTimeTask([&fired](int32_t) { ++fired; }, 0.3, Service::TimerSvc::TimeUnit::Second, 1);
  timer->AddTimeTask([&fired](int32_t) { ++fired; }, 0.1, Service::TimerSvc::TimeUnit::Second, 0);
  // One frame is far shorter than 0.1 seconds, so both timers are active and neither has fired
  // when the load comes.
  app.Step();
  ASSERT_TRUE(Saves().Load(0));
  Wait(1);
  EXPECT_EQ(fired, 0);
}

TEST_F(SaveAndLoadSysTest, WhatTheStoreFoundIsToldInTipsOneAfterAnother) {
  PlayableStory();
  OpenAt("c1-a");
  Model::SaveData slots;
  slots.ArchiveList.resize(2);
  Json file = engine::rec::ToJson(slots);
  // A number where the date text belongs spoils this one archive. The JSON stays valid and slot 0
  // stays readable, so the damage is told for slot 1 alone.
  file["ArchiveList"][1]["Date"] = 20260307;  // slot 1 does not read
  persistent.Write("SAVE DATA/SaveData.json", engine::rec::DumpJson(file, 2));
  Saves().InitSys();  // the store opens the folder again, as at boot
  app.Step();
  EXPECT_EQ(TextAt("TipWnd/txtTip"), "1 号存档已损坏，读不出来");
  // Saving into slot 2 rewrites the whole file, which would lose the unreadable slot 1, so the
  // store first keeps a copy of the damaged file.
  ASSERT_TRUE(Saves().Save(2));
  EXPECT_TRUE(TipComes("存档文件有损坏，已另存为 SaveData.json.corrupt")) << "the copy kept before the write";
  EXPECT_EQ(Saved().ArchiveList.size(), 3u);

  // Valid JSON, but the list's name begins with a small letter. The store takes the whole file as
  // damaged and does not read it as an empty list.
  persistent.Write("SAVE DATA/SaveData.json", "{\"archiveList\": []}");
  Saves().InitSys();
  // The first copy still holds the plain suffix, so this one gets a number and does not overwrite
  // it.
  EXPECT_TRUE(TipComes("存档文件有损坏，已另存为 SaveData.json.corrupt.1"));
  EXPECT_EQ(Saved().ArchiveList.size(), 0u) << "a fresh start";
}

TEST_F(SaveAndLoadSysTest, AnAutosaveThatCannotBeWrittenIsToldAndTheStoryGoesOn) {
  PlayableStory();
  OpenAt("c1-a");
  ASSERT_TRUE(Saves().Save(1));
  const std::string before = FileText();
  {
    // Half the present size is too little for the new file, so the write breaks off partway. The
    // limit lasts to the end of this block, and the later autosave must run outside it.
    nolt::testing::FileSizeLimit fullDisk(before.size() / 2);
    Run("tap PlotWnd/btnDialogue");
    // Gives the failure a further frame to reach the player as a tip while the limit is still in
    // force.
    app.Step();
  }
  EXPECT_EQ(Plot().CurrentPlotId(), "c1-b");
  EXPECT_EQ(TextAt("TipWnd/txtTip"), "自动存档失败：存档文件写不进去");
  EXPECT_TRUE(log.Contains("SaveStore: an autosave was not written", engine::LogSeverity::Error));
  EXPECT_EQ(FileText(), before) << "the old file stands";
  // This tap leaves c1-b, so its autosave puts c1-b into slot 0, in place of the c1-a that could
  // not be written.
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Saved().ArchiveList.at(0).CurrentPlot.PlotId, "c1-b") << "the next tap's autosave writes";
}

TEST_F(SaveAndLoadSysTest, UnknownMembersAreIgnoredAndMissingOnesReadAsDefaults) {
  PlayableStory();
  persistent.Write("SAVE DATA/SaveData.json",
                   R"({"Extra": 1, "ArchiveList": [{"CurrentPlot": {"PlotId": "c1-a", "New": true}}]})");
  SaveData data = Saved();
  ASSERT_EQ(data.ArchiveList.size(), 1u);
  EXPECT_EQ(data.ArchiveList[0].SystemSet.LoopUi, std::nullopt);
  EXPECT_EQ(data.ArchiveList[0].CurrentPlot.LastDialoguePlotId, std::nullopt);
  // An archive with nothing but a plot id is enough to load, since the chapter follows from c1-a
  // and the other members take their defaults.
  ASSERT_TRUE(Saves().Load(0));
  EXPECT_NE(DialogueText().find("先歇一晚。"), std::string::npos);
}

}  // namespace
}  // namespace GameData::Scripts::testing
