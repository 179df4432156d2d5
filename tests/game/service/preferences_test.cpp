// The player's preferences and the lines read: what survives a relaunch, what a broken file
// costs (nothing: it is set aside), and values out of range.
#include "game/service/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/service/read_lines_store.h"
#include "support/temp_dir.h"

namespace GameData::Scripts::testing {
namespace {

using Service::Preferences;
using Service::PreferencesFile;
using Service::ReadLinesStore;
using Service::TypingSpeed;

class PreferencesTest : public ::testing::Test {
 protected:
  // A constructor body runs after the members are built, so the runtime and the log capture are in
  // place before the log is hooked to the engine.
  PreferencesTest() { NoltFramework::Util::NoltLog::InitEngine(); }

  engine::Runtime runtime;
  engine::LogCapture log;
  nolt::testing::TempDir folder{"nolt-prefs"};
};

TEST_F(PreferencesTest, TheyAreWrittenOnTheFirstChangeAndSurviveARelaunch) {
  {
    // The inner block destroys this object before the file is read again, so the values below can
    // come from the disk alone.
    PreferencesFile prefs(folder / "config");
    EXPECT_EQ(prefs.Get(), Preferences{}) << "the defaults before any file";
    EXPECT_TRUE(prefs.Save()) << "nothing to write";
    EXPECT_FALSE(std::filesystem::exists(prefs.Path())) << "no file before a change";
    Preferences changed;
    changed.MusicVolume = 0.6f;
    changed.TextSpeed = TypingSpeed::Slow;
    changed.TextSize = 150;
    changed.Fullscreen = true;
    changed.SelfVoicing = true;
    changed.AutoDelay = 3;
    int heard = 0;
    // Summing makes a second call visible: one change gives 150, a repeat for the unchanged Set
    // would give 300.
    prefs.AddListener([&](const Preferences& p) { heard += p.TextSize; });
    EXPECT_TRUE(prefs.Set(changed));
    EXPECT_FALSE(prefs.Set(changed)) << "the same again changes nothing";
    EXPECT_EQ(heard, 150) << "the listener hears each change once";
    ASSERT_TRUE(prefs.Save());
  }
  const PreferencesFile again(folder / "config");
  // Compared exactly, not nearly: 0.6f has to come back from the JSON text as the same float.
  EXPECT_EQ(again.Get().MusicVolume, 0.6f);
  EXPECT_EQ(again.Get().TextSpeed, TypingSpeed::Slow);
  EXPECT_EQ(again.Get().TextSize, 150);
  EXPECT_TRUE(again.Get().Fullscreen);
  EXPECT_TRUE(again.Get().SelfVoicing);
  EXPECT_EQ(again.Get().AutoDelay, 3.0f);
}

TEST_F(PreferencesTest, ABrokenFileIsSetAsideAndValuesOutOfRangeAreBroughtIn) {
  // Broken in two ways: the closing brace is missing and the volume is a string. The defaults must
  // stand in for the whole file.
  const std::string path = folder.Write("config/Preferences.json", "{\"MusicVolume\": \"loud\"");
  const PreferencesFile broken(folder / "config");
  EXPECT_EQ(broken.Get(), Preferences{});
  EXPECT_TRUE(std::filesystem::exists(path + ".broken")) << "the player's file is kept, not lost";
  EXPECT_FALSE(std::filesystem::exists(path));

  // One value past each kind of bound: 4 comes down to 1, -1 up to 0, 60 to the longest delay, a
  // width of 5 up to 320. 131 lies 6 from 125 and 19 from 150, so it becomes 125.
  folder.Write("config/Preferences.json",
               R"({"MusicVolume": 4, "EffectsVolume": -1, "AutoDelay": 60, "TextSize": 131, "WindowWidth": 5})");
  const PreferencesFile clamped(folder / "config");
  EXPECT_EQ(clamped.Get().MusicVolume, 1.0f);
  EXPECT_EQ(clamped.Get().EffectsVolume, 0.0f);
  EXPECT_EQ(clamped.Get().AutoDelay, Preferences::kMaxAutoDelay);
  EXPECT_EQ(clamped.Get().TextSize, 125) << "the nearest size offered";
  EXPECT_EQ(clamped.Get().WindowWidth, 320);
  EXPECT_TRUE(log.Contains("偏好设置")) << "each value brought in is told";
}

TEST_F(PreferencesTest, TheLinesReadSurviveARelaunchAndABrokenFileCostsNothingElse) {
  {
    ReadLinesStore store(folder.Path());
    // The last argument is the time in seconds, passed in by the caller, so the test moves the
    // clock without sleeping.
    store.Mark("c1", "c1-a", 0);
    store.Mark("c1", "c1-b", 1);
    EXPECT_FALSE(std::filesystem::exists(store.Path())) << "marks wait a few seconds";
    // The first mark was at 0, so this one falls a second past the saving period and takes the two
    // waiting marks to the file with it.
    store.Mark("c2", "c2-a", ReadLinesStore::kSaveEverySeconds + 1);
    EXPECT_TRUE(std::filesystem::exists(store.Path())) << "then they are written";
    // One second after that write is too soon for another, which leaves this mark to the
    // destructor.
    store.Mark("c2", "c2-b", ReadLinesStore::kSaveEverySeconds + 2);
  }  // the last mark is written when the store goes
  const ReadLinesStore again(folder.Path());
  // Two lines in each of two chapters; a count of 3 would mean the mark left to the destructor was
  // lost.
  EXPECT_EQ(again.Lines().Size(), 4u);
  EXPECT_TRUE(again.IsRead("c2", "c2-b"));
  EXPECT_FALSE(again.IsRead("c1", "c2-b")) << "a line is known by its chapter too";

  // An array cut off before its end: the store must start empty and keep the bytes under the
  // .broken name.
  folder.Write(ReadLinesStore::kFileName, "[1, 2");
  const ReadLinesStore broken(folder.Path());
  EXPECT_EQ(broken.Lines().Size(), 0u);
  EXPECT_TRUE(std::filesystem::exists(folder / (std::string(ReadLinesStore::kFileName) + ".broken")));
}

}  // namespace
}  // namespace GameData::Scripts::testing
