#pragma once
// The records the resource framework passes around: one asset of the index (ResouceItem), one
// pending asynchronous load and its waiting callers, one scene object made from a template
// (ResourceObj), one opened bundle (AssetBundleItem), and the bundle index's configuration
// (AssetBundleConfig of ABBase entries) as the bundle build step serialises it.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/asset_bundle.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine::rec {
struct TypeDesc;
}

namespace NoltFramework::ResFram::OfflineData {
class OfflineDataBase;
}

namespace NoltFramework::ResFram::Manager {
class AssetBundleManager;
}

namespace NoltFramework::ResFram::Item {
class ResourceObj;
}

namespace NoltFramework::ResFram::Manager {

/// Completion of an asynchronous load for a caller that wants the asset itself (null on failure).
/// The three parameters are the caller's own, handed back unchanged.
using OnAsyncObjFinish = std::function<void(const std::string& path, engine::Asset* obj, const std::any& param1,
                                            const std::any& param2, const std::any& param3)>;
/// Completion of an asynchronous load for the object manager: its ResourceObj comes back with
/// resItem filled in (null on failure); the parameters are the ResourceObj's own.
using OnAsyncResObjFinsih = std::function<void(const std::string& path, Item::ResourceObj* resObj,
                                               const std::any& param1, const std::any& param2,
                                               const std::any& param3)>;

}  // namespace NoltFramework::ResFram::Manager

namespace NoltFramework::ResFram::Item {

/// Queue of an asynchronous load: high before middle before slow; at most one slow request is
/// served per pass of the loading routine.
enum class LoadResPriority : int32_t {
  RES_HIGHT = 0,
  RES_MIDDLE = 1,
  RES_SLOW = 2,
  RES_NUM = 3,  ///< number of priorities
};

/// One asset of the index, keyed by the CRC-32 of its path. Made by the bundle index when it reads
/// its configuration and shared (as the same object) by the resource manager's tables, so a change
/// made by one is seen by the other.
class ResouceItem {
 public:
  uint32_t crc = 0;                            ///< CRC-32 of the asset path; the key everywhere
  std::string assetName;                       ///< name of the asset inside its bundle
  std::string abName;                          ///< name of the bundle that holds the asset
  engine::Ref<engine::AssetBundle> assetBundle;  ///< the bundle once loaded; reads null once unloaded
  std::vector<std::string> dependAssetBundle;  ///< bundles the asset depends on (empty: none)
  engine::Ref<engine::Asset> obj;              ///< the loaded asset
  int32_t guid = 0;                            ///< object id of obj: finds the item from the asset
  float lastUseTime = 0;                       ///< seconds since start at the last caching, hit or reference increase
  bool clear = true;                           ///< ClearCache may destroy the item once it is unreferenced

  /// References held by callers.
  int32_t RefCount() const { return refCount_; }
  /// Stores the count; a value below 0 is kept but logged as "refcount < 0<count> ,<asset name>"
  /// ("name is null" when there is no asset).
  void SetRefCount(int32_t value);

  /// Whether the item holds references on its bundle and its dependencies (taken by the index's
  /// LoadResouceItem, given back by its ReleaseResouceItem). The index keeps this so that every
  /// release undoes exactly what one load took, even when the handle outlives the references.
  bool HoldsBundles() const { return holdsBundles_; }

 private:
  friend class Manager::AssetBundleManager;
  int32_t refCount_ = 0;
  bool holdsBundles_ = false;
};

/// One caller waiting for an asynchronous load. It carries either dealFinish with resObj (the
/// object manager), or dealObjFinish with its three parameters.
class AsyncCallBack {
 public:
  Manager::OnAsyncResObjFinsih dealFinish;
  ResourceObj* resObj = nullptr;
  Manager::OnAsyncObjFinish dealObjFinish;
  std::any param1;
  std::any param2;
  std::any param3;

  /// Clears all six fields.
  void Reset();
};

/// One pending asynchronous load: at most one per CRC, with every caller that asked for it in the
/// order they asked. The callbacks come from, and go back to, the resource manager's callback pool.
class AsyncLoadResParam {
 public:
  std::vector<std::unique_ptr<AsyncCallBack>> callBackList;
  uint32_t crc = 0;
  std::string path;
  bool sprite = false;  ///< load the asset as a sprite
  LoadResPriority priority = LoadResPriority::RES_SLOW;

  /// Empties callBackList and returns the other fields to their defaults.
  void Reset();
};

/// One scene object made from a template by the object manager and recycled through its class
/// pool; the resource manager carries it through its ResourceObj operations and callbacks.
class ResourceObj {
 public:
  uint32_t crc = 0;                              ///< CRC-32 of the template's asset path
  std::shared_ptr<ResouceItem> resItem;          ///< the template's cached item
  engine::Ref<engine::SceneObject> cloneObj;     ///< the instance
  bool scenceClear = true;                       ///< the pooled instance is destroyed by the cache clears
  int64_t guid = 0;                              ///< handle of the asynchronous instantiation that made it
  bool isRecyclePoll = false;                    ///< the instance is idle in its pool
  bool isSetSceneParent = false;                 ///< put the instance under the scene node on completion
  // The caller's completion of an asynchronous instantiation is typed for scene objects and kept
  // by the object manager with the pending request (ObjectManager::OnAsyncInstanceFinish); the
  // three parameters handed back to it travel here.
  std::any param1;
  std::any param2;
  std::any param3;
  engine::Ref<OfflineData::OfflineDataBase> offlineData;  ///< the instance's offline-data component, if any

  /// Returns every field to its default (scenceClear back to true).
  void Reset();
};

/// One opened bundle and the number of item loads that use it.
class AssetBundleItem {
 public:
  engine::Ref<engine::AssetBundle> assetBundle;  ///< null when opening failed
  int32_t RefCount = 0;

  /// Clears the handle and the count.
  void Rest();
};

/// One asset of the index configuration.
struct ABBase {
  std::string Path;                     ///< the asset path, as the game asks for it
  uint32_t Crc = 0;                     ///< CRC-32 of Path
  std::string ABName;                   ///< the bundle that holds the asset
  std::string AssetName;                ///< the asset's name inside the bundle, extension included
  std::vector<std::string> ABDependce;  ///< bundles the asset depends on

  bool operator==(const ABBase&) const = default;

  /// Attributes Path, Crc, ABName, AssetName and repeated ABDependce elements in XML; the class
  /// "NoltFramework.ResFram.Item.ABBase" with auto-property members in [MS-NRBF].
  static const engine::rec::TypeDesc& Describe();
};

/// The index configuration: every asset of every bundle.
struct AssetBundleConfig {
  std::vector<ABBase> ABList;

  bool operator==(const AssetBundleConfig&) const = default;

  /// Repeated ABList elements in XML; the class "NoltFramework.ResFram.Item.AssetBundleConfig" in [MS-NRBF].
  static const engine::rec::TypeDesc& Describe();
};

}  // namespace NoltFramework::ResFram::Item
