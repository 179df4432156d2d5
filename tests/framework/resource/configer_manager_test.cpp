/*
 * Checks the table cache that reads binary records out of text assets and shares one object per
 * path. LoadData, FindData and LoadDataInBackground work on the same cache, so the cases call them
 * in turn and compare the returned pointers, the number of init calls and the log lines. Failed
 * loads are cached as well, which is why the cases distinguish a null entry from a missing one.
 */
#include "framework/resource/configer_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/record/nrbf/nrbf_record.h"
#include "framework/resource/resource_fixture.h"
#include "tests/support/sample_records.h"

namespace NoltFramework::ResFram::testing {
namespace {

using nolt::testing::records::Almanac;
using nolt::testing::records::SampleStory;
using nolt::testing::records::Story;

const std::string kStory = "Assets/GameData/Data/Binary/Story.bytes";
const std::string kMissing = "Assets/GameData/Data/Binary/Missing.bytes";

class ConfigerManagerTest : public ResourceFixture {
 protected:
  ConfigerManagerTest() {
    std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(SampleStory());
    // The NRBF bytes travel in a std::string built from a range, so zero bytes inside the payload
    // are kept.
    AddAsset("data", kStory, std::string(bytes.begin(), bytes.end()));
    Build();
  }

  // Initialised after the base class, so the fixture's runtime already exists when the instance is
  // asked for.
  Manager::ConfigerManager& cm = *Manager::ConfigerManager::Instance();
};

TEST_F(ConfigerManagerTest, LoadsATableOnceAndSharesIt) {
  std::shared_ptr<Story> story = cm.LoadData<Story>(kStory);
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(*story, SampleStory());
  EXPECT_EQ(story->initCalls, 1);
  EXPECT_EQ(Cached(kStory), nullptr);  // the text asset went back once read

  // A repeated LoadData logs the duplicate but still returns the shared object, without running
  // its init again.
  EXPECT_EQ(cm.LoadData<Story>(kStory), story);
  EXPECT_EQ(log.Count("重复加载相同配置文件：" + kStory), 1);
  EXPECT_EQ(story->initCalls, 1);

  EXPECT_EQ(cm.FindData<Story>(kStory), story);
  // Asking for another type than the cached one gives null; the cached table stays, and the
  // duplicate line is not logged again.
  EXPECT_EQ(cm.FindData<Almanac>(kStory), nullptr);
  EXPECT_EQ(log.Count("重复加载相同配置文件："), 1);
}

TEST_F(ConfigerManagerTest, FindDataLoadsOnFirstUse) {
  std::shared_ptr<Story> story = cm.FindData<Story>(kStory);
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(story->initCalls, 1);
  EXPECT_EQ(cm.AllLoadedExcelData().at(kStory), story);
  EXPECT_FALSE(log.Contains("重复加载相同配置文件："));
}

// The path keeps an entry whose value is null, so later calls stop at the cache. The second
// LoadData reports a duplicate instead of a failed load, and FindData returns null without logging
// either line.
TEST_F(ConfigerManagerTest, AFailedLoadIsCachedAsNullAndNeverRetried) {
  EXPECT_EQ(cm.LoadData<Story>(kMissing), nullptr);
  EXPECT_EQ(log.Count("cant load TextAsset: " + kMissing), 1);
  ASSERT_TRUE(cm.AllLoadedExcelData().contains(kMissing));

  EXPECT_EQ(cm.LoadData<Story>(kMissing), nullptr);
  EXPECT_EQ(log.Count("重复加载相同配置文件：" + kMissing), 1);
  EXPECT_EQ(cm.FindData<Story>(kMissing), nullptr);
  EXPECT_EQ(log.Count("cant load TextAsset: " + kMissing), 1);
  EXPECT_EQ(log.Count("重复加载相同配置文件："), 1);
}

// A table read in the background is the table a load on the spot gives, taken by the next
// LoadData (waiting for it when needed); one that does not read there is loaded on the spot,
// which says why.
TEST_F(ConfigerManagerTest, ABackgroundReadIsTakenByTheNextLoadOrRetriedOnTheSpot) {
  const std::string garbage = "Assets/GameData/Data/Binary/Garbage.bytes";
  AddAsset("data", garbage, "not a binary payload");
  // The fixture keeps what was listed before, so this second Build rewrites the bundle with both
  // the story and the garbage asset and reads the index again.
  Build();
  std::shared_ptr<engine::BackgroundTask> read = cm.LoadDataInBackground<Story>(kStory);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(cm.LoadDataInBackground<Story>(kStory), nullptr) << "started once";
  EXPECT_EQ(cm.LoadDataInBackground<Story>(kMissing), nullptr) << "no bundle holds it";
  std::shared_ptr<Story> story = cm.LoadData<Story>(kStory);
  EXPECT_TRUE(read->IsDone());
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(*story, SampleStory());
  EXPECT_EQ(story->initCalls, 1);
  EXPECT_EQ(cm.LoadDataInBackground<Story>(kStory), nullptr) << "loaded already";
  EXPECT_EQ(BundleCount("data"), -99) << "the stream gave its bundle back";

  // The start succeeds because a bundle does hold the asset; that its bytes are no table only
  // shows when the load takes the result.
  ASSERT_NE(cm.LoadDataInBackground<Story>(garbage), nullptr);
  std::string why;
  EXPECT_EQ(cm.LoadData<Story>(garbage, &why), nullptr);
  EXPECT_NE(why.find("load TextAsset exception: " + garbage + ","), std::string::npos) << why;
  // Taking over a background read is a first load, not a repeated one, so no duplicate line may
  // appear.
  EXPECT_FALSE(log.Contains("重复加载相同配置文件："));
}

// In contrast to a path that fails to load, an empty path leaves no null entry behind.
TEST_F(ConfigerManagerTest, EmptyPathGivesNullAndCachesNothing) {
  EXPECT_EQ(cm.LoadData<Story>(""), nullptr);
  EXPECT_EQ(cm.FindData<Story>(""), nullptr);
  EXPECT_TRUE(cm.AllLoadedExcelData().empty());
}

}  // namespace
}  // namespace NoltFramework::ResFram::testing
