/*
 * Drives the story controller from chapter to chapter and checks what it leaves behind in the
 * chapter index, the player's data, the windows and the log. Most tests put a small story or a
 * chapter id into the PlayerData singleton, call Plot(), and read the outcome back from the same
 * shared state. The chapter id must therefore be set before the call that loads the chapter. Some
 * effects, such as the return to the start menu or the story data read in the background, are
 * looked for only after app.Step() has run a frame.
 */
#include "game/sys/plot_sys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_root.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/ui/ui_manager.h"
#include "game/sys/player_data.h"
#include "game/ui/story_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using engine::LogSeverity;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;

class PlotSysTest : public StoryFixture {
 protected:
  // False both for a window that does not exist and for one that exists but is hidden; a test that
  // must tell them apart asks FindWnd itself.
  bool Shown(UIWndType kind) {
    NoltFramework::UIFram::WndBase* wnd = UIManager::Instance()->FindWnd(kind);
    return wnd && wnd->GetWndState();
  }
};

TEST_F(PlotSysTest, ChapterNumbersAreTheDecimalAfterTheLastC) {
  // The rows cover an id without a "c", numbers of two digits, which must be read whole (c12 is
  // 12, not 2), and a doubled "c", where the last one counts.
  const struct {
    const char* id;
    int32_t number;
  } cases[] = {{"c3", 3}, {"3", 3}, {"c12", 12}, {"c10", 10}, {"cc2", 2}};
  for (const auto& c : cases) {
    Model::PlayerData::Instance()->story.chapterId = c.id;
    EXPECT_EQ(Plot().GetChapterNum(), c.number) << c.id;
  }
  // With no digits after the "c" the number is 0 and an error names the id.
  Model::PlayerData::Instance()->story.chapterId = "c";
  EXPECT_EQ(Plot().GetChapterNum(), 0);
  EXPECT_TRUE(log.Contains("the chapter id \"c\" does not end in a chapter number", LogSeverity::Error));
}

TEST_F(PlotSysTest, EnteringAChapterNormalisesItsIdAndIndexesItsItemsKeepingTheFirstOfARepeatedId) {
  // Chapter 2 has three items but two ids. The repeated c2-a items differ in NextPlotId, "c2-b" in
  // the first and "end" in the second, so the lookup below shows which was kept.
  SetStory({{Line("c1-a", "end", "一")},
            {Line("c2-a", "c2-b", "二"), Line("c2-b", "end", "乙"), Line("c2-a", "end", "重")}});
  // Given without the "c" on purpose: loading has to turn "2" into "c2".
  Model::PlayerData::Instance()->story.chapterId = "2";
  EXPECT_TRUE(Plot().LoadChapterData());
  EXPECT_EQ(Plot().CurrentChapterId(), "c2");
  EXPECT_EQ(Plot().Story().Chapter().size(), 2u);
  ASSERT_NE(Plot().FindPlot("c2-a"), nullptr);
  EXPECT_EQ(Plot().FindPlot("c2-a")->NextPlotId, "c2-b");
  EXPECT_TRUE(log.Contains("chapter 2 repeats the plot id c2-a; its first item is kept", LogSeverity::Error));
  // A copy of the index, taken while chapter 2 is loaded. It is read again at the end, after the
  // controller's own index and the story have both been replaced.
  const Model::ChapterIndex chapter2 = Plot().Story().Chapter();

  Model::PlayerData::Instance()->story.chapterId = "c7";
  EXPECT_FALSE(Plot().LoadChapterData());
  // A failed load empties the index, so the items of chapter 2 cannot be taken for those of
  // chapter 7.
  EXPECT_TRUE(Plot().Story().Chapter().empty());
  EXPECT_TRUE(log.Contains("the plot data has no chapter 7 (it has 2)", LogSeverity::Error));

  // An index holds the plot data it points into: replacing the story leaves its items readable.
  Model::PlayerData::Instance()->plotData = std::make_shared<Model::PlotData>();
  ASSERT_NE(chapter2.Find("c2-b"), nullptr);
  EXPECT_EQ(chapter2.Find("c2-b")->NextPlotId, "end");
}

TEST_F(PlotSysTest, DeveloperModeStartsAtTheScenesChapterAndANewGameForgetsTheLastOnesSwitches) {
  SetStory(
      {{Page("c1-p1", "c1-a", "一", "一")}, {Page("c2-p1", "c2-a", "二", "二")}, {Page("c3-p1", "c3-a", "三", "三")}});
  Model::PlayerData::Instance()->InitPlayerData();
  // Stands for a switch left over from an earlier game, which StartGame has to forget.
  Model::PlayerData::Instance()->SetSwitchEvent("旧", "true");
  // Developer mode and the start chapter are both set before StartGame, which reads them to begin
  // at c3 and not at the first chapter.
  GameRoot::Instance()->isEditorTest = true;
  Plot().startChapterId = "3";
  Plot().StartGame();
  EXPECT_EQ(Plot().CurrentChapterId(), "c3");
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-p1");
  EXPECT_EQ(Switch("旧"), "<unset>");
  EXPECT_EQ(Property("勇气"), 0);
  EXPECT_TRUE(Shown(UIWndType::TypeWritingWnd));
}

