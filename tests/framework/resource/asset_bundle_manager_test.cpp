/*
 * Checks how the bundle index is built from the configuration bundle, and how loading and
 * releasing index items moves the reference counts of the bundles behind them. A case first lists
 * its assets, then calls Build to write the archives and read the index, and from there addresses
 * items by the crc of their path. Results are read from three sides: the item's own bundle handle,
 * the manager's record count and the engine's list of open bundles, so a count that drifts from
 * what is really open shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/asset/asset_system.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "framework/resource/resource_fixture.h"
#include "framework/util/class_object_pool.h"
#include "framework/util/crc32.h"

namespace NoltFramework::ResFram::testing {
namespace {

using Util::Crc32;

constexpr const char* kA = "Assets/GameData/Data/a.txt";
constexpr const char* kB = "Assets/GameData/Data/b.txt";
constexpr const char* kX = "Assets/GameData/Data/x.txt";

// Adds a view of the bundles the engine itself holds open, independent of the manager's records.
class AssetBundleManagerTest : public ResourceFixture {
 protected:
  std::vector<std::string> LoadedBundleNames() {
    std::vector<std::string> names;
    // The engine's order is kept, because the dependency case compares the whole sequence and not
    // just membership.
    for (engine::AssetBundle* b : runtime.Assets().LoadedBundles()) names.push_back(b->Name());
    return names;
  }
  bool Loaded(const std::string& bundle) {
    std::vector<std::string> names = LoadedBundleNames();
    return std::find(names.begin(), names.end(), bundle) != names.end();
  }
};

TEST_F(AssetBundleManagerTest, ConfigBuildsOneItemPerCrcAndKeepsTheFirstOfDuplicates) {
  AddAsset("shared", kA, "a", {"depone", "deptwo"});
  Item::ABBase dup;
  dup.Path = kA;
  // The same crc as the first entry but another bundle and asset name, so the checks below can
  // tell which of the two was kept.
  dup.Crc = Crc32::GetCrc32(kA);
  dup.ABName = "other";
  dup.AssetName = "dup.txt";
  AddEntry(dup);
  AddAsset("shared", kB, "b");
  Build();

  // Three entries are listed but only two different crcs, hence two items.
  EXPECT_EQ(abm.ItemCount(), 2u);
  EXPECT_EQ(log.Count("重复的 crc 资源名:dup.txt，ab 包名：other"), 1);
  auto a = abm.FindResourceItme(Crc32::GetCrc32(kA));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->abName, "shared");
  EXPECT_EQ(a->assetName, "a.txt");
  EXPECT_EQ(a->dependAssetBundle, (std::vector<std::string>{"depone", "deptwo"}));
  EXPECT_EQ(a->assetBundle.Get(), nullptr) << "finding loads nothing";
  EXPECT_TRUE(Loaded("assetbundleconfig")) << "the configuration bundle stays open";
}

// A failed read must also drop what was indexed before, not just report false. Each case therefore
// starts from a good index of one item and expects zero afterwards.
TEST_F(AssetBundleManagerTest, UnreadableConfigurationsLeaveTheIndexEmpty) {
  AddAsset("shared", kA, "a");
  Build();
  ASSERT_EQ(abm.ItemCount(), 1u);

  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* line;
  };
  Item::ABBase notAConfig;
  // A well-formed NRBF payload holding the wrong record type, which exercises the type check
  // rather than the parser.
  std::vector<uint8_t> other = engine::nrbf::WriteRecord(notAConfig);
  std::vector<Case> cases = {
      {"no text asset", {{"readme.txt", "x"}}, "AssetBundleConfig is no exist!"},
      {"another record", {{"assetbundleconfig.bytes", std::string(other.begin(), other.end())}}, "not a"},
      {"not nrbf", {{"assetbundleconfig.bytes", "garbage"}}, "nrbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a line logged by an earlier case could satisfy the check for this one.
    log.Clear();
    WriteZip(dir.Path() + "/assetbundleconfig", c.entries);
    EXPECT_FALSE(abm.LoadAssetBundleConfig());
    EXPECT_EQ(abm.ItemCount(), 0u);
    EXPECT_TRUE(log.Contains(c.line, engine::LogSeverity::Error));
    // Puts the good configuration back from the fixture's list, so the next case again begins with
    // one item.
    WriteConfig();
    EXPECT_TRUE(abm.LoadAssetBundleConfig()) << "the file is read afresh";
    EXPECT_EQ(abm.ItemCount(), 1u);
  }
  // The last round left one item indexed, so the zero below shows that a missing file empties the
  // index too.
  std::filesystem::remove(dir.Path() + "/assetbundleconfig");
  EXPECT_FALSE(abm.LoadAssetBundleConfig());
  EXPECT_EQ(abm.ItemCount(), 0u);
}

TEST_F(AssetBundleManagerTest, BundleCountsFollowItemLoadsAndStayBalanced) {
  AddAsset("shared", kA, "a");
  AddAsset("shared", kB, "b");
  Build();
  auto& pool = Util::ClassPoolRegistry::Shared().GetOrCreateClassPool<Item::AssetBundleItem>(500);
  // Taken after Build and before the first load, so the differences below count only the records
  // this case takes from the pool.
  const int32_t idle = pool.IdleCount();

  auto a = abm.LoadResouceItem(Crc32::GetCrc32(kA));
  auto b = abm.LoadResouceItem(Crc32::GetCrc32(kB));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->assetBundle.Get(), nullptr);
  EXPECT_EQ(a->assetBundle.Get(), b->assetBundle.Get());
  EXPECT_EQ(BundleCount("shared"), 2);
  // Two items share one bundle, so only one record leaves the pool although the bundle's count is
  // 2.
  EXPECT_EQ(pool.IdleCount(), idle - 1);
  EXPECT_EQ(abm.LoadResouceItem(a->crc), a);
  EXPECT_EQ(BundleCount("shared"), 2) << "an item that holds its bundle takes no second reference";

  abm.ReleaseResouceItem(a);
  EXPECT_EQ(BundleCount("shared"), 1);
  EXPECT_TRUE(Loaded("shared"));
  EXPECT_EQ(a->assetBundle.Get(), nullptr) << "a released item keeps no handle";
  abm.ReleaseResouceItem(a);
  // The remaining 1 belongs to b; counting the second release would have closed the bundle under
  // it.
  EXPECT_EQ(BundleCount("shared"), 1) << "a second release of the same load gives back nothing";

  // The bundle is still loaded by b: loading a again must take its references again.
  abm.LoadResouceItem(a->crc);
  EXPECT_EQ(BundleCount("shared"), 2);
  abm.ReleaseResouceItem(a);
  // The count goes 2, 1, 0 over these two releases, and at 0 the record is dropped and the bundle
  // closed.
  abm.ReleaseResouceItem(b);
  EXPECT_EQ(abm.FindAssetBundleItem("shared"), nullptr);
  EXPECT_FALSE(Loaded("shared"));
  EXPECT_EQ(pool.IdleCount(), idle) << "the record went back to the pool";
}

TEST_F(AssetBundleManagerTest, DependenciesOpenAfterTheOwnBundleAndCloseWithIt) {
  AddAsset("ui", kX, "x", {"fonts", "atlas"});
  AddAsset("fonts", kA, "a");
  AddAsset("atlas", kB, "b");
  Build();

  auto a = abm.LoadResouceItem(Crc32::GetCrc32(kA));
  auto x = abm.LoadResouceItem(Crc32::GetCrc32(kX));
  ASSERT_TRUE(a && x);
  // Loading a opens fonts. Loading x then opens its own ui first, finds fonts already open and
  // only raises its count to 2, and opens atlas last.
  EXPECT_EQ(LoadedBundleNames(), (std::vector<std::string>{"assetbundleconfig", "fonts", "ui", "atlas"}));
  EXPECT_EQ(BundleCount("fonts"), 2);
  EXPECT_EQ(BundleCount("ui"), 1);
  EXPECT_EQ(BundleCount("atlas"), 1);

  // Gives back one reference each on ui, fonts and atlas. Only fonts, at 2, stays open, because a
  // still uses it.
  abm.ReleaseResouceItem(x);
  EXPECT_EQ(LoadedBundleNames(), (std::vector<std::string>{"assetbundleconfig", "fonts"}));
  EXPECT_EQ(BundleCount("fonts"), 1);
}

TEST_F(AssetBundleManagerTest, FailuresAreLoggedOnceAndRemembered) {
  AddAsset("shared", kA, "a");
  Item::ABBase ghost;
  ghost.Path = kX;
  ghost.Crc = Crc32::GetCrc32(kX);
  ghost.ABName = "ghost";
  ghost.AssetName = "x.txt";
  // Listed in the index without any bundle file, so the lookup succeeds and the opening fails.
  AddEntry(ghost);
  Build();

  const std::string missing = " Load AssetBundle Error:" + dir.Path() + "/ghost";
  auto x = abm.LoadResouceItem(ghost.Crc);
  // A listed item is returned even when its bundle can't be opened; callers have to look at the
  // handle, not just at the item.
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->assetBundle.Get(), nullptr);
  EXPECT_EQ(log.Count(missing), 1);
  abm.ReleaseResouceItem(x);
  x = abm.LoadResouceItem(ghost.Crc);
  EXPECT_EQ(x->assetBundle.Get(), nullptr);
  EXPECT_EQ(log.Count(missing), 1) << "the failed bundle is remembered, not opened again";
  EXPECT_EQ(abm.LoadResouceItem(ghost.Crc), x);
  EXPECT_EQ(BundleCount("ghost"), 1) << "an item whose bundle failed still holds one reference, not two";

  uint32_t unlisted = Crc32::GetCrc32("Assets/GameData/none.txt");
  // Unlike the ghost entry, a crc that is not in the index gives no item at all.
  EXPECT_EQ(abm.LoadResouceItem(unlisted), nullptr);
  EXPECT_TRUE(log.Contains("LoadResourceAssetBundle error: can not find crc " + std::to_string(unlisted) +
                               " in AssetBundleConfig",
                           engine::LogSeverity::Error));
}

}  // namespace
}  // namespace NoltFramework::ResFram::testing
