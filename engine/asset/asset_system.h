#pragma once
// The asset system: owns every loaded asset and bundle, loads assets from project files, and runs
// the load worker that reads and decodes asynchronous loads off the main thread.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/asset_bundle.h"
#include "engine/routine/routine.h"

namespace engine {

namespace internal {
struct DecodedAsset;
}

/// An asynchronous load. A routine can wait for it (co_await WaitFor(request)).
class AssetRequest final : public AsyncOperation {
 public:
  /// True from the AssetSystem::Tick that published its result on.
  bool IsDone() const override { return done_; }
  /// The loaded asset; null before the request is done, when the load failed (its one error
  /// line was logged when it completed), or once the asset was unloaded.
  Asset* GetAsset() const { return asset_.Get(); }
  template <class T>
  T* GetAsset() const {
    Asset* asset = GetAsset();
    return asset ? asset->As<T>() : nullptr;
  }
  /// The name or path the load was asked for.
  const std::string& Name() const { return name_; }

 private:
  friend class AssetSystem;
  explicit AssetRequest(std::string name) : name_(std::move(name)) {}

  std::string name_;
  bool done_ = false;
  Ref<Asset> asset_;
};

/// Work done on the load worker (AssetSystem::RunInBackground). A routine can wait for it.
class BackgroundTask final : public AsyncOperation {
 public:
  /// True from the AssetSystem::Tick after its work ran (or once AssetSystem::Wait returned).
  bool IsDone() const override { return done_; }

 private:
  friend class AssetSystem;
  bool done_ = false;
};

class AssetSystem {
 public:
  AssetSystem();
  ~AssetSystem();
  AssetSystem(const AssetSystem&) = delete;
  AssetSystem& operator=(const AssetSystem&) = delete;

  /// Publishes asynchronous loads that finished on the worker. Called at the start of each frame.
  void Tick();

  /// Loads a project file by asset path ("Assets/GameData/Images/Npc/x.png", resolved against
  /// the working directory); each path is loaded once and cached until UnloadAsset. Null and one
  /// error line when the file is missing, of another kind than asked, or cannot be decoded.
  Asset* LoadFromFile(const std::string& assetPath, AssetKind kind);
  template <class T>
  T* LoadFromFile(const std::string& assetPath) {
    Asset* asset = LoadFromFile(assetPath, T::kKind);
    return asset ? asset->As<T>() : nullptr;
  }
  /// The same, read and decoded on the load worker; completes in a later frame's Tick.
  std::shared_ptr<AssetRequest> LoadFromFileAsync(const std::string& assetPath, AssetKind kind);
  /// Makes an asset from bytes in memory, named as if loaded from assetPath (generated content,
  /// tests). Not cached: every call makes a new asset. Null and one error line as LoadFromFile.
  Asset* LoadFromMemory(const std::string& assetPath, AssetKind kind, std::string bytes);

  /// Destroys an asset at once (Refs to it read null) and forgets it in its cache; the next load
  /// of its path loads it again. False and one error line for null or an asset not owned here.
  bool UnloadAsset(Asset* asset);

  /// Every bundle currently loaded, in load order.
  std::vector<AssetBundle*> LoadedBundles() const;
  /// Number of live assets.
  size_t AssetCount() const { return assets_.size(); }

  /// Runs work on the load worker, in turn with the asynchronous loads (decoding a big data file
  /// off the main thread). work may use nothing the main thread uses: it fills state of its own,
  /// which the main thread takes once the task is done (from the Tick after the work ran).
  std::shared_ptr<BackgroundTask> RunInBackground(std::function<void()> work);
  /// Blocks until the task's work has run, and marks it done: for a caller that needs the result
  /// at once.
  void Wait(BackgroundTask& task);

  /// Whether some load or background task asked for has not completed yet (in a Tick).
  bool Busy() const;
  /// Blocks until the worker has read and decoded every load asked for so far; their requests
  /// still complete only in the next Tick.
  void WaitForWorker();
  /// With on, Tick first waits for the worker, so each asynchronous load completes in exactly the
  /// next frame (deterministic runs: the headless front end, tests). Off by default.
  void SetCompleteOnNextFrame(bool on) { completeOnNextFrame_ = on; }

 private:
  friend class AssetBundle;
  struct Job;
  class Worker;
  struct Owned {
    std::unique_ptr<Asset> asset;
    Ref<AssetBundle> bundle;  // the bundle that loaded it and its entry there
    size_t entry = 0;
    bool cachedByPath = false;  // in fileCache_
  };

  AssetBundle* OpenBundle(const std::string& path);
  void UnloadBundle(AssetBundle* bundle, bool unloadAllLoadedObjects);
  Asset* LoadFromBundle(AssetBundle& bundle, std::string_view name, AssetKind kind);
  std::shared_ptr<AssetRequest> LoadFromBundleAsync(AssetBundle& bundle, std::string_view name, AssetKind kind);
  /// The live cached asset for a job's target, if any.
  Asset* CachedFor(const Job& job) const;
  /// Makes the asset object from a decoded payload and caches it for the job's target.
  Asset* Adopt(internal::DecodedAsset&& decoded, AssetBundle* bundle, size_t entry, bool cacheByPath);
  void Submit(std::unique_ptr<Job> job);
  void Complete(Job& job);
  void DestroyAsset(ObjectId id);

  std::unordered_map<ObjectId, Owned> assets_;
  std::unordered_map<std::string, Ref<Asset>> fileCache_;
  std::vector<std::unique_ptr<AssetBundle>> bundles_;
  std::unique_ptr<Worker> worker_;
  bool completeOnNextFrame_ = false;
};

}  // namespace engine
