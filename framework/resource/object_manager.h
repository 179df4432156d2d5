#pragma once
// The object manager: makes scene objects from object templates named by asset path and takes
// them back, keeping released instances in a pool per template so the next request reuses one.
// It keeps each template's reference count in the resource manager in step with the instances
// in use (one reference per instance handed out), and it is the front of the class-pool
// registry. Main thread only.
#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "framework/resource/resource_items.h"
#include "framework/util/class_object_pool.h"
#include "framework/util/singleton.h"

namespace NoltFramework::ResFram::OfflineData {
class OfflineDataBase;
}

namespace NoltFramework::ResFram::Manager {

/// Completion of an asynchronous instantiation: the instance (null when the template did not
/// load) and the caller's three parameters, handed back unchanged.
using OnAsyncInstanceFinish = std::function<void(const std::string& path, engine::SceneObject* obj,
                                                 const std::any& param1, const std::any& param2,
                                                 const std::any& param3)>;

/// Choices this manager makes where the model leaves room:
/// - The record pool is taken from the registry when the manager is made, so calls before Init
///   work (Init asks the registry again and gets the same pool).
/// - A pooled instance that was destroyed behind the manager's back is dropped when the pool
///   reaches it, and the next one (or a new instance) is handed out instead.
/// - An instantiation that takes a reference but makes no instance (the asset is not a template,
///   or its document is no object tree) gives the reference back.
/// - An asynchronous instantiation completed without a callback leaves its instance in the scene,
///   unmanaged; its record goes back to the pool.
class ObjectManager : public Util::Singleton<ObjectManager> {
 public:
  /// Capacity of the record pool taken from the registry.
  static constexpr int32_t kResourceObjPoolSize = 1000;

  /// Takes the record pool from the registry.
  ObjectManager();

  /// Stores the parent of idle pooled instances and the parent of instances placed in the scene;
  /// a later call redirects both. When a scene node that was given is gone, instances meant for
  /// the scene wait inactive instead (under the recycle node when it lives).
  void Init(engine::SceneObject* recyclePoolTrs, engine::SceneObject* sceneTrs);

  /// The registry's pool for T, made with maxCount on the first request (later counts ignored).
  template <class T>
  Util::ClassObjectPool<T>& GetOrCreateClassPool(int32_t maxCount) {
    return Util::ClassPoolRegistry::Shared().GetOrCreateClassPool<T>(maxCount);
  }

  /// A ready instance of the template at path: an idle one restored by its offline data, or a
  /// new one (bClear: ClearCache may destroy it once pooled). setSceneObj puts it under the scene
  /// node keeping its local placement. Null when the template did not load.
  engine::SceneObject* InstantiateObject(const std::string& path, bool setSceneObj = false, bool bClear = true);

  /// As InstantiateObject with the template loaded asynchronously; the instance goes to
  /// dealFinish, at once when one is pooled or the template is cached. Returns the request handle
  /// (0 for an empty path, which does nothing; a pooled instance gives the handle that made it).
  int64_t AsyncInstantiateObject(const std::string& path, OnAsyncInstanceFinish dealFinish,
                                 Item::LoadResPriority priority, bool setSceneObject = false, std::any param1 = {},
                                 std::any param2 = {}, std::any param3 = {}, bool bClear = true);

  /// Takes an instance back. maxCacheCount −1 pools it without limit, 0 destroys it, n pools it
  /// while fewer than n idle instances of its template are held. recycleParent moves a pooled
  /// instance under the recycle node (keeping its world placement), else deactivates it; without
  /// a live recycle node it is deactivated where it is.
  /// destoryCache drops the template from the cache once the destroyed instance was its last user.
  /// Instances not made here, and instances already pooled, are refused with a log line.
  void ReleaseObject(engine::Ref<engine::SceneObject> obj, int32_t maxCacheCount = -1, bool destoryCache = false,
                     bool recycleParent = true);

  /// Makes count instances and pools them at once (clear: ClearCache may destroy them).
  void PreloadInstantiateObject(const std::string& path, int32_t count = 1, bool clear = false);

  /// Cancels the pending instantiation of guid when its load has not started; else nothing.
  void CancleLoad(int64_t guid);
  /// Whether the instantiation of guid is still pending.
  bool IsingAsyncLoad(int64_t guid) const;
  /// Whether obj is an instance made here, in use or pooled.
  bool IsObjectManagerCreate(const engine::SceneObject* obj) const;
  /// The offline data of an instance made here, or null.
  OfflineData::OfflineDataBase* FindOfflineDataBase(const engine::SceneObject* obj) const;

  /// Destroys the idle instances of one template that ClearCache may destroy.
  void ClearPoolObject(uint32_t crc);
  /// Destroys every idle instance that ClearCache may destroy, of every template.
  void ClearCache();

  /// Number of idle instances of a template.
  size_t PooledCount(uint32_t crc) const;
  /// Number of instances made here, in use or pooled.
  size_t ManagedCount() const { return resourceObjDic_.size(); }


 protected:
  /// Takes the oldest idle instance of a template, restored by its offline data, with one
  /// reference added to the template; null when none is idle.
  Item::ResourceObj* GetObjectFromPool(uint32_t crc);

 private:
  using RecordPtr = std::unique_ptr<Item::ResourceObj>;

  /// A pending asynchronous instantiation and the caller waiting for it.
  struct PendingInstance {
    RecordPtr record;
    OnAsyncInstanceFinish dealFinish;
  };

  void OnLoadResourceObjFinish(const std::string& path, Item::ResourceObj* resObj);
  /// Instantiates the record's template into cloneObj and takes its offline data; false (the
  /// reference the load took is still held) when there is no template to instantiate.
  bool MakeInstance(const std::string& path, Item::ResourceObj& record);
  /// Gives back the reference a record took without making an instance, and recycles it.
  void DropFailedRecord(RecordPtr record);
  void PlaceInScene(engine::SceneObject* instance) const;
  /// Moves an idle instance under the recycle node, or deactivates it where it is without one.
  void Park(engine::SceneObject* instance) const;
  void Recycle(RecordPtr record);
  /// Destroys a pooled record's instance and forgets it.
  void DestroyPooled(Item::ResourceObj* record);

  engine::Ref<engine::SceneObject> recyclePoolTrs_;
  engine::Ref<engine::SceneObject> sceneTrs_;
  std::unordered_map<uint32_t, std::deque<Item::ResourceObj*>> objectPoolDic_;
  std::unordered_map<engine::ObjectId, RecordPtr> resourceObjDic_;
  Util::ClassObjectPool<Item::ResourceObj>* resourceObjClassPool_;
  std::unordered_map<int64_t, PendingInstance> asyncResObjs_;
};

}  // namespace NoltFramework::ResFram::Manager
