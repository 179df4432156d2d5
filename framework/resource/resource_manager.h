#pragma once
// The resource manager: the one place where an asset path becomes a loaded asset. Assets are
// keyed by the CRC-32 of their path and loaded through the bundle index, synchronously or by a
// frame-sliced loading routine that works three priority queues; references are counted per
// asset, and assets whose count falls to zero wait in a bounded least-recently-used cache.
// Main thread only.
#include <any>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/asset/asset.h"
#include "engine/asset/asset_bundle.h"
#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "framework/resource/resource_items.h"
#include "framework/util/class_object_pool.h"
#include "framework/util/cmap_list.h"
#include "framework/util/singleton.h"

namespace NoltFramework::ResFram::Manager {

/// Choices this manager makes where the model leaves room:
/// - An item that gains a reference (a cache hit, a load, IncreaseResouceRef) leaves the list of
///   unreferenced items at once, so that list only holds items with no reference. Trimming also
///   takes out, without destroying it, a tail item found referenced (its count set from outside),
///   so it always ends.
/// - A load that yields no asset gives back the bundle references its index lookup took, unless
///   the item is cached by an earlier load (which then owns them).
/// - Requests made before Init wait in their queues until Init starts the routine. A second Init
///   moves the routine to the new host; a request the former routine had taken and not finished
///   goes back to the front of its queue, so no caller is lost.
/// The developer-mode flag is copied as isLoadFormAssetBundle and consulted by no load: every
/// asset comes through the bundle index.
class ResourceManager;

/// An asset read in pieces straight from its bundle (ResourceManager::OpenStream): the bundle
/// stays loaded while this lives. Read on any one thread; made and dropped on the main thread,
/// before the runtime ends.
class ResourceStream {
 public:
  ~ResourceStream();
  ResourceStream(const ResourceStream&) = delete;
  ResourceStream& operator=(const ResourceStream&) = delete;
  /// The stream: its size, its reads, and why a read failed.
  engine::AssetStream& Stream() { return *stream_; }

 private:
  friend class ResourceManager;
  ResourceStream(ResourceManager& owner, std::shared_ptr<Item::ResouceItem> item,
                 std::unique_ptr<engine::AssetStream> stream)
      : owner_(owner), item_(std::move(item)), stream_(std::move(stream)) {}

  ResourceManager& owner_;
  std::shared_ptr<Item::ResouceItem> item_;
  std::unique_ptr<engine::AssetStream> stream_;
};

class ResourceManager : public Util::Singleton<ResourceManager> {
 public:
  using ResouceItem = Item::ResouceItem;
  using ItemPtr = std::shared_ptr<ResouceItem>;
  using ItemTable = std::unordered_map<uint32_t, ItemPtr>;

  /// Budget of one slice of the loading routine, in wall-clock ticks of 100 ns: 20 ms.
  static constexpr int64_t MAXLOADRESTIME = 200000;
  /// Size at which the list of unreferenced items is trimmed by half.
  static constexpr int32_t MAXCACHECOUNT = 500;

  /// Copies ResFrameConfig::LoadFormAB() and makes the request (50) and callback (100) pools.
  ResourceManager();

  /// Starts the loading routine on mono (stopping one started before); false (logged by the
  /// routine scheduler) when mono is null or not active and enabled. Must not be called from a
  /// load callback (logged, false).
  bool Init(engine::Component* mono);

  /// Synchronous load of a T (engine::Sprite, AudioClip, TextAsset, Template) with one reference;
  /// null for an empty path, a failed load, or a cached asset of another kind (still referenced).
  template <class T>
  T* LoadResource(const std::string& path) {
    engine::Asset* asset = LoadResource(path, T::kKind);
    return asset ? asset->template As<T>() : nullptr;
  }
  /// LoadResource<T> by asset kind.
  engine::Asset* LoadResource(const std::string& path, engine::AssetKind kind);
  /// The cached item of the asset at path, or null when it is not cached: a handle that a caller
  /// loading the same asset again and again keeps for LoadCached.
  ItemPtr CachedItem(const std::string& path) const;
  /// LoadResource of the asset a handle names, without its path's CRC: one more reference and
  /// the asset while the item stays cached with an asset of that kind; else null and nothing
  /// changes (the caller then loads by path).
  engine::Asset* LoadCached(const ItemPtr& item, engine::AssetKind kind);
  /// Synchronous load for the object manager, keyed by resObj->crc (the CRC of path when 0): fills
  /// resObj->resItem (null on failure) and adds one reference; null only for a null resObj.
  Item::ResourceObj* LoadResource(const std::string& path, Item::ResourceObj* resObj);

  /// Asynchronous load (crc 0: the CRC of path). A cached asset gains a reference and dealFinish
  /// runs before this returns; otherwise the request joins the pending one for the asset, or
  /// queues a new one, and dealFinish runs from the loading routine with one reference per caller.
  void AsyncLoadResource(const std::string& path, OnAsyncObjFinish dealFinish, Item::LoadResPriority priority,
                         bool isSprite = false, std::any param1 = {}, std::any param2 = {}, std::any param3 = {},
                         uint32_t crc = 0);
  /// Asynchronous load for the object manager, keyed by resObj->crc as given; dealfinish receives
  /// resObj with resItem filled in and resObj's own parameters.
  void AsyncLoadResource(const std::string& path, Item::ResourceObj* resObj, OnAsyncResObjFinsih dealfinish,
                         Item::LoadResPriority priority);

