/*
 * Checks that the save folder is derived from the platform's persistent folder and kept for as
 * long as one runtime lives. Each case sets the folder through the runtime options, so the order
 * in which runtimes are made and destroyed decides which answer is due.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "game/config/path_define.h"

namespace GameData::Scripts::Config {
namespace {

engine::RuntimeOptions WithPersistentPath(const std::string& path) {
  engine::RuntimeOptions options;
  options.platform = engine::MakeDefaultPlatform();
  options.platform->SetPersistentDataPath(path);
  return options;
}

TEST(PathDefineTest, SaveFolderIsComputedOncePerRuntimeFromThePersistentFolder) {
  {
    engine::Runtime runtime(WithPersistentPath("/data/nolt"));
    EXPECT_EQ(PathDefine::JSON_FOLDER(), "/data/nolt/SAVE DATA/");
    EXPECT_EQ(PathDefine::SAVE_DATA_JSON_PATH(), "/data/nolt/SAVE DATA/SaveData.json");
    runtime.GetPlatform().SetPersistentDataPath("/elsewhere");
    EXPECT_EQ(PathDefine::JSON_FOLDER(), "/data/nolt/SAVE DATA/");
  }
  // The first runtime ended with its block, so its cached folder must be gone too.
  engine::Runtime next(WithPersistentPath("/next"));
  EXPECT_EQ(PathDefine::SAVE_DATA_JSON_PATH(), "/next/SAVE DATA/SaveData.json");
}

TEST(PathDefineTest, WithoutRuntimeItLogsAndTriesAgainLater) {
  engine::LogCapture log;
  EXPECT_EQ(PathDefine::JSON_FOLDER(), "");
  EXPECT_TRUE(log.Contains("persistent data folder is unknown", engine::LogSeverity::Error));
  // The empty answer given without a runtime must not be cached, or this later call would repeat
  // it.
  engine::Runtime runtime(WithPersistentPath("/p"));
  EXPECT_EQ(PathDefine::JSON_FOLDER(), "/p/SAVE DATA/");
}

}  // namespace
}  // namespace GameData::Scripts::Config
