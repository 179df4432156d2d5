/*
 * Checks how the resource manager counts references to assets, caches them, and drops them
 * together with the bundles they came from. Tests load by path, by kept handle, by ResourceObj
 * record, through the object manager or asynchronously, then release and inspect the item table,
 * the unreferenced list and the bundle counts. An item whose last reference is released normally
 * stays loaded in the unreferenced list, newest at the head, until a destroying release,
 * ClearCache or trimming removes it. The trimming tests depend on call order, because the order of
 * releases decides which items are oldest.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/world.h"
#include "framework/resource/object_manager.h"
#include "framework/resource/resource_fixture.h"
#include "framework/util/crc32.h"

namespace NoltFramework::ResFram::testing {
namespace {

using engine::LogSeverity;
using Util::Crc32;

constexpr const char* kText = "Assets/GameData/Data/hello.txt";
constexpr const char* kIcon = "Assets/GameData/Images/icon.png";
constexpr const char* kOther = "Assets/GameData/Data/other.txt";
// SetUp leaves this path out of the index, so loading it fails until a test adds an entry for it.
constexpr const char* kUnlisted = "Assets/GameData/Data/nowhere.txt";

class ResourceManagerTest : public ResourceFixture {
 protected:
  // Two assets share "data", so tests can drop one while the other keeps the bundle loaded; the
  // sprite sits alone in "images".
  void SetUp() override {
    AddAsset("data", kText, "hello");
    AddAsset("data", kOther, "other");
    AddAsset("images", kIcon, MakePng(2, 2));
    Build();
  }
};

TEST_F(ResourceManagerTest, ReferencesCountUpAndDownAndBelowZeroIsLogged) {
  engine::TextAsset* first = rm.LoadResource<engine::TextAsset>(kText);
  engine::TextAsset* second = rm.LoadResource<engine::TextAsset>(kText);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->Text(), "hello");
  EXPECT_EQ(Count(kText), 2);
  EXPECT_EQ(Cached(kText)->guid, first->GetInstanceId());

  EXPECT_TRUE(rm.ReleaseResouce(std::string(kText)));
  // An asset can be released by path or by pointer, and both lower the same count: 2 loads less 2
  // releases gives 0.
  EXPECT_TRUE(rm.ReleaseResouce(first));
  EXPECT_EQ(Count(kText), 0);
  // This is the sole unreferenced item so far, hence also the tail. Releasing the icon below puts
  // that one at the head, ahead of it.
  EXPECT_EQ(rm.NoRefrenceResouceIteMapList().Back(), Cached(kText));
  EXPECT_EQ(Cached(kText)->obj.Get(), first) << "released with keep: the asset stays loaded";
  rm.LoadResource<engine::Sprite>(kIcon);
  rm.ReleaseResouce(std::string(kIcon));
  EXPECT_EQ(rm.NoRefrenceResouceIteMapList().List().Head()->t, Cached(kIcon)) << "the head is the latest release";

  EXPECT_FALSE(log.Contains("refcount < 0"));
  // The count is already 0, so this release takes it to -1. It still returns true, and the error
  // message runs the count straight on after "refcount < 0".
  EXPECT_TRUE(rm.ReleaseResouce(std::string(kText)));
  EXPECT_EQ(Count(kText), -1);
  EXPECT_TRUE(log.Contains("refcount < 0-1 ,hello", LogSeverity::Error));
}

TEST_F(ResourceManagerTest, TypedLoadsCheckTheKindButCountEveryCall) {
  EXPECT_NE(rm.LoadResource<engine::Sprite>(kIcon), nullptr);
  // The kind is checked after the reference is taken, so this null result still needs a matching
  // release: the two calls leave the count at 2. LoadCached differs and refuses another kind
  // without counting.
  EXPECT_EQ(rm.LoadResource<engine::AudioClip>(kIcon), nullptr);
  EXPECT_EQ(Count(kIcon), 2) << "a cache hit of another kind still takes a reference";
  EXPECT_EQ(log.Count("asked for as AudioClip but it is Sprite"), 1);
  log.Clear();
  EXPECT_EQ(rm.LoadResource<engine::TextAsset>(""), nullptr);
  EXPECT_TRUE(log.Lines().empty()) << "an empty path is refused silently";
}

// A kept handle loads its asset again as a load by path would (one more reference, the item
// leaving the unreferenced list), and serves nothing once the item is no longer cached.
TEST_F(ResourceManagerTest, AHandleLoadsWhileItsItemStaysCached) {
  // Asking for a handle does not load: it is null until a load by path has cached the item.
  EXPECT_EQ(rm.CachedItem(kText), nullptr);
  engine::TextAsset* text = rm.LoadResource<engine::TextAsset>(kText);
  Manager::ResourceManager::ItemPtr handle = rm.CachedItem(kText);
  ASSERT_EQ(handle, Cached(kText));
  rm.ReleaseResouce(std::string(kText));
  EXPECT_TRUE(rm.NoRefrenceResouceIteMapList().Find(handle));
  EXPECT_EQ(rm.LoadCached(handle, engine::AssetKind::TextAsset), text);
  EXPECT_EQ(Count(kText), 1);
  EXPECT_FALSE(rm.NoRefrenceResouceIteMapList().Find(handle));

  EXPECT_EQ(rm.LoadCached(handle, engine::AssetKind::Sprite), nullptr) << "another kind: nothing served";
  EXPECT_EQ(Count(kText), 1) << "nor counted";
  EXPECT_EQ(rm.LoadCached(nullptr, engine::AssetKind::TextAsset), nullptr);

  // The true argument destroys instead of keeping: the count goes from 1 to 0, and the item leaves
  // the table rather than joining the unreferenced list. The handle still points at the item, but
  // loads through it give null from here on.
  rm.ReleaseResouce(std::string(kText), true);
  EXPECT_EQ(rm.CachedItem(kText), nullptr);
  EXPECT_EQ(rm.LoadCached(handle, engine::AssetKind::TextAsset), nullptr) << "dropped: load by path again";
  EXPECT_EQ(handle->RefCount(), 0);
  EXPECT_EQ(Cached(kText), nullptr);
  EXPECT_NE(rm.LoadResource<engine::TextAsset>(kText), nullptr);
  // The load by path put the same item back in the table, so the old handle works again and adds a
  // second reference.
  EXPECT_NE(rm.LoadCached(handle, engine::AssetKind::TextAsset), nullptr) << "the same item, cached again";
  EXPECT_EQ(Count(kText), 2);
}

TEST_F(ResourceManagerTest, FailedLoadsLogAndCacheNothing) {
  EXPECT_EQ(rm.LoadResource<engine::TextAsset>(kUnlisted), nullptr);
  EXPECT_TRUE(log.Contains(std::string("ResouceItem is null, path: ") + kUnlisted, LogSeverity::Error));
  EXPECT_TRUE(log.Contains(std::string("ResouceLoad Fail :  ") + kUnlisted, LogSeverity::Error));
  EXPECT_TRUE(log.Contains("can not find crc", LogSeverity::Error));

  // Listed but absent from its bundle: the bundle references of the attempt are given back.
  AddEntry({.Path = kUnlisted, .Crc = Crc32::GetCrc32(kUnlisted), .ABName = "data", .AssetName = "nowhere.txt"});
  // The new entry reaches the manager once Build has rewritten the configuration bundle and read
  // the index again. The path now has an item, so the load gets past the null item error and fails
  // at the missing asset instead.
  Build();
  log.Clear();
  EXPECT_EQ(rm.LoadResource<engine::TextAsset>(kUnlisted), nullptr);
  EXPECT_TRUE(log.Contains(std::string("ResouceLoad Fail :  ") + kUnlisted, LogSeverity::Error));
  EXPECT_FALSE(log.Contains("ResouceItem is null"));
  EXPECT_EQ(Cached(kUnlisted), nullptr);
  EXPECT_EQ(BundleCount("data"), -99) << "the failed load holds no bundle";

  EXPECT_FALSE(rm.ReleaseResouce(std::string(kUnlisted)));
  EXPECT_TRUE(log.Contains(std::string("refrenceResouceItemDic 里不存在该资源：") + kUnlisted + "  可能释放了多次"));
}

TEST_F(ResourceManagerTest, DestroyingReleasesTheItemAndItsBundle) {
  engine::TextAsset* text = rm.LoadResource<engine::TextAsset>(kText);
  ASSERT_NE(text, nullptr);
  // The id is kept because the pointer must not be used after the bundle unloads; Find by id can
  // still tell that the object is gone.
  const engine::ObjectId textId = text->GetInstanceId();
  rm.LoadResource<engine::TextAsset>(kOther);
  // Each cached item of the bundle holds one bundle reference, so two items give 2.
  EXPECT_EQ(BundleCount("data"), 2);
  EXPECT_TRUE(rm.ReleaseResouce(text, true));
  EXPECT_EQ(Cached(kText), nullptr);
  EXPECT_EQ(BundleCount("data"), 1);
  // kOther still holds the bundle, so the asset object behind this pointer is still loaded and its
  // name can appear in the message. The release fails because its item has already been dropped.
  EXPECT_FALSE(rm.ReleaseResouce(text));
  EXPECT_TRUE(log.Contains("AssetDic 里不存在该资源：hello，可能已经释放过了", LogSeverity::Error));

  EXPECT_TRUE(rm.ReleaseResouce(std::string(kOther), true));
  EXPECT_EQ(BundleCount("data"), -99);
  EXPECT_EQ(engine::Object::Find(textId), nullptr)
      << "unloading the bundle unloads its assets";
  EXPECT_NE(rm.LoadResource<engine::TextAsset>(kText), nullptr) << "a dropped item loads again";
  EXPECT_EQ(Count(kText), 1);
}

TEST_F(ResourceManagerTest, PreloadedItemsSurviveClearCache) {
  // Preloading leaves the item unreferenced and in the list, but with its clear flag off, which is
  // what makes ClearCache pass over it. kOther has the same count of 0 and is dropped, since its
  // flag is on.
  rm.PreLoadResource(kText);
  EXPECT_EQ(Count(kText), 0);
  EXPECT_TRUE(InCacheList(kText));
  EXPECT_FALSE(Cached(kText)->clear);
  rm.LoadResource<engine::TextAsset>(kOther);
  rm.ReleaseResouce(std::string(kOther));
  rm.LoadResource<engine::Sprite>(kIcon);

  rm.ClearCache();
  EXPECT_NE(Cached(kText), nullptr);
  EXPECT_NE(Cached(kText)->obj.Get(), nullptr);
  EXPECT_EQ(Cached(kOther), nullptr) << "unreferenced and clearable";
  EXPECT_EQ(Count(kIcon), 1) << "still referenced";
  rm.PreLoadResource(kText);
  EXPECT_EQ(Count(kText), 0) << "preloading a cached item adds nothing";
}

TEST_F(ResourceManagerTest, ReferenceOperationsAndGuids) {
  EXPECT_EQ(rm.IncreaseResouceRef(Crc32::GetCrc32(kText), 3), 0) << "not cached";
  rm.LoadResource<engine::TextAsset>(kText);
  uint32_t crc = Crc32::GetCrc32(kText);
  // One reference from the load plus 3 gives 4, and taking 4 away returns to 0. Unlike a release,
  // the decrease leaves the item out of the unreferenced list.
  EXPECT_EQ(rm.IncreaseResouceRef(crc, 3), 4);
  EXPECT_EQ(rm.DecreaseResoucerRef(crc, 4), 0);
  EXPECT_FALSE(InCacheList(kText)) << "a decrease never caches";
  EXPECT_NE(Cached(kText), nullptr);
  Item::ResourceObj resObj;
  resObj.crc = crc;
  EXPECT_EQ(rm.IncreaseResouceRef(&resObj), 1);
  EXPECT_EQ(rm.DecreaseResoucerRef(&resObj), 0);
  // The cast picks the ResourceObj overload, as a bare nullptr names no type. A null record yields
  // 0.
  EXPECT_EQ(rm.IncreaseResouceRef(static_cast<Item::ResourceObj*>(nullptr)), 0);

  EXPECT_EQ(rm.CreatGuid(), 0);
  EXPECT_EQ(rm.CreatGuid(), 1);
  EXPECT_EQ(rm.CreatGuid(), 2);
}

TEST_F(ResourceManagerTest, ObjectManagerFormsFillTheRecordAndDestroyTheClone) {
  Item::ResourceObj resObj;
  // The flag is copied to the item during the load, so it has to be set before the call.
  resObj.scenceClear = false;
  EXPECT_EQ(rm.LoadResource(kText, &resObj), &resObj);
  ASSERT_NE(resObj.resItem, nullptr);
  EXPECT_EQ(resObj.resItem, Cached(kText));
  EXPECT_FALSE(resObj.resItem->clear) << "a loaded template takes the record's clear flag";
  EXPECT_EQ(Count(kText), 1);

  // The release finds the item by the record's crc, so the test fills it in first.
  resObj.crc = Crc32::GetCrc32(kText);
  resObj.cloneObj = runtime.GetWorld().CreateObject("clone");
  EXPECT_TRUE(rm.ReleaseResouce(&resObj));
  // The clone's destruction is checked after a frame has run, and cloneObj then reads as null.
  Frames(1);
  EXPECT_EQ(resObj.cloneObj.Get(), nullptr);
  EXPECT_EQ(Count(kText), 0);

  Item::ResourceObj stray;
  stray.crc = Crc32::GetCrc32(kUnlisted);
  stray.cloneObj = runtime.GetWorld().CreateObject("stray");
  EXPECT_FALSE(rm.ReleaseResouce(&stray));
  EXPECT_TRUE(log.Contains("AssetDic 里不存在该资源：stray  可能释放了多次", LogSeverity::Error));
  Frames(1);
  EXPECT_EQ(stray.cloneObj.Get(), nullptr) << "the clone is destroyed all the same";

  Item::ResourceObj missing;
  // The record comes back even when the load fails, so callers must look at resItem to learn the
  // outcome.
  EXPECT_EQ(rm.LoadResource(kUnlisted, &missing), &missing);
  EXPECT_EQ(missing.resItem, nullptr);
}

TEST_F(ResourceManagerTest, DroppingATemplateDestroysItsPooledInstances) {
  const std::string shot = "Assets/GameData/Prefabs/Shot.prefab";
  AddAsset("prefabs", shot, R"({"name": "Shot"})");
  Build();
  Manager::ObjectManager& om = *Manager::ObjectManager::Instance();
  engine::Ref<engine::SceneObject> instance = om.InstantiateObject(shot);
  ASSERT_TRUE(instance);
  // The released instance goes to the pool and gives back its template reference, so the template
  // counts 0 although a pooled instance still depends on it.
  om.ReleaseObject(instance, -1, false, false);
  ASSERT_EQ(om.PooledCount(Crc32::GetCrc32(shot)), 1u);
  EXPECT_EQ(Count(shot), 0);

  rm.ClearCache();
  EXPECT_EQ(Cached(shot), nullptr);
  EXPECT_EQ(om.PooledCount(Crc32::GetCrc32(shot)), 0u);
  Frames(1);
  EXPECT_FALSE(instance) << "the pooled instance was destroyed with its template";
}

// 502 text assets: the first 250 in bundle "old", the rest in "new".
class CacheTrimTest : public ResourceFixture {
 protected:
  static std::string PathOf(int n) { return "Assets/GameData/Data/T/" + std::to_string(n) + ".txt"; }
  void SetUp() override {
    // Numbers 0 to 249 go to "old" and 250 to 501 to "new", so dropping the oldest 250 items
    // empties one bundle exactly.
    for (int n = 0; n < 502; ++n) AddAsset(n < 250 ? "old" : "new", PathOf(n), std::to_string(n));
    Build();
  }
  // Covers from up to but not including to. Each release puts its item at the head, so the lowest
  // number ends nearest the tail and counts as the oldest.
  void LoadAndRelease(int from, int to) {
    for (int n = from; n < to; ++n) {
      ASSERT_NE(rm.LoadResource<engine::TextAsset>(PathOf(n)), nullptr);
      ASSERT_TRUE(rm.ReleaseResouce(PathOf(n)));
    }
  }
};

TEST_F(CacheTrimTest, FiveHundredUnreferencedItemsLoseTheOldestHalfAtTheNextCaching) {
  LoadAndRelease(0, 499);
  ASSERT_NE(rm.LoadResource<engine::TextAsset>(PathOf(499)), nullptr);
  EXPECT_EQ(rm.NoRefrenceResouceIteMapList().Size(), 499) << "499 is below the limit";
  rm.ReleaseResouce(PathOf(499));
  EXPECT_EQ(rm.NoRefrenceResouceIteMapList().Size(), 500) << "releasing never trims";
  EXPECT_EQ(BundleCount("old"), 250);

  // Caching a new item finds 500 in the list and drops 250 from the tail, numbers 0 to 249,
  // leaving 250 to 499. Item 500 is referenced and so is not listed. "new" then holds 250 listed
  // items plus this one, 251 in all.
  ASSERT_NE(rm.LoadResource<engine::TextAsset>(PathOf(500)), nullptr);
  EXPECT_EQ(rm.NoRefrenceResouceIteMapList().Size(), 250);
  EXPECT_EQ(Cached(PathOf(0)), nullptr);
  EXPECT_EQ(Cached(PathOf(249)), nullptr);
  EXPECT_TRUE(InCacheList(PathOf(250)));
  EXPECT_EQ(rm.NoRefrenceResouceIteMapList().Back(), Cached(PathOf(250)));
  EXPECT_EQ(BundleCount("old"), -99) << "the dropped items released their bundle";
  EXPECT_EQ(BundleCount("new"), 251);
  EXPECT_EQ(Count(PathOf(500)), 1);
}

TEST_F(CacheTrimTest, ReferencedItemsNeverStallTheTrimming) {
  LoadAndRelease(0, 1);
  ASSERT_TRUE(InCacheList(PathOf(0)));
  rm.LoadResource<engine::TextAsset>(PathOf(0));
  EXPECT_FALSE(InCacheList(PathOf(0))) << "gaining a reference takes an item off the list";
  rm.ReleaseResouce(PathOf(0));

  // Item 0 was released before these, so it is the tail of a list of 1 + 499 = 500 items, the
  // first one the trimming meets.
  LoadAndRelease(1, 500);
  ASSERT_EQ(rm.NoRefrenceResouceIteMapList().Size(), 500);
  ASSERT_EQ(rm.NoRefrenceResouceIteMapList().Back(), Cached(PathOf(0)));
  Cached(PathOf(0))->SetRefCount(1);  // referenced behind the manager's back, at the tail
  ASSERT_NE(rm.LoadResource<engine::TextAsset>(PathOf(500)), nullptr);
  // The referenced item 0 leaves the list but stays cached, while 1 to 249 are destroyed: 1 + 249
  // = 250 entries removed from 500.
  EXPECT_EQ(rm.NoRefrenceResouceIteMapList().Size(), 250);
  ASSERT_NE(Cached(PathOf(0)), nullptr) << "a referenced item is never destroyed";
  EXPECT_NE(Cached(PathOf(0))->obj.Get(), nullptr);
  EXPECT_FALSE(InCacheList(PathOf(0)));
  EXPECT_EQ(Cached(PathOf(249)), nullptr);
  EXPECT_TRUE(InCacheList(PathOf(250)));
}

TEST_F(CacheTrimTest, AnAsyncDeliveryIsNeverTrimmedAwayWhileItIsCached) {
  StartRoutine();
  engine::Asset* delivered = nullptr;
  // The request is queued before any frame runs, so the synchronous loads below cache the same
  // path first.
  rm.AsyncLoadResource(
      PathOf(0),
      [&](const std::string&, engine::Asset* asset, const std::any&, const std::any&, const std::any&) {
        delivered = asset;
      },
      Item::LoadResPriority::RES_HIGHT);
  LoadAndRelease(0, 500);  // the pending asset is cached meanwhile and ends at the tail of a full list
  ASSERT_EQ(rm.NoRefrenceResouceIteMapList().Back(), Cached(PathOf(0)));
  for (int i = 0; i < 10 && !delivered; ++i) Frames(1);
  ASSERT_NE(delivered, nullptr);
  EXPECT_EQ(delivered, Cached(PathOf(0))->obj.Get());
  EXPECT_EQ(delivered->As<engine::TextAsset>()->Text(), "0");
  EXPECT_EQ(Count(PathOf(0)), 1);
  // All 250 items of "old" still hold the bundle, so the delivery set off no trimming even with
  // 500 items listed.
  EXPECT_EQ(BundleCount("old"), 250);
}

}  // namespace
}  // namespace NoltFramework::ResFram::testing
