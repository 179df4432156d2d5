/*
 * Hands out instances of object templates and takes them back, moving one ResourceObj record
 * through each step. A record is spawned from the class pool, filled by a load, given its instance
 * by MakeInstance, and then owned by resourceObjDic_ under the instance id. Releasing for reuse
 * leaves that ownership in place and adds a raw pointer to objectPoolDic_ under the template's
 * crc, so a record must leave the pool list before it is destroyed. Asynchronous requests park
 * their record in asyncResObjs_ until OnLoadResourceObjFinish or CancleLoad takes it out. An
 * instance in use holds one template reference; an idle one holds none.
 */
#include "framework/resource/object_manager.h"

#include <utility>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_file.h"
#include "framework/resource/offline_data.h"
#include "framework/resource/resource_manager.h"
#include "framework/util/crc32.h"

namespace NoltFramework::ResFram::Manager {

using engine::SceneObject;
using Item::ResourceObj;

namespace {

ResourceManager& Resources() { return *ResourceManager::Instance(); }

// The valid range is 0 up to but not including RES_NUM, so the count enumerator itself and a
// negative cast are both refused.
bool IsQueue(Item::LoadResPriority priority) {
  auto value = static_cast<int32_t>(priority);
  return value >= 0 && value < static_cast<int32_t>(Item::LoadResPriority::RES_NUM);
}

}  // namespace

ObjectManager::ObjectManager()
    : resourceObjClassPool_(&GetOrCreateClassPool<ResourceObj>(kResourceObjPoolSize)) {}

void ObjectManager::Init(SceneObject* recyclePoolTrs, SceneObject* sceneTrs) {
  resourceObjClassPool_ = &GetOrCreateClassPool<ResourceObj>(kResourceObjPoolSize);
  // Both nodes are kept as engine::Ref, so one that is destroyed later reads back as null in Park
  // and PlaceInScene.
  recyclePoolTrs_ = recyclePoolTrs;
  sceneTrs_ = sceneTrs;
}

// --- Handing instances out ---------------------------------------------------------------------

ResourceObj* ObjectManager::GetObjectFromPool(uint32_t crc) {
  auto it = objectPoolDic_.find(crc);
  if (it == objectPoolDic_.end()) return nullptr;
  std::deque<ResourceObj*>& list = it->second;
  while (!list.empty()) {
    ResourceObj* record = list.front();
    // Popped before anything else: DestroyPooled gives the record away, and a pointer left in the
    // list would then refer to a recycled record.
    list.pop_front();
    if (!record->cloneObj) {
      DestroyPooled(record);
      continue;
    }
    // Pairs with the DecreaseResoucerRef call that ReleaseObject made when it pooled this record.
    Resources().IncreaseResouceRef(crc, 1);
    if (OfflineData::OfflineDataBase* data = record->offlineData.Get()) data->ResetProp();
    // Cleared only after the reset, so a ReleaseObject call made for this instance during
    // ResetProp is still refused as already pooled.
    record->isRecyclePoll = false;
    return record;
  }
  return nullptr;
}

SceneObject* ObjectManager::InstantiateObject(const std::string& path, bool setSceneObj, bool bClear) {
  uint32_t crc = Util::Crc32::GetCrc32(path);
  SceneObject* instance = nullptr;
  // A pooled instance keeps the scenceClear value it was created with; bClear counts only when a
  // new one is made.
  if (ResourceObj* pooled = GetObjectFromPool(crc)) {
    instance = pooled->cloneObj.Get();
  } else {
    RecordPtr record = resourceObjClassPool_->Spawn(true);
    record->crc = crc;
    record->scenceClear = bClear;
    // The outcome is not returned here; MakeInstance reads it from the record's resItem.
    Resources().LoadResource(path, record.get());
    if (!MakeInstance(path, *record)) {
      DropFailedRecord(std::move(record));
      return nullptr;
    }
    instance = record->cloneObj.Get();
    resourceObjDic_.emplace(instance->GetInstanceId(), std::move(record));
  }
  if (setSceneObj) PlaceInScene(instance);
  return instance;
}

int64_t ObjectManager::AsyncInstantiateObject(const std::string& path, OnAsyncInstanceFinish dealFinish,
                                              Item::LoadResPriority priority, bool setSceneObject, std::any param1,
                                              std::any param2, std::any param3, bool bClear) {
  if (path.empty()) return 0;
  // Tested before the pool is searched, so a bad priority fails even when an idle instance exists.
  // This path and the empty path return 0 without calling dealFinish.
  if (!IsQueue(priority)) {
    engine::Log::Error("ObjectManager.AsyncInstantiateObject: priority " +
                       std::to_string(static_cast<int32_t>(priority)) + " names no queue, path: " + path);
    return 0;
  }
  uint32_t crc = Util::Crc32::GetCrc32(path);
  if (ResourceObj* pooled = GetObjectFromPool(crc)) {
    SceneObject* instance = pooled->cloneObj.Get();
    if (setSceneObject) PlaceInScene(instance);
    int64_t handle = pooled->guid;  // read first: the callback may release the instance
    // Runs inside this call, so the caller sees its callback before it receives the handle.
    if (dealFinish) dealFinish(path, instance, param1, param2, param3);
    return handle;
  }

  int64_t guid = Resources().CreatGuid();
  RecordPtr record = resourceObjClassPool_->Spawn(true);
  record->crc = crc;
  record->isSetSceneParent = setSceneObject;
  record->scenceClear = bClear;
  record->param1 = std::move(param1);
  record->param2 = std::move(param2);
  record->param3 = std::move(param3);
  record->guid = guid;
  // Stays valid when the unique_ptr moves into the map, because only the ownership moves, not the
  // record.
  ResourceObj* raw = record.get();
  // Entered before the request: a cached template completes it inside AsyncLoadResource.
  asyncResObjs_[guid] = PendingInstance{std::move(record), std::move(dealFinish)};
  // The completion captures this, so the manager must outlive its pending requests.
  Resources().AsyncLoadResource(
      path, raw,
      [this](const std::string& donePath, ResourceObj* resObj, const std::any&, const std::any&, const std::any&) {
        OnLoadResourceObjFinish(donePath, resObj);
      },
      priority);
  return guid;
}

void ObjectManager::OnLoadResourceObjFinish(const std::string& path, ResourceObj* resObj) {
  if (!resObj) return;
  auto it = asyncResObjs_.find(resObj->guid);
  if (it == asyncResObjs_.end() || it->second.record.get() != resObj) return;  // no longer waited for
  PendingInstance pending = std::move(it->second);
  // Erased before the instance is made and the callback runs: IsingAsyncLoad already answers false
  // there, and new requests may change the map freely.
  asyncResObjs_.erase(it);

  RecordPtr& record = pending.record;
  bool made = MakeInstance(path, *record);
  SceneObject* instance = made ? record->cloneObj.Get() : nullptr;
  if (instance && record->isSetSceneParent) PlaceInScene(instance);
  // Copied out: the callback may release the instance, which recycles its record.
  std::any param1 = record->param1, param2 = record->param2, param3 = record->param3;
  if (!made) {
    DropFailedRecord(std::move(record));
  } else if (!pending.dealFinish) {
    Recycle(std::move(record));
    return;
  } else {
    // Registered before the callback, so a callback that calls ReleaseObject finds the instance
    // managed.
    resourceObjDic_.emplace(instance->GetInstanceId(), std::move(record));
  }
  if (pending.dealFinish) pending.dealFinish(path, instance, param1, param2, param3);
}

bool ObjectManager::MakeInstance(const std::string& path, ResourceObj& record) {
  // A record without a resource item and an item whose asset is gone both end up as null here.
  engine::Asset* asset = record.resItem ? record.resItem->obj.Get() : nullptr;
  if (!asset) return false;  // the resource manager has said why
  auto* templ = asset->As<engine::Template>();
  if (!templ) {
    engine::Log::Error("ObjectManager: " + path + " is a " + engine::KindName(asset->Kind()) + ", not a template");
    return false;
  }
  if (!engine::Runtime::Exists()) {
    engine::Log::Error("ObjectManager: no engine runtime to instantiate " + path + " in");
    return false;
  }
  engine::World& world = engine::Runtime::Get().GetWorld();
  SceneObject* instance = engine::InstantiateTemplate(world, templ->Document(), nullptr, path);
  if (!instance) return false;  // the scene module has said why
  record.cloneObj = instance;
  // Null when the instance has no offline data; GetObjectFromPool then reuses it without restoring
  // anything.
  record.offlineData = instance->GetComponent<OfflineData::OfflineDataBase>();
  return true;
}

// The reference goes back before Recycle, which resets the record that ReleaseResouce works from.
void ObjectManager::DropFailedRecord(RecordPtr record) {
  // A load that found the asset took a reference, whatever the asset turned out to be.
  if (record->resItem && record->resItem->obj) Resources().ReleaseResouce(record.get(), false);
  Recycle(std::move(record));
}

// The two nodes may belong to a window that has gone (the story window is destroyed at the end of
// the story): an instance then waits inactive under the recycle node, or inactive where it is,
// rather than standing at the scene root.
void ObjectManager::PlaceInScene(SceneObject* instance) const {
  // Id 0 means no scene node was given, so SetParent gets null. A nonzero id with a null Get means
  // the node has been destroyed, and the instance is parked instead.
  if (SceneObject* scene = sceneTrs_.Get(); scene || sceneTrs_.Id() == 0) {
    instance->SetParent(scene, false);
    return;
  }
  engine::Log::Warning("ObjectManager: the scene node is gone; " + instance->Name() + " waits inactive");
  Park(instance);
}

void ObjectManager::Park(SceneObject* instance) const {
  if (SceneObject* recycle = recyclePoolTrs_.Get()) {
    // There is no SetActive call on this branch: the instance is idle only through the recycle
    // node, which therefore has to be inactive itself.
    instance->SetParent(recycle, true);
  } else {
    instance->SetActive(false);
  }
}

// --- Taking instances back ---------------------------------------------------------------------

void ObjectManager::ReleaseObject(engine::Ref<SceneObject> obj, int32_t maxCacheCount, bool destoryCache,
                                  bool recycleParent) {
  SceneObject* instance = obj.Get();
  if (!instance) return;
  engine::ObjectId id = instance->GetInstanceId();
  auto it = resourceObjDic_.find(id);
  if (it == resourceObjDic_.end()) {
    engine::Log::Info(instance->Name() + " 对象不是 ObjectManager 创建的！");
    return;
  }
  // Without this test the same record could enter the list twice and one instance would be handed
  // to two callers.
  if (it->second->isRecyclePoll) {
    engine::Log::Error("该对象已经放回对象池了，检测自己是否清空引用!");
    return;
  }

  if (maxCacheCount != 0) {
    // Parking runs OnDisable hooks, which may call back into this manager: look everything up again after.
    if (recycleParent) {
      Park(instance);
    } else {
      instance->SetActive(false);
    }
    it = resourceObjDic_.find(id);
    // A hook may have released or pooled the instance already, in which case the work is done.
    if (it == resourceObjDic_.end() || it->second->isRecyclePoll) return;
    ResourceObj* record = it->second.get();
    std::deque<ResourceObj*>& list = objectPoolDic_[record->crc];
    // With maxCacheCount 2 and one idle instance, 1 < 2 pools this one; the next release finds 2 <
    // 2 false and falls through to the destroying path below.
    if (maxCacheCount < 0 || list.size() < static_cast<size_t>(maxCacheCount)) {
      list.push_back(record);
      record->isRecyclePoll = true;
      Resources().DecreaseResoucerRef(record->crc, 1);
      return;
    }
  }

  RecordPtr record = std::move(it->second);
  // The entry goes first, so anything ReleaseResouce triggers already sees the instance as
  // unmanaged.
  resourceObjDic_.erase(it);
  Resources().ReleaseResouce(record.get(), destoryCache);
  Recycle(std::move(record));
}

void ObjectManager::PreloadInstantiateObject(const std::string& path, int32_t count, bool clear) {
  if (count <= 0) return;
  // All instances are held until the loop ends; releasing inside it would let the next pass take
  // the same one back. Idle instances are used first: with 2 idle and count 3, one new instance is
  // made and 3 end up idle.
  std::vector<engine::Ref<SceneObject>> made;
  for (int32_t i = 0; i < count; ++i) {
    if (SceneObject* instance = InstantiateObject(path, false, clear)) made.emplace_back(instance);
  }
  for (const engine::Ref<SceneObject>& instance : made) ReleaseObject(instance, -1, false, true);
}

void ObjectManager::CancleLoad(int64_t guid) {
  auto it = asyncResObjs_.find(guid);
  // When the resource manager refuses, the entry stays and completes normally. When it agrees, the
  // entry is dropped and dealFinish is never called.
  if (it == asyncResObjs_.end() || !Resources().CancleLoad(it->second.record.get())) return;
  RecordPtr record = std::move(it->second.record);
  asyncResObjs_.erase(it);
  Recycle(std::move(record));
}

// --- Dropping pools ----------------------------------------------------------------------------

void ObjectManager::ClearPoolObject(uint32_t crc) {
  auto it = objectPoolDic_.find(crc);
  if (it == objectPoolDic_.end()) return;
  std::deque<ResourceObj*>& list = it->second;
  // Walks backwards, so erasing index i leaves the lower indexes unchanged: a list of 3 visits 2,
  // 1, 0, and an empty list visits nothing.
  for (size_t i = list.size(); i-- > 0;) {
    ResourceObj* record = list[i];
    if (!record->scenceClear) continue;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    DestroyPooled(record);
  }
  if (list.empty()) objectPoolDic_.erase(it);
}

void ObjectManager::ClearCache() {
  for (auto& [crc, list] : objectPoolDic_) {
    for (size_t i = list.size(); i-- > 0;) {
      ResourceObj* record = list[i];
      // A record whose instance is already gone is passed over here; GetObjectFromPool drops it
      // when it reaches it.
      if (!record->cloneObj || !record->scenceClear) continue;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      DestroyPooled(record);
    }
  }
  // Empty lists are removed after the walk, since erasing an entry inside the range loop would
  // invalidate its iterator.
  std::erase_if(objectPoolDic_, [](const auto& entry) { return entry.second.empty(); });
}

// The caller must already have taken the record off its pool list. No template reference is given
// back, because an idle instance holds none.
void ObjectManager::DestroyPooled(ResourceObj* record) {
  if (SceneObject* instance = record->cloneObj.Get()) instance->GetWorld().Destroy(instance);
  // The Ref keeps its id after the object is gone, so the entry is found even for an instance
  // destroyed elsewhere.
  auto it = resourceObjDic_.find(record->cloneObj.Id());
  if (it == resourceObjDic_.end()) return;
  RecordPtr owned = std::move(it->second);
  resourceObjDic_.erase(it);
  Recycle(std::move(owned));
}

// The last step for a record: ownership passes to the class pool, so no pointer to it may be read
// afterwards.
void ObjectManager::Recycle(RecordPtr record) {
  record->Reset();
  resourceObjClassPool_->Recycle(std::move(record));
}

// --- Queries -----------------------------------------------------------------------------------

bool ObjectManager::IsingAsyncLoad(int64_t guid) const { return asyncResObjs_.contains(guid); }

// RestoreActiveAndChildren relies on this to spare managed children, so pooled records must stay
// in resourceObjDic_.
bool ObjectManager::IsObjectManagerCreate(const SceneObject* obj) const {
  return obj && resourceObjDic_.contains(obj->GetInstanceId());
}

OfflineData::OfflineDataBase* ObjectManager::FindOfflineDataBase(const SceneObject* obj) const {
  if (!obj) return nullptr;
  auto it = resourceObjDic_.find(obj->GetInstanceId());
  return it == resourceObjDic_.end() ? nullptr : it->second->offlineData.Get();
}

// Counts records, so one whose instance was destroyed elsewhere is included until it is dropped.
size_t ObjectManager::PooledCount(uint32_t crc) const {
  auto it = objectPoolDic_.find(crc);
  return it == objectPoolDic_.end() ? 0 : it->second.size();
}

}  // namespace NoltFramework::ResFram::Manager
