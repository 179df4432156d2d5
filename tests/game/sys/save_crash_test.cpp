// A saver killed at random instants never leaves a torn save file: a child process saves in a
// loop and is killed with SIGKILL, again and again; after every kill the file must read back as
// a whole list of three archives. The same for the game itself killed while it plays and
// autosaves on its writer thread.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "engine/platform/file_io.h"
#include "engine/record/json_codec.h"
#include "game/sys/player_data.h"
#include "game/sys/save_and_load_sys.h"
#include "game/ui/story_fixture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using Sys::SaveAndLoadSys;

constexpr int kKills = 200;
constexpr int kEntries = 60;

class SaveCrashTest : public StoryFixture {};

TEST_F(SaveCrashTest, AKilledSaverLeavesTheOldFileOrTheNewOneNeverATornOne) {
  SetStory({{Line("c1-a", "end", "存档中。")}});
  NewGame();
  OpenAt("c1-a");
  Model::PlayerData* player = Model::PlayerData::Instance();
  player->SetPropertyEventDic({});
  for (int i = 0; i < kEntries; ++i) {
    player->SetSwitchEvent("开关" + std::to_string(i), "值" + std::to_string(i));
    player->AddProperty("属性" + std::to_string(i), std::to_string(i));
  }
  SaveAndLoadSys& saves = *SaveAndLoadSys::Instance();
  for (int slot = 0; slot < SaveAndLoadSys::kSlotCount; ++slot) ASSERT_TRUE(saves.Save(slot));
  const std::string folder = persistent / "SAVE DATA";

  // Kills land anywhere in the first two saves of a child, whatever a save costs on this build.
  const auto timed = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(saves.Save(i % SaveAndLoadSys::kSlotCount));
  const auto saveMicroseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - timed).count() / 5;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> delayMicroseconds(0, 2 * saveMicroseconds);
  const auto start = std::chrono::steady_clock::now();
  int kills = 0;
  for (; kills < kKills; ++kills) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Every save changes the file: one property grows by one each time.
      for (int n = 0;; ++n) {
        player->AddProperty("属性0", "1");
        if (!saves.Save(n % SaveAndLoadSys::kSlotCount)) _exit(3);
      }
    }
    usleep(static_cast<useconds_t>(delayMicroseconds(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver stopped by itself: " << status;

    std::optional<Model::SaveData> data = saves.ReadSaveData();
    ASSERT_TRUE(data.has_value()) << "after kill " << kills + 1;
    ASSERT_EQ(data->ArchiveList.size(), 3u);
    for (size_t slot = 0; slot < data->ArchiveList.size(); ++slot) {
      const Model::Archive& archive = data->ArchiveList[slot];
      ASSERT_EQ(archive.Id, static_cast<int32_t>(slot));
      ASSERT_EQ(archive.CurrentSwitch.SwitchList.size(), static_cast<size_t>(kEntries));
      ASSERT_EQ(archive.CurrentProperty.PropertyList.size(), static_cast<size_t>(kEntries));
      ASSERT_EQ(archive.CurrentProperty.PropertyList.back().Value, kEntries - 1);
    }
    ASSERT_FALSE(std::filesystem::exists(folder + "/SaveData.json" + SaveAndLoadSys::kCorruptSuffix))
        << "a saver found a file it could not use";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "SaveData.json" && name != Service::SaveStore::kStoryStateFileName) ++leftovers;
  }
  std::cout << "[ crash    ] " << kills << " kills in " << seconds << " s (a save takes " << saveMicroseconds
            << " us); " << leftovers << " kills stopped a save in the middle of its write\n";
  RecordProperty("kills", kills);
  EXPECT_EQ(kills, kKills);
  // The next start of the game clears what the killed saves left behind.
  EXPECT_EQ(engine::RemoveStaleTemporaries(folder + "/SaveData.json") +
                engine::RemoveStaleTemporaries(folder + "/" + Service::SaveStore::kStoryStateFileName),
            leftovers);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

/// nolt-game playing the game's own story headless by a play-through script (every dialogue tap
/// an autosave), saving into persistent; standard output and error go nowhere.
pid_t StartPlaying(const std::string& persistent) {
  const std::string bundles = (std::filesystem::path(NOLT_GAME_EXE).parent_path().parent_path() / "StreamingAssets").string();
  std::vector<std::string> args = {NOLT_GAME_EXE, "--headless", "--project", NOLT_SOURCE_DIR, "--packaged", bundles,
                                   "--persistent", persistent, "--input",
                                   std::string(NOLT_SOURCE_DIR) + "/tests/playthrough/truth-eastgate-map.txt"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, NOLT_GAME_EXE, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

/// Why the save file does not read whole as a list of archives ("" when it does).
std::string TornOrNot(const std::string& path) {
  std::string text, error;
  if (!engine::ReadFileLimited(path, SaveAndLoadSys::kMaxSaveFileBytes, &text, &error)) return error;
  std::optional<nlohmann::ordered_json> json = engine::rec::ParseJson(text, &error);
  Model::SaveData data;
  if (!json || !engine::rec::FromJson(*json, data, &error)) return error;
  return data.ArchiveList.empty() ? "no archive" : "";
}

TEST(SaveCrashDuringPlayTest, AGameKilledWhileItAutosavesLeavesAWholeSaveFile) {
  constexpr int kPlayKills = 60;
  nolt::testing::TempDir persistent("nolt-autosave-kills");
  const std::string file = persistent / "SAVE DATA/SaveData.json";
  // A whole play first: how long one takes, and that it autosaves.
  const auto timed = std::chrono::steady_clock::now();
  pid_t child = StartPlaying(persistent.Path());
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the play-through itself: " << status;
  const auto playMicroseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - timed).count();
  ASSERT_EQ(TornOrNot(file), "");

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> delayMicroseconds(0, playMicroseconds);
  for (int kill = 0; kill < kPlayKills; ++kill) {
    child = StartPlaying(persistent.Path());
    ASSERT_GT(child, 0);
    usleep(static_cast<useconds_t>(delayMicroseconds(random)));
    ::kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(TornOrNot(file), "") << "after kill " << kill + 1;
  }
  for (const auto& entry : std::filesystem::directory_iterator(persistent / "SAVE DATA")) {
    EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos)
        << "a play found a save it could not read: " << entry.path();
  }
  std::cout << "[ crash    ] " << kPlayKills << " kills of a play of " << playMicroseconds / 1000 << " ms\n";
}

}  // namespace
}  // namespace GameData::Scripts::testing