  /// The asset at path opened for reading in pieces, for data too big to load whole (a long
  /// story's plot table); nothing is cached. Null, with the reason in *error, when the index
  /// does not know it or its bundle cannot open it.
  std::unique_ptr<ResourceStream> OpenStream(const std::string& path, std::string* error);

  /// Loads an asset into the cache unreferenced; the item is exempt from ClearCache.
  void PreLoadResource(const std::string& path);

  /// Destroys resObj->cloneObj and drops one reference of its template; false (logged) when the
  /// template is not cached. destoryObj: destroy the item at count 0 instead of caching it.
  bool ReleaseResouce(Item::ResourceObj* resObj, bool destoryObj = false);
  /// Drops one reference of the asset, found by its object id; false (logged) when not cached.
  bool ReleaseResouce(engine::Asset* obj, bool destoryObj = false);
  /// Drops one reference of the asset at path; false for an empty path, or (logged) when not cached.
  bool ReleaseResouce(const std::string& path, bool destoryObj = false);

  /// Withdraws res's callbacks from its queued request: true when none is left and the request was
  /// dropped; false when other callers still wait, or there is no queued request for res->crc.
  bool CancleLoad(Item::ResourceObj* res);

  /// Adds count references to the cached item of resObj->crc: the new count, or 0 when resObj is
  /// null or the item is not cached.
  int32_t IncreaseResouceRef(Item::ResourceObj* resObj, int32_t count = 1);
  /// Adds count references to the cached item of crc: the new count, or 0 when it is not cached.
  int32_t IncreaseResouceRef(uint32_t crc = 0, int32_t count = 1);
  /// Subtracts count references (never destroying or caching the item): the new count, or 0 when
  /// resObj is null or the item is not cached.
  int32_t DecreaseResoucerRef(Item::ResourceObj* resObj, int32_t count = 1);
  /// The same by crc.
  int32_t DecreaseResoucerRef(uint32_t crc, int32_t count = 1);

  /// The next request handle: 0, 1, 2, … in call order.
  int64_t CreatGuid() { return guid_++; }

  /// Destroys every unreferenced cached item whose clear flag is set.
  void ClearCache();

  /// Every cached item, referenced or not, by CRC.
  const ItemTable& RefrenceResouceItemDic() const { return refrenceResouceItemDic_; }
  /// Replaces the table; items of the unreferenced list missing from the new table leave the list.
  void SetRefrenceResouceItemDic(ItemTable table);
  /// Cached items without references: head = most recently released, tail = least recent.
  const Util::CMapList<ItemPtr>& NoRefrenceResouceIteMapList() const { return noRefrenceResouceIteMapList_; }
  /// The queue of a priority, in arrival order (RES_NUM gives an empty queue).
  const std::deque<Item::AsyncLoadResParam*>& LoadingAssetList(Item::LoadResPriority priority) const;
  /// The pending request of each CRC, queued or being loaded.
  const std::unordered_map<uint32_t, std::unique_ptr<Item::AsyncLoadResParam>>& LoadingAssetDic() const {
    return loadingAssetDic_;
  }
  /// ResFrameConfig::LoadFormAB() as it was when the manager was made.
  bool IsLoadFormAssetBundle() const { return isLoadFormAssetBundle_; }


 private:
  friend class ResourceStream;
  using Queue = std::deque<Item::AsyncLoadResParam*>;
  static constexpr size_t kQueueCount = static_cast<size_t>(Item::LoadResPriority::RES_NUM);

  ItemPtr GetResouceItemByCache(uint32_t crc, int32_t addRefcount = 1);
  void CacheResource(const std::string& path, const ItemPtr& item, uint32_t crc, engine::Asset* obj,
                     int32_t addRefcount = 1);
  void WashOut();
  void DestoryResouceItem(const ItemPtr& item, bool destroyCache = false);
  /// Loads the asset of crc through the index and caches it with addRefcount references; kind
  /// null: a generic asset (the kind its name says). Sets *outItem to the index's item.
  engine::Asset* LoadThroughIndex(const std::string& path, uint32_t crc, const engine::AssetKind* kind,
                                  int32_t addRefcount, ItemPtr* outItem);
  /// After a load that gave no asset: the bundle references the lookup took go back, unless the
  /// item is cached.
  void GiveBackFailedLoad(const ItemPtr& item);
  /// Adds count references to a cached item and takes it off the unreferenced list.
  int32_t AddReferences(const ItemPtr& item, int32_t count);
  Item::AsyncLoadResParam* PendingRequest(uint32_t crc, const std::string& path, Item::LoadResPriority priority,
                                          bool sprite);
  void FinishRequest(Item::AsyncLoadResParam* request, const ItemPtr& item, engine::Asset* asset);
  void DropPendingRequests();
  engine::Routine AsyncLoadCor();

  bool isLoadFormAssetBundle_;
  int64_t guid_ = 0;
  Util::ClassObjectPool<Item::AsyncLoadResParam> asyncLoadResParamPool_;
  Util::ClassObjectPool<Item::AsyncCallBack> asyncCallBackPool_;
  ItemTable refrenceResouceItemDic_;
  Util::CMapList<ItemPtr> noRefrenceResouceIteMapList_;
  engine::Ref<engine::Component> startMono_;
  engine::RoutineId routineId_ = 0;
  bool delivering_ = false;                       // the routine is calling back a finished request
  Item::AsyncLoadResParam* loading_ = nullptr;    // taken by the routine, its load not yet finished
  std::array<Queue, kQueueCount> loadingAssetList_;
  std::unordered_map<uint32_t, std::unique_ptr<Item::AsyncLoadResParam>> loadingAssetDic_;
};

}  // namespace NoltFramework::ResFram::Manager
