/*
 * Loads assets through the bundle index and shares them through a table keyed by the CRC-32 of
 * their path, counting the references callers hold. A synchronous load looks in the table first,
 * then asks the index for the item and its bundle, loads the asset and caches it. Asynchronous
 * loads wait in one queue per priority until a coroutine started by Init serves them and calls
 * back their callers. Releases lower the count; at zero the item is either destroyed, which gives
 * its bundles back to the index, or parked in a list of unreferenced items that is trimmed from
 * the tail. The table, that list and the pending requests are shared by all these paths, so an
 * item with references must stay out of the list and a queued request must stay owned by
 * loadingAssetDic_.
 */
#include "framework/resource/resource_manager.h"

#include <algorithm>
#include <vector>

#include "engine/asset/asset_bundle.h"
#include "engine/asset/asset_system.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/object_manager.h"
#include "framework/resource/res_frame_config.h"
#include "framework/util/crc32.h"

namespace NoltFramework::ResFram::Manager {

using Item::AsyncCallBack;
using Item::AsyncLoadResParam;
using Item::LoadResPriority;
using Item::ResourceObj;

namespace {

constexpr int32_t kRequestPoolSize = 50;
constexpr int32_t kCallBackPoolSize = 100;

float SecondsSinceStart() {
  return engine::Runtime::Exists() ? static_cast<float>(engine::Runtime::Get().GetClock().Time()) : 0.0f;
}

int64_t WallTicksNow() { return engine::Runtime::Exists() ? engine::Runtime::Get().GetClock().WallTicks() : 0; }

AssetBundleManager& Index() { return *AssetBundleManager::Instance(); }

// Guards the cast of a priority to an index into loadingAssetList_; RES_NUM (3) is a count, so it
// is rejected along with negative values.
bool IsQueue(LoadResPriority priority) {
  auto value = static_cast<int32_t>(priority);
  return value >= 0 && value < static_cast<int32_t>(LoadResPriority::RES_NUM);
}

void DestroySceneObject(engine::SceneObject* object) {
  if (object && engine::Runtime::Exists()) engine::Runtime::Get().GetWorld().Destroy(object);
}

}  // namespace

// The bundle switch is copied here, so a later SetLoadFormAB does not change this manager.
ResourceManager::ResourceManager()
    : isLoadFormAssetBundle_(ResFrameConfig::LoadFormAB()),
      asyncLoadResParamPool_(kRequestPoolSize),
      asyncCallBackPool_(kCallBackPoolSize) {}

// Starts the loading routine on mono, replacing one that is already running; requests still queued
// are kept and served by the new routine. Returns false when no routine could be started.
bool ResourceManager::Init(engine::Component* mono) {
  // While delivering_ is set the caller is running inside the routine's own FinishRequest, so
  // stopping the routine here would end the coroutine underneath its own call.
  if (delivering_) {
    engine::Log::Error("ResourceManager.Init: called from a load callback; the loading routine keeps running");
    return false;
  }
  if (routineId_ && startMono_) engine::StopRoutine(routineId_);
  routineId_ = 0;
  if (loading_) {
    // Taken by the former routine and never finished: the new routine serves it first.
    loadingAssetList_[static_cast<size_t>(loading_->priority)].push_front(loading_);
    loading_ = nullptr;
  }
  startMono_ = mono;
  routineId_ = engine::StartRoutine(mono, AsyncLoadCor());
  return routineId_ != 0;
}

// --- Synchronous loads -------------------------------------------------------------------------

engine::Asset* ResourceManager::LoadResource(const std::string& path, engine::AssetKind kind) {
  if (path.empty()) return nullptr;
  uint32_t crc = Util::Crc32::GetCrc32(path);
  if (ItemPtr item = GetResouceItemByCache(crc, 1)) {
    engine::Asset* asset = item->obj.Get();
    if (asset && asset->Kind() != kind) {
      engine::Log::Error("ResourceManager.LoadResource: " + path + " asked for as " + engine::KindName(kind) +
                         " but it is " + engine::KindName(asset->Kind()));
      return nullptr;
    }
    return asset;
  }
  return LoadThroughIndex(path, crc, &kind, 1, nullptr);
}

// Only looks the item up: it takes no reference and leaves lastUseTime alone, so the handle does
// not keep the asset cached. LoadCached checks the handle again before using it.
ResourceManager::ItemPtr ResourceManager::CachedItem(const std::string& path) const {
  auto it = refrenceResouceItemDic_.find(Util::Crc32::GetCrc32(path));
  return it != refrenceResouceItemDic_.end() ? it->second : nullptr;
}

engine::Asset* ResourceManager::LoadCached(const ItemPtr& item, engine::AssetKind kind) {
  if (!item) return nullptr;
  // Dropped since (trimmed, cleared), or replaced in the table: no longer this handle's asset.
  auto it = refrenceResouceItemDic_.find(item->crc);
  if (it == refrenceResouceItemDic_.end() || it->second != item) return nullptr;
  engine::Asset* asset = item->obj.Get();
  // Checked before AddReferences, so a null result leaves the count unchanged.
  if (!asset || asset->Kind() != kind) return nullptr;
  AddReferences(item, 1);
  return asset;
}

// Returns resObj even when the load fails, so success has to be judged from resItem and its obj,
// not from the return value. The kind is not given by the caller: LoadThroughIndex derives it from
// the asset's name.
ResourceObj* ResourceManager::LoadResource(const std::string& path, ResourceObj* resObj) {
  if (!resObj) {
    engine::Log::Error("ResourceManager.LoadResource: resObj is null, path: " + path);
    return nullptr;
  }
  uint32_t crc = resObj->crc ? resObj->crc : Util::Crc32::GetCrc32(path);
  if (ItemPtr item = GetResouceItemByCache(crc, 1)) {
    resObj->resItem = item;
    return resObj;
  }
  ItemPtr item;
  LoadThroughIndex(path, crc, nullptr, 1, &item);
  resObj->resItem = item;
  // Only a load that missed the cache sets this flag; a hit above keeps whatever the item already
  // had.
  if (item) item->clear = resObj->scenceClear;
  return resObj;
}

// Opens the asset's data as a stream without loading or caching the asset. The index load made
// here is given back by the failure branches or, on success, by the destructor of the returned
// ResourceStream. error must not be null, since it is written on failure.
std::unique_ptr<ResourceStream> ResourceManager::OpenStream(const std::string& path, std::string* error) {
  ItemPtr item = Index().LoadResouceItem(Util::Crc32::GetCrc32(path));
  engine::AssetBundle* bundle = item ? item->assetBundle.Get() : nullptr;
  if (!bundle) {
    *error = "no bundle holds " + path;
    GiveBackFailedLoad(item);
    return nullptr;
  }
  std::unique_ptr<engine::AssetStream> stream = bundle->OpenStream(item->assetName, error);
  if (!stream) {
    GiveBackFailedLoad(item);
    return nullptr;
  }
  return std::unique_ptr<ResourceStream>(new ResourceStream(*this, std::move(item), std::move(stream)));
}

ResourceStream::~ResourceStream() {
  // The stream reads from the bundle, so it is closed before the release below can unload that
  // bundle. The manager is reached through owner_ and must therefore outlive its streams.
  stream_.reset();
  owner_.GiveBackFailedLoad(item_);
}

// Leaves the asset cached with no references. The load takes one reference and the release gives
// it back without destroying, which is what puts the item in the unreferenced list. Clearing the
// flag keeps ClearCache away from it, but WashOut does not look at that flag and may still trim
// it.
void ResourceManager::PreLoadResource(const std::string& path) {
  if (path.empty()) return;
  uint32_t crc = Util::Crc32::GetCrc32(path);
  // Adding 0 references only refreshes lastUseTime; an asset already cached needs nothing more.
  if (GetResouceItemByCache(crc, 0)) return;
  ItemPtr item;
  engine::Asset* asset = LoadThroughIndex(path, crc, nullptr, 1, &item);
  if (!item) return;
  item->clear = false;
  if (asset) ReleaseResouce(asset, false);
}

// The shared path of a cache miss. A null kind means the kind is derived from the asset's name.
// outItem receives the index's item even when the asset failed to load, so a non-null item does
// not prove success.
engine::Asset* ResourceManager::LoadThroughIndex(const std::string& path, uint32_t crc, const engine::AssetKind* kind,
                                                 int32_t addRefcount, ItemPtr* outItem) {
  ItemPtr item = Index().LoadResouceItem(crc);
  engine::Asset* asset = nullptr;
  if (item) {
    if (engine::AssetBundle* bundle = item->assetBundle.Get()) {
      // The item may still hold its asset although the table lacks it, for instance after the
      // table was replaced; that asset is reused if its kind fits, and otherwise the load counts
      // as failed.
      if (engine::Asset* held = item->obj.Get()) {
        asset = !kind || held->Kind() == *kind ? held : nullptr;
      } else {
        asset = bundle->LoadAsset(item->assetName, kind ? *kind : engine::KindForPath(item->assetName));
      }
    }
  }
  // Called on failure too, because CacheResource is what logs the error; it then stores nothing
  // and GiveBackFailedLoad undoes the index load.
  CacheResource(path, item, crc, asset, addRefcount);
  if (!asset) GiveBackFailedLoad(item);
  if (outItem) *outItem = item;
  return asset;
}

// Undoes an index load that did not end in the cache. If the table holds this same item, the
// cached asset still needs the bundles, and DestoryResouceItem will release them later.
void ResourceManager::GiveBackFailedLoad(const ItemPtr& item) {
  if (!item) return;
  auto it = refrenceResouceItemDic_.find(item->crc);
  if (it != refrenceResouceItemDic_.end() && it->second == item) return;
  Index().ReleaseResouceItem(item);
}

// --- Asynchronous requests ---------------------------------------------------------------------

void ResourceManager::AsyncLoadResource(const std::string& path, OnAsyncObjFinish dealFinish,
                                        LoadResPriority priority, bool isSprite, std::any param1, std::any param2,
                                        std::any param3, uint32_t crc) {
  if (!IsQueue(priority)) {
    engine::Log::Error("ResourceManager.AsyncLoadResource: priority " +
                       std::to_string(static_cast<int32_t>(priority)) + " names no queue, path: " + path);
    return;
  }
  if (crc == 0) crc = Util::Crc32::GetCrc32(path);
  if (ItemPtr item = GetResouceItemByCache(crc, 1)) {
    // On a hit the callback runs before this function returns, so callers must be ready for
    // completion during the call itself.
    if (dealFinish) dealFinish(path, item->obj.Get(), param1, param2, param3);
    return;
  }
  AsyncLoadResParam* request = PendingRequest(crc, path, priority, isSprite);
  std::unique_ptr<AsyncCallBack> callBack = asyncCallBackPool_.Spawn(true);
  callBack->dealObjFinish = std::move(dealFinish);
  callBack->param1 = std::move(param1);
  callBack->param2 = std::move(param2);
  callBack->param3 = std::move(param3);
  request->callBackList.push_back(std::move(callBack));
}

void ResourceManager::AsyncLoadResource(const std::string& path, ResourceObj* resObj, OnAsyncResObjFinsih dealfinish,
                                        LoadResPriority priority) {
  if (!resObj || !IsQueue(priority)) {
    engine::Log::Error("ResourceManager.AsyncLoadResource: " +
                       std::string(resObj ? "priority names no queue" : "resObj is null") + ", path: " + path);
    return;
  }
  // Unlike the synchronous overload, this one computes no CRC from the path: resObj->crc must be
  // set beforehand.
  if (ItemPtr item = GetResouceItemByCache(resObj->crc, 1)) {
    resObj->resItem = item;
    if (dealfinish) dealfinish(path, resObj, std::any(), std::any(), std::any());
    return;
  }
  AsyncLoadResParam* request = PendingRequest(resObj->crc, path, priority, false);
  std::unique_ptr<AsyncCallBack> callBack = asyncCallBackPool_.Spawn(true);
  callBack->dealFinish = std::move(dealfinish);
  // Kept as a raw pointer, so resObj must stay alive until its callback has run or CancleLoad has
  // removed it.
  callBack->resObj = resObj;
  request->callBackList.push_back(std::move(callBack));
}

AsyncLoadResParam* ResourceManager::PendingRequest(uint32_t crc, const std::string& path, LoadResPriority priority,
                                                   bool sprite) {
  // A second caller joins the request already pending, and its own priority and sprite flag are
  // ignored: a high request for an asset already queued as slow still waits in the slow queue.
  if (auto it = loadingAssetDic_.find(crc); it != loadingAssetDic_.end()) return it->second.get();
  std::unique_ptr<AsyncLoadResParam> request = asyncLoadResParamPool_.Spawn(true);
  request->path = path;
  request->crc = crc;
  request->sprite = sprite;
  request->priority = priority;
  AsyncLoadResParam* raw = request.get();
  loadingAssetDic_.emplace(crc, std::move(request));
  loadingAssetList_[static_cast<size_t>(priority)].push_back(raw);
  return raw;
}

// Removes the callbacks waiting for res and returns true only when that leaves the request empty
// and the request itself is dropped. If A and B wait for the same CRC, cancelling A returns false
// and cancelling B then returns true.
bool ResourceManager::CancleLoad(ResourceObj* res) {
  if (!res) return false;
  auto it = loadingAssetDic_.find(res->crc);
  if (it == loadingAssetDic_.end()) return false;
  AsyncLoadResParam* request = it->second.get();
  Queue& queue = loadingAssetList_[static_cast<size_t>(request->priority)];
  auto queued = std::find(queue.begin(), queue.end(), request);
  // Pending but no longer queued means the routine has already taken the request and holds a raw
  // pointer to it, so it must not be recycled; its callback will still come.
  if (queued == queue.end()) return false;

  auto& callBacks = request->callBackList;
  // Walks backwards so that an erase shifts only entries already visited. Callers waiting for the
  // plain asset have a null resObj and never match.
  for (size_t j = callBacks.size(); j-- > 0;) {
    if (callBacks[j]->resObj != res) continue;
    std::unique_ptr<AsyncCallBack> callBack = std::move(callBacks[j]);
    callBacks.erase(callBacks.begin() + static_cast<std::ptrdiff_t>(j));
    callBack->Reset();
    asyncCallBackPool_.Recycle(std::move(callBack));
  }
  if (!callBacks.empty()) return false;

  // The queue holds only a raw pointer, so the entry goes before the request it points to is
  // recycled.
  queue.erase(queued);
  std::unique_ptr<AsyncLoadResParam> owned = std::move(it->second);
  loadingAssetDic_.erase(it);
  owned->Reset();
  asyncLoadResParamPool_.Recycle(std::move(owned));
  return true;
}

// The pass structure is what orders the queues: each step first returns to the highest queue
// that holds a request, and taking a slow request moves past the last queue, so one pass serves
// every high and middle request but at most one slow one.
engine::Routine ResourceManager::AsyncLoadCor() {
  int64_t lastYiledTime = WallTicksNow();
  while (true) {
    bool haveYield = false;
    size_t i = 0;
    while (i < kQueueCount) {
      if (!loadingAssetList_[0].empty()) {
        i = 0;
      } else if (!loadingAssetList_[1].empty()) {
        i = 1;
      }
      if (loadingAssetList_[i].empty()) {
        ++i;
        continue;
      }
      AsyncLoadResParam* request = loadingAssetList_[i].front();
      loadingAssetList_[i].pop_front();
      // Remembered across the co_await below, because the request is now in no queue: if Init
      // replaces the routine during the wait, it finds the request here and queues it again.
      loading_ = request;

      ItemPtr item = Index().LoadResouceItem(request->crc);
      engine::Asset* asset = nullptr;
      if (engine::AssetBundle* bundle = item ? item->assetBundle.Get() : nullptr) {
        engine::AssetKind kind = request->sprite ? engine::AssetKind::Sprite : engine::KindForPath(item->assetName);
        std::shared_ptr<engine::AssetRequest> load = bundle->LoadAssetAsync(item->assetName, kind);
        co_await engine::WaitFor(load);
        asset = load->GetAsset();
        // Restarts the time budget, so the wait for the load is not counted as work done in this
        // frame.
        lastYiledTime = WallTicksNow();
      }
      loading_ = nullptr;
      FinishRequest(request, item, asset);

      // Many quick loads can finish without filling a frame, so the routine gives the frame up
      // only once the time since it last resumed exceeds MAXLOADRESTIME.
      if (WallTicksNow() - lastYiledTime > MAXLOADRESTIME) {
        co_await engine::NextFrame();
        lastYiledTime = WallTicksNow();
        haveYield = true;
      }
      ++i;
    }
    // A pass that did not yield above always yields here; without this, empty queues would keep
    // the loop spinning and the frame would never end. After a pass that did yield, the next one
    // starts at once if budget remains.
    if (!haveYield || WallTicksNow() - lastYiledTime > MAXLOADRESTIME) {
      lastYiledTime = WallTicksNow();
      co_await engine::NextFrame();
    }
  }
}

// Caches the result, then calls the waiting callers in the order they asked. The request stays in
// loadingAssetDic_ until the loop is over, which is how a caller added by a callback reaches this
// same list.
void ResourceManager::FinishRequest(AsyncLoadResParam* request, const ItemPtr& item, engine::Asset* asset) {
  delivering_ = true;
  // Takes one reference for each waiting caller in a single step: three callers raise the count by
  // 3, and each of them later releases its own.
  CacheResource(request->path, item, request->crc, asset, static_cast<int32_t>(request->callBackList.size()));
  if (!asset) GiveBackFailedLoad(item);
  // Indexed, not iterated: a callback may add a caller to this very request (only when the load
  // failed, since a success is a cache hit from then on); it is served with the same result.
  // Each caller reads the asset afresh, so one that destroyed it leaves null, never a freed one.
  const engine::Ref<engine::Asset> loaded(asset);
  auto& callBacks = request->callBackList;
  for (size_t j = 0; j < callBacks.size(); ++j) {
    AsyncCallBack* callBack = callBacks[j].get();
    if (callBack->dealFinish && callBack->resObj) {
      ResourceObj* resObj = callBack->resObj;
      resObj->resItem = item;
      callBack->dealFinish(request->path, resObj, resObj->param1, resObj->param2, resObj->param3);
    }
    if (callBack->dealObjFinish) {
      callBack->dealObjFinish(request->path, loaded.Get(), callBack->param1, callBack->param2, callBack->param3);
    }
    // Moved out only after both calls, since they read their parameters from it. Reset drops the
    // captured callback and parameters before the object goes back to the pool.
    std::unique_ptr<AsyncCallBack> done = std::move(callBacks[j]);
    done->Reset();
    asyncCallBackPool_.Recycle(std::move(done));
  }
  callBacks.clear();
  if (auto it = loadingAssetDic_.find(request->crc); it != loadingAssetDic_.end() && it->second.get() == request) {
    std::unique_ptr<AsyncLoadResParam> owned = std::move(it->second);
    loadingAssetDic_.erase(it);
    owned->Reset();
    asyncLoadResParamPool_.Recycle(std::move(owned));
  }
  delivering_ = false;
}

// Drops the waiting callers without calling them. It does not stop the routine, and one suspended
// in a load still holds its request pointer, so that routine must not be resumed afterwards.
void ResourceManager::DropPendingRequests() {
  loading_ = nullptr;
  for (Queue& queue : loadingAssetList_) queue.clear();
  // Each request is moved out of its map entry during the walk; the emptied entries are erased
  // together afterwards, which keeps the iteration valid.
  for (auto& [crc, request] : loadingAssetDic_) {
    for (auto& callBack : request->callBackList) {
      callBack->Reset();
      asyncCallBackPool_.Recycle(std::move(callBack));
    }
    request->Reset();
    asyncLoadResParamPool_.Recycle(std::move(request));
  }
  loadingAssetDic_.clear();
}

// --- Releases and references -------------------------------------------------------------------

bool ResourceManager::ReleaseResouce(ResourceObj* resObj, bool destoryObj) {
  if (!resObj) {
    engine::Log::Error("ResourceManager.ReleaseResouce: resObj is null");
    return false;
  }
  engine::SceneObject* clone = resObj->cloneObj.Get();
  auto it = refrenceResouceItemDic_.find(resObj->crc);
  if (it == refrenceResouceItemDic_.end() || !it->second) {
    engine::Log::Error("AssetDic 里不存在该资源：" + (clone ? clone->Name() : std::string("null")) + "  可能释放了多次");
    DestroySceneObject(clone);
    return false;
  }
  // A copy, not a reference into the table: DestoryResouceItem erases the table entry and goes on
  // using the item it was passed.
  ItemPtr item = it->second;
  DestroySceneObject(clone);
  item->SetRefCount(item->RefCount() - 1);
  DestoryResouceItem(item, destoryObj);
  return true;
}

bool ResourceManager::ReleaseResouce(engine::Asset* obj, bool destoryObj) {
  if (!obj) {
    engine::Log::Error("ResourceManager.ReleaseResouce: the asset is null");
    return false;
  }
  ItemPtr item;
  // The table is keyed by path CRC, which an asset does not carry, so the item is found by
  // comparing object ids across the whole table. Releasing by path avoids this walk.
  for (const auto& [crc, cached] : refrenceResouceItemDic_) {
    if (cached && cached->guid == obj->GetInstanceId()) {
      item = cached;
      break;
    }
  }
  if (!item) {
    engine::Log::Error("AssetDic 里不存在该资源：" + obj->Name() + "，可能已经释放过了");
    return false;
  }
  item->SetRefCount(item->RefCount() - 1);
  DestoryResouceItem(item, destoryObj);
  return true;
}

bool ResourceManager::ReleaseResouce(const std::string& path, bool destoryObj) {
  if (path.empty()) return false;
  auto it = refrenceResouceItemDic_.find(Util::Crc32::GetCrc32(path));
  if (it == refrenceResouceItemDic_.end() || !it->second) {
    engine::Log::Error("refrenceResouceItemDic 里不存在该资源：" + path + "  可能释放了多次");
    return false;
  }
  ItemPtr item = it->second;
  item->SetRefCount(item->RefCount() - 1);
  DestoryResouceItem(item, destoryObj);
  return true;
}

int32_t ResourceManager::IncreaseResouceRef(ResourceObj* resObj, int32_t count) {
  return resObj ? IncreaseResouceRef(resObj->crc, count) : 0;
}

int32_t ResourceManager::IncreaseResouceRef(uint32_t crc, int32_t count) {
  auto it = refrenceResouceItemDic_.find(crc);
  if (it == refrenceResouceItemDic_.end() || !it->second) return 0;
  return AddReferences(it->second, count);
}

int32_t ResourceManager::DecreaseResoucerRef(ResourceObj* resObj, int32_t count) {
  return resObj ? DecreaseResoucerRef(resObj->crc, count) : 0;
}

// Only lowers the count and returns it, or 0 when nothing is cached under crc. Unlike
// ReleaseResouce, reaching zero here neither parks the item in the unreferenced list nor destroys
// it.
int32_t ResourceManager::DecreaseResoucerRef(uint32_t crc, int32_t count) {
  auto it = refrenceResouceItemDic_.find(crc);
  if (it == refrenceResouceItemDic_.end() || !it->second) return 0;
  ResouceItem& item = *it->second;
  item.SetRefCount(item.RefCount() - count);
  return item.RefCount();
}

int32_t ResourceManager::AddReferences(const ItemPtr& item, int32_t count) {
  item->SetRefCount(item->RefCount() + count);
  item->lastUseTime = SecondsSinceStart();
  // Keeps referenced items out of the list that WashOut trims. With a count of 0 added to an
  // unreferenced item, only its time changes and it stays listed.
  if (item->RefCount() > 0) noRefrenceResouceIteMapList_.Remove(item);
  return item->RefCount();
}

// --- The cache ---------------------------------------------------------------------------------

ResourceManager::ItemPtr ResourceManager::GetResouceItemByCache(uint32_t crc, int32_t addRefcount) {
  auto it = refrenceResouceItemDic_.find(crc);
  // An entry holding a null item counts as a miss, here and in the releases, since
  // SetRefrenceResouceItemDic accepts a table from outside.
  if (it == refrenceResouceItemDic_.end() || !it->second) return nullptr;
  AddReferences(it->second, addRefcount);
  return it->second;
}

void ResourceManager::CacheResource(const std::string& path, const ItemPtr& item, uint32_t crc, engine::Asset* obj,
                                    int32_t addRefcount) {
  // The item about to gain references leaves the unreferenced list first, so the trimming can
  // never drop it (and unload the bundle obj lives in) while it is being cached.
  if (item && obj && addRefcount > 0) noRefrenceResouceIteMapList_.Remove(item);
  // Trims before the new item is stored, and also when the load failed.
  WashOut();
  if (!item) engine::Log::Error("ResouceItem is null, path: " + path);
  if (!obj) engine::Log::Error("ResouceLoad Fail :  " + path);
  if (!item || !obj) return;
  item->obj = obj;
  item->guid = obj->GetInstanceId();
  AddReferences(item, addRefcount);
  refrenceResouceItemDic_[item->crc] = item;
}

// Items are parked at the head, so the tail holds those parked longest ago. Each round removes
// half the limit: with a limit of 4 and 5 items listed, one round leaves 3 and the loop ends.
// MAXCACHECOUNT must be at least 2, or a round removes nothing and the loop can run forever.
void ResourceManager::WashOut() {
  while (noRefrenceResouceIteMapList_.Size() >= MAXCACHECOUNT) {
    for (int32_t n = 0; n < MAXCACHECOUNT / 2; ++n) {
      ItemPtr tail = noRefrenceResouceIteMapList_.Back();
      DestoryResouceItem(tail, true);
      // A tail left in place (referenced, or missing from the table) leaves the list all the same.
      noRefrenceResouceIteMapList_.Remove(tail);
    }
  }
}

// Does nothing while references remain, so callers may call it after any decrement without
// checking the count themselves.
void ResourceManager::DestoryResouceItem(const ItemPtr& item, bool destroyCache) {
  if (!item || item->RefCount() > 0) return;
  if (!destroyCache) {
    noRefrenceResouceIteMapList_.InsertToHead(item);
    return;
  }
  // The erase doubles as a check: an item already gone from the table has been released, and going
  // on would release its bundles a second time.
  if (refrenceResouceItemDic_.erase(item->crc) == 0) return;
  noRefrenceResouceIteMapList_.Remove(item);
  Index().ReleaseResouceItem(item);
  ObjectManager::Instance()->ClearPoolObject(item->crc);
  // The index shares this item object and hands it out again on the next load, so the old asset
  // must not be found there as still held.
  item->obj.Reset();
}

void ResourceManager::ClearCache() {
  // Collected first because destroying an item erases it from the table being walked. Referenced
  // items may be collected too, but DestoryResouceItem leaves them alone.
  std::vector<ItemPtr> clearable;
  for (const auto& [crc, item] : refrenceResouceItemDic_) {
    if (item && item->clear) clearable.push_back(item);
  }
  for (const ItemPtr& item : clearable) DestoryResouceItem(item, true);
}

// --- Views --------------------------------------------------------------------------------------

void ResourceManager::SetRefrenceResouceItemDic(ItemTable table) {
  refrenceResouceItemDic_ = std::move(table);
  std::vector<ItemPtr> strays;
  for (auto* node = noRefrenceResouceIteMapList_.List().Head(); node; node = node->next) {
    auto it = refrenceResouceItemDic_.find(node->t ? node->t->crc : 0);
    if (it == refrenceResouceItemDic_.end() || it->second != node->t) strays.push_back(node->t);
  }
  // Removed after the walk, since removing an item during it would unlink the node whose next
  // pointer is still needed.
  for (const ItemPtr& item : strays) noRefrenceResouceIteMapList_.Remove(item);
}

const std::deque<AsyncLoadResParam*>& ResourceManager::LoadingAssetList(LoadResPriority priority) const {
  // Static, so the reference returned for an invalid priority stays valid after the call.
  static const Queue kNone;
  return IsQueue(priority) ? loadingAssetList_[static_cast<size_t>(priority)] : kNone;
}

}  // namespace NoltFramework::ResFram::Manager
