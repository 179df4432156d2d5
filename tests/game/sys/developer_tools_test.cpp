// The developer tools in the running game: the hotkeys E, S, A, L, R (developer mode only) and the
// start menu's five developer buttons, on a copy of the project's story in a temp project folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/platform.h"
#include "engine/record/xml_codec.h"
#include "framework/ui/ui_manager.h"
#include "game/app/game_fixture.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/story_reload.h"
#include "game/sys/write_plot_data_xml_sys.h"
#include "support/temp_dir.h"

namespace GameData::Scripts::testing {
namespace {

namespace fs = std::filesystem;
using engine::LogSeverity;
using Model::PlayerData;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;

/// Runs the test with the working directory in a folder (the converter's paths start there).
class WorkingDirectory {
 public:
  // The working directory belongs to the whole process, so the old one is saved in the
  // initialiser, before the body changes it, and the destructor puts it back even when a test ends
  // early.
  explicit WorkingDirectory(const std::string& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~WorkingDirectory() { fs::current_path(before_); }

 private:
  fs::path before_;
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both paths are relative, so the same constant names the original under NOLT_SOURCE_DIR and the
// copy under the temp project.
constexpr const char* kPlotData = "Assets/GameData/Data/Xml/PlotData.xml";
constexpr const char* kPlotText = "Assets/GameData/Data/Xml/Plot.xml";

// Each test gets its own project folder with copies of the two story files, and the game's data
// path points into it, so tools that write and tests that edit leave the source tree alone.
class DeveloperToolsTest : public GameFixture {
 protected:
  DeveloperToolsTest() {
    for (const char* file : {kPlotData, kPlotText}) {
      project.Write(file, ReadFile(std::string(NOLT_SOURCE_DIR) + "/" + file));
    }
    // Set in the constructor and so before a test body calls Boot, which means the game comes up
    // on the copy.
    runtime.GetPlatform().SetDataPath(project / "Assets");
  }

  bool Exists(const std::string& relative) const { return fs::exists(project / relative); }
  /// A game in progress: a new game's maps with one switch set and one property raised.
  static void SetUpGameState() {
    // The maps are set up first and filled afterwards. Tests count on the result: one switch, and
    // 勇气 at 2.
    PlayerData& player = *PlayerData::Instance();
    player.InitPlayerData();
    player.SwitchEventDic()->TryAdd("c1-答老人", "实话");
    player.AddProperty("勇气", "2");
  }

  nolt::testing::TempDir project{"nolt-devtools"};
  // Members are built in the order declared and destroyed in reverse. cwd must stay below project:
  // it needs the folder's path to start with, and it has to leave the folder before project goes
  // away.
  WorkingDirectory cwd{project.Path()};
};

// The keys run in one game and build on each other: A empties the switches S has saved, L fills
// them from tables written here, and R comes last because it leaves for the start menu.
TEST_F(DeveloperToolsTest, HotkeysRunTheirToolsInDeveloperMode) {
  Boot(kDeveloperScene);
  EXPECT_TRUE(Sys::WritePlotDataXmlSys::Instance()->timerSvc) << "InitSys ran at boot";
  SetUpGameState();

  Run("key s");
  EXPECT_TRUE(Exists("Assets/GameData/Data/Xml/CurrentSwitch.xml"));
  EXPECT_TRUE(Exists("Assets/GameData/Data/Xml/CurrentProperty.xml"));
  EXPECT_TRUE(log.Contains("保存 当前已激活开关事件 成功...", LogSeverity::Info));

  Run("key a");
  PlayerData& player = *PlayerData::Instance();
  EXPECT_EQ(player.SwitchEventDic()->Count(), 0u);
  EXPECT_EQ(*player.PropertyEventDic()->Find("勇气"), 2) << "A leaves the properties as they were";

  // Written by hand, with values that differ from the game's. The switches are empty after A and
  // 勇气 stands at 2, so the 5 found after L shows that the table's value replaces the old one;
  // adding would give 7.
  project.Write("Assets/GameData/Data/SwitchEventData.xml",
                "<EventData><SwitchSetEvent Id=\"c1-夜路\" Value=\"钟楼\" EventType=\"SwitchValue\" /></EventData>");
  project.Write("Assets/GameData/Data/PropertyEventData.xml",
                "<EventData><PropertySetEvent Id=\"勇气\" Value=\"5\" EventType=\"Property\" /></EventData>");
  Run("key l");
  EXPECT_EQ(*player.SwitchEventDic()->Find("c1-夜路"), "钟楼");
  EXPECT_EQ(*player.PropertyEventDic()->Find("勇气"), 5);

  // Cleared so that the line looked for next has to come from E.
  log.Clear();
  Run("key e");
  EXPECT_TRUE(log.Contains("加载剧情文本...", LogSeverity::Warning)) << "E runs the converter (no Plot.xml here)";

  // Another window is put up first, so that the return to the start menu is a change that can be
  // seen.
  UIManager::Instance()->ShowWndAndHideOtherWnd(UIWndType::TypeWritingWnd, true);
  Run("key r");
  Json dump = Dump();
  for (const Json& wnd : dump["windows"]) {
    // One comparison covers both directions: the start menu has to be shown, and a window of
    // another kind must not be.
    EXPECT_EQ(wnd["shown"].get<bool>(), wnd["kind"] == "StartMenuWnd") << wnd.dump();
  }
}

TEST_F(DeveloperToolsTest, HotkeysDoNothingInReleaseMode) {
  Boot(kReleaseScene);
  SetUpGameState();
  // Lines from the boot are dropped here, so what the log holds below was written while the keys
  // ran.
  log.Clear();
  for (const char* key : {"e", "s", "a", "l", "r"}) Run(std::string("key ") + key);
  // A would have made this 0; the one switch of SetUpGameState is still there. The next two checks
  // do the same for S and E.
  EXPECT_EQ(PlayerData::Instance()->SwitchEventDic()->Count(), 1u);
  EXPECT_FALSE(Exists("Assets/GameData/Data/Xml/CurrentSwitch.xml"));
  EXPECT_FALSE(log.Contains("加载剧情文本..."));
}

TEST_F(DeveloperToolsTest, EachDeveloperButtonRunsItsTool) {
  Boot(kDeveloperScene);
  SetUpGameState();
  // Each row names a button, the log line it must leave and that line's severity. The rows run in
  // order on one game: button 2 clears the switches, and buttons 4 and 5 then write the event
  // tables and read them back.
  const struct {
    const char* button;
    const char* expected;
    LogSeverity severity;
  } cases[] = {{"btn1", "保存 当前所有角色属性数值 成功...", LogSeverity::Info},
               {"btn2", "清除当前已触发的开关事件...", LogSeverity::Warning},
               {"btn3", "加载剧情文本...", LogSeverity::Warning},
               {"btn4", "导出 Property 事件表 xml 成功...", LogSeverity::Warning},
               {"btn5", "导入 Property 事件表 xml 成功...", LogSeverity::Warning}};
  for (const auto& c : cases) {
    // Without this a line left by an earlier button could satisfy a later row.
    log.Clear();
    Run(std::string("tap StartMenuWnd/TestBtns/") + c.button);
    EXPECT_TRUE(log.Contains(c.expected, c.severity)) << c.button;
  }
  EXPECT_TRUE(Exists("Assets/GameData/Data/SwitchEventData.xml"));
  // The story's choices set 细心 +1 first (照实说), and button 5 read the table back.
  EXPECT_EQ(*PlayerData::Instance()->PropertyEventDic()->Find("细心"), 1);
  // SetUpGameState set the same value, but button 2 has cleared the switches since, so finding it
  // again shows that it was read back from the table.
  EXPECT_EQ(*PlayerData::Instance()->SwitchEventDic()->Find("c1-答老人"), "实话");
}

// The search goes backwards only. With c1-p3 gone and p1 and p4 kept the answer is p1, although p4
// is next to it; with p4 gone, p3 wins over p2. Nothing earlier, or an id that is not in the
// order, gives an empty string.
TEST(StoryReloadTest, StandsAtTheCurrentIdOrTheNearestEarlierOneKept) {
  const std::vector<std::string> order{"c1-p1", "c1-p2", "c1-p3", "c1-p4"};
  const struct {
    const char* current;
    std::vector<std::string> kept;
    const char* expected;
  } cases[] = {{"c1-p3", {"c1-p1", "c1-p3"}, "c1-p3"},
               {"c1-p3", {"c1-p1", "c1-p4"}, "c1-p1"},
               {"c1-p4", {"c1-p2", "c1-p3"}, "c1-p3"},
               {"c1-p1", {"c1-p2"}, ""},
               {"c1-x", {"c1-p2"}, ""}};
  for (const auto& c : cases) {
    // The function asks a predicate whether an id is kept, so each row's list is wrapped in one.
    auto kept = [&](const std::string& id) { return std::find(c.kept.begin(), c.kept.end(), id) != c.kept.end(); };
    EXPECT_EQ(Sys::StoryReload::NearestKeptId(order, c.current, kept), c.expected) << c.current;
  }
}

/// The story window in developer mode at c1-p6, the third dialogue line of chapter 1.
class LiveReloadTest : public DeveloperToolsTest {
 protected:
  // The script depends on the opening items and timings of the project's own story. If those
  // change, the check at the end fails here, before a test builds on the wrong place. The helper
  // returns void because ASSERT_EQ needs that.
  void PlayToTheThirdLine() {
    Boot(kDeveloperScene);
    for (const char* line : {"tap StartMenuWnd/btnStart", "wait 2.1", "wait 7.4", "tap TypeWritingWnd/txtPlot",
                             "wait 3.3", "tap PlotWnd/btnNarrator", "tap PlotWnd/btnDialogue",
                             "tap PlotWnd/btnDialogue"}) {
      Run(line);
    }
    ASSERT_EQ(Sys::PlotSys::Instance()->CurrentPlotId(), "c1-p6");
  }
  /// The project's PlotData.xml with edit applied, written over the file.
  void EditPlotData(const std::function<void(Model::PlotData&)>& edit) {
    // Going through the codec keeps the file well-formed XML, so an edit can break the story's
    // rules without breaking the parsing.
    Model::PlotData data;
    ASSERT_TRUE(engine::rec::FromXmlString(ReadFile(project / kPlotData), data));
    edit(data);
    project.Write(kPlotData, engine::rec::ToXmlString(data));
  }
  /// Runs frames until a log line holds text (at most two seconds); the text of the tip then.
  std::string WaitForLog(const std::string& text) {
    // Stops at the first frame that has the line; 120 frames at 60 a second make the two seconds.
    // A matching line left from before would end the wait at once, so a test that waits for a
    // second event clears the log first.
    for (int frame = 0; frame < 120 && !log.Contains(text); ++frame) app.Step();
    EXPECT_TRUE(log.Contains(text)) << text;
    Json texts = Dump()["texts"];
    // The tip is found by the start of its key, since the texts are keyed by window and path. With
    // no tip up the result is empty.
    for (auto it = texts.begin(); it != texts.end(); ++it) {
      if (it.key().starts_with("TipWnd")) return it.value().get<std::string>();
    }
    return "";
  }
  // Looks in the first chapter only, and the id must exist there, since the result is dereferenced
  // unchecked. The reference points into the list, so use it before items are erased.
  static Model::PlotItem& Item(Model::PlotData& data, const std::string& id) {
    auto& items = data.ChapterList[0].PlotItemList;
    return *std::find_if(items.begin(), items.end(), [&](const Model::PlotItem& i) { return i.PlotId == id; });
  }
  std::string DialogueText() { return Dump()["texts"]["PlotWnd/btnDialogue/dialog/textDialog"].get<std::string>(); }
};

TEST_F(LiveReloadTest, AnEditedPlotDataReloadsAtTheNearestEarlierItemWhenTheCurrentOneIsGone) {
  PlayToTheThirdLine();
  // Kept to show that the reload moves the place in the story but leaves switches and properties
  // as they were.
  const Json before = Dump()["story"];
  EditPlotData([](Model::PlotData& data) {
    auto& items = data.ChapterList[0].PlotItemList;
    // c1-p5 is linked past the item about to go. Left pointing at c1-p6 it would name no item of
    // the chapter, and such a story is refused.
    Item(data, "c1-p5").NextPlotId = "c1-p7";
    Item(data, "c1-p5").Dialog->SetContent("改过的一句。");
    items.erase(std::find_if(items.begin(), items.end(), [](const Model::PlotItem& i) { return i.PlotId == "c1-p6"; }));
  });
  // The player stood at c1-p6, which is gone, so the nearest earlier item kept is c1-p5.
  EXPECT_EQ(WaitForLog("the story was reloaded from PlotData.xml"), "剧情已重新加载：c1-p5");
  const Json after = Dump()["story"];
  EXPECT_EQ(after["plot"], "c1-p5");
  EXPECT_NE(DialogueText().find("改过的一句。"), std::string::npos) << DialogueText();
  EXPECT_EQ(after["switches"], before["switches"]);
  EXPECT_EQ(after["properties"], before["properties"]);
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Sys::PlotSys::Instance()->CurrentPlotId(), "c1-p7") << "the story goes on in the new data";
}

TEST_F(LiveReloadTest, AReloadedStoryPlaysInTheLanguageChosen) {
  // The fixture copies the story files only, so the English tables are added here, before the game
  // boots.
  for (const char* table : {"Assets/GameData/Data/Xml/Strings/en.xml", "Assets/GameData/Data/Xml/Interface/en.xml"}) {
    project.Write(table, ReadFile(std::string(NOLT_SOURCE_DIR) + "/" + table));
  }
  PlayToTheThirdLine();
  Sys::PlotSys::Instance()->SwitchLanguage("en");
  ASSERT_NE(DialogueText().find("Too quiet for a town"), std::string::npos) << DialogueText();
  // Only the next line is edited. The one on screen still matches its translation and must stay
  // English, while c1-p7 no longer matches the text its entry was made from.
  EditPlotData([](Model::PlotData& data) { Item(data, "c1-p7").Dialog->SetContent("改过的一句。"); });
  WaitForLog("the story was reloaded from PlotData.xml");
  EXPECT_NE(DialogueText().find("Too quiet for a town"), std::string::npos) << "still in English: " << DialogueText();
  Run("tap PlotWnd/btnDialogue");
  EXPECT_NE(DialogueText().find("改过的一句。"), std::string::npos) << "an edited line shows its source text until translated";
  Sys::PlotSys::Instance()->SwitchLanguage("zh");
}

TEST_F(LiveReloadTest, ABrokenEditShowsItsFirstErrorAndKeepsTheOldStory) {
  PlayToTheThirdLine();
  // Both are taken before the edit: the text that must still be on screen afterwards, and the file
  // as it was while good.
  const std::string shown = DialogueText();
  const std::string onDisk = ReadFile(project / kPlotData);
  EditPlotData([](Model::PlotData& data) {
    // The dead link makes the whole edit invalid. The change to c1-p6, the line on screen, would
    // show if any part of the edit were taken in.
    Item(data, "c1-p4").NextPlotId = "c1-nowhere";
    Item(data, "c1-p6").Dialog->SetContent("不该出现。");
  });
  const std::string tip = WaitForLog("the edited PlotData.xml was not loaded");
  EXPECT_EQ(tip, "剧情有误，未重新加载：c1 c1-p4: NextPlotId \"c1-nowhere\" names no item of this chapter (nor "
                 "\"end\" or \"next-...\")");
  EXPECT_EQ(DialogueText(), shown);
  Run("tap PlotWnd/btnDialogue");
  EXPECT_EQ(Sys::PlotSys::Instance()->CurrentPlotId(), "c1-p7") << "the old story runs on";

  // An authoring file that does not parse: its reader's complaint, and PlotData.xml is left alone.
  log.Clear();
  // The tags are never closed, so the reader fails before there is a story to convert.
  project.Write(kPlotText, "<PlotText><Chapter>");
  EXPECT_NE(WaitForLog("the edited Plot.xml was not loaded").find("剧情有误，未重新加载：Plot.xml: "), std::string::npos);
  EXPECT_NE(ReadFile(project / kPlotData), onDisk) << "the broken PlotData.xml edit is still the file";
}

// The edit goes into Plot.xml, and the converter has to carry it into PlotData.xml and the running
// game. The changed line is c1-p5's; the player's own item, c1-p6, is kept, so the place does not
// move.
TEST_F(LiveReloadTest, AnEditedPlotTextIsConvertedWrittenAndReloaded) {
  PlayToTheThirdLine();
  std::string text = ReadFile(project / kPlotText);
  const std::string line = "比你信里写的还要安静。";
  ASSERT_NE(text.find(line), std::string::npos);
  // Position and length are both in bytes, as std::string counts them, so the UTF-8 text is cut at
  // whole characters.
  text.replace(text.find(line), line.size(), "比信里写的热闹。");
  project.Write(kPlotText, text);
  EXPECT_EQ(WaitForLog("the story was reloaded from Plot.xml"), "剧情已重新加载：c1-p6");
  EXPECT_NE(ReadFile(project / kPlotData).find("比信里写的热闹。"), std::string::npos) << "PlotData.xml rewritten";
  Model::PlotData loaded = *Model::PlayerData::Instance()->plotData;
  EXPECT_EQ(Item(loaded, "c1-p5").Dialog->Content(), "比信里写的热闹。");
  // The first reload's line must go before looking for a second one. The 150 frames that follow
  // are more than WaitForLog allows, which gives a second reload time to appear.
  log.Clear();
  for (int frame = 0; frame < 150; ++frame) app.Step();
  EXPECT_FALSE(log.Contains("the story was reloaded")) << "its own write of PlotData.xml is no second edit";
}

}  // namespace
}  // namespace GameData::Scripts::testing
