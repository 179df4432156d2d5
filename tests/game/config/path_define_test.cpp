#include <gtest/gtest.h>

#include <memory>

#include "app/config/path_define.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/platform.h"

namespace GameData::Scripts::Config {
namespace {

engine::RuntimeOptions WithPersistentPath(const std::string& path) {
  engine::RuntimeOptions options;
  options.platform = engine::MakeDefaultPlatform();
  options.platform->SetPersistentDataPath(path);
  return options;
}

class PathDefineTest : public ::testing::Test {
 protected:
  void SetUp() override { PathDefine::ResetForTests(); }
  void TearDown() override { PathDefine::ResetForTests(); }
};

TEST_F(PathDefineTest, SaveFolderIsComputedOnceFromThePersistentFolder) {
  {
    engine::Runtime runtime(WithPersistentPath("/data/nolt"));
    EXPECT_EQ(PathDefine::JSON_FOLDER(), "/data/nolt/SAVE DATA/");
    EXPECT_EQ(PathDefine::SAVE_DATA_JSON_PATH(), "/data/nolt/SAVE DATA/SaveData.json");
    runtime.GetPlatform().SetPersistentDataPath("/elsewhere");
    EXPECT_EQ(PathDefine::JSON_FOLDER(), "/data/nolt/SAVE DATA/");
  }
  EXPECT_EQ(PathDefine::SAVE_DATA_JSON_PATH(), "/data/nolt/SAVE DATA/SaveData.json");
}

TEST_F(PathDefineTest, WithoutRuntimeItLogsAndTriesAgainLater) {
  engine::LogCapture log;
  EXPECT_EQ(PathDefine::JSON_FOLDER(), "");
  EXPECT_TRUE(log.Contains("persistent data folder is unknown", engine::LogSeverity::Error));
  engine::Runtime runtime(WithPersistentPath("/p"));
  EXPECT_EQ(PathDefine::JSON_FOLDER(), "/p/SAVE DATA/");
}

}  // namespace
}  // namespace GameData::Scripts::Config