TEST_F(PlotSysTest, TheNextChapterKeepsTheSwitchesAndAfterTheLastChapterTheStoryReturnsToTheMenu) {
  // Chapter 3 has two items and chapter 2 one, so an index of size 2 after the step shows that it
  // was rebuilt.
  SetStory({{Page("c1-p1", "end", "一", "一")},
            {Page("c2-p1", "end", "二", "二")},
            {Page("c3-p1", "end", "三", "三"), Line("c3-a", "end", "三")}});
  Model::PlayerData::Instance()->story.chapterId = "c2";
  Model::PlayerData::Instance()->InitPlayerData();
  Model::PlayerData::Instance()->SetSwitchEvent("c2-门", "开");
  Plot().LoadNextChapter();
  EXPECT_EQ(Plot().CurrentChapterId(), "c3");
  EXPECT_EQ(Plot().Story().Chapter().size(), 2u);
  EXPECT_EQ(Plot().CurrentPlotId(), "c3-p1");
  EXPECT_TRUE(Shown(UIWndType::TypeWritingWnd));
  // Unlike a new game, moving on to the next chapter keeps what the player has chosen.
  EXPECT_EQ(Switch("c2-门"), "开");

  // From c3 the next number is 4, which the story does not have. A frame has to run before the
  // menu is up, and by then the typewriter window is gone altogether, not just hidden.
  Plot().LoadNextChapter();
  app.Step();
  EXPECT_TRUE(log.Contains("the plot data has no chapter 4", LogSeverity::Error));
  EXPECT_TRUE(Shown(UIWndType::StartMenuWnd));
  EXPECT_EQ(UIManager::Instance()->FindWnd(UIWndType::TypeWritingWnd), nullptr);
}

// The table is read on the load worker while the start menu comes up, and taken in a later frame.
TEST_F(PlotSysTest, BootRegistersTheStoryWindowsAndReadsTheBinaryPlotDataInTheBackground) {
  EXPECT_EQ(UIManager::Instance()->RegisteredPath(UIWndType::PlotWnd), "Assets/GameData/Prefabs/UIWnd/PlotWnd.prefab");
  EXPECT_EQ(UIManager::Instance()->RegisteredPath(UIWndType::TypeWritingWnd),
            "Assets/GameData/Prefabs/UIWnd/TypeWritingWnd.prefab");
  // Nothing is there right after the boot; the single Step below is the frame that takes the table
  // in.
  EXPECT_EQ(Model::PlayerData::Instance()->plotData, nullptr);
  app.Step();
  EXPECT_TRUE(log.Contains("加载剧情数据...", LogSeverity::Info));
  const auto& data = Model::PlayerData::Instance()->plotData;
  ASSERT_NE(data, nullptr);
  ASSERT_GE(data->ChapterList.size(), 2u);
  EXPECT_EQ(data->ChapterList[0].PlotItemList[0].PlotId, "c1-p1");
  EXPECT_EQ(Plot().startChapterId, "1") << "the scene's value";
}

TEST_F(PlotSysTest, DeveloperModeReadsTheXmlFileAndWithoutOneANewGameGoesBackToTheMenu) {
  GameRoot::Instance()->isEditorTest = true;
  // With developer mode on, the import reads PlotData.xml from the project folder, not the binary
  // table.
  auto xml = Plot().ImportPlotData();
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->ChapterList[0].PlotItemList[0].PlotId, "c1-p1");

  engine::Platform& platform = engine::Runtime::Get().GetPlatform();
  // Points at a project folder that is not expected to exist, so the import finds no file, returns
  // null and logs an error naming it.
  platform.SetDataPath((std::filesystem::temp_directory_path() / "nolt-no-project" / "Assets").string());
  log.Clear();
  EXPECT_EQ(Plot().ImportPlotData(), nullptr);
  EXPECT_TRUE(log.Contains("PlotData.xml", LogSeverity::Error));
  // Starting without data must not leave the player on an empty screen: after a frame the menu is
  // back, with the tip over the missing file.
  Plot().StartGame();
  app.Step();
  EXPECT_TRUE(log.Contains("no plot data is loaded; chapter 1 cannot be read", LogSeverity::Error));
  EXPECT_TRUE(Shown(UIWndType::StartMenuWnd));
  // The player is told, through the tip, which file could not be read.
  EXPECT_TRUE(Shown(UIWndType::TipWnd));
  EXPECT_EQ(Dump()["texts"]["TipWnd/txtTip"], "读取 PlotData 失败：Assets/GameData/Data/Xml/PlotData.xml（找不到）");
}

}  // namespace
}  // namespace GameData::Scripts::testing
