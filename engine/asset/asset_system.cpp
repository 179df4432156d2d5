/*
 * Loads assets from project files, bundles or memory, and keeps ownership of them and of the open
 * bundles. A synchronous load reads, decodes and adopts in one call; an asynchronous one packs a
 * Job that the Worker decodes, and a later Tick turns it into an asset through Complete and Adopt.
 * The owning pointers sit in assets_ by instance id, while fileCache_ and a bundle's loaded_ hold
 * only Refs, which DestroyAsset has to clear as well. Jobs change threads under the Worker's
 * mutex; the maps and bundles have no lock, so they must stay with the thread that calls
 * AssetSystem.
 */
#include "engine/asset/asset_system.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/asset/asset_decode.h"
#include "engine/asset/zip_archive.h"
#include "engine/core/log.h"
#include "engine/platform/file_io.h"

namespace engine {
namespace {

// Reads a bundle entry (archive set) or a project file (archive null) of at most kMaxAssetBytes
// and decodes it.
bool ReadAndDecode(internal::ZipArchive* archive, size_t entry, AssetKind kind, const std::string& path,
                   internal::DecodedAsset* out, std::string* error) {
  // A project file's failure line is written straight to *error; an archive gives only a reason,
  // which is wrapped with the asset's path below.
  std::string bytes, reason;
  if (!archive) {
    if (!ReadFileLimited(path, static_cast<size_t>(kMaxAssetBytes), &bytes, error)) return false;
  } else if (!archive->Read(entry, &bytes, &reason)) {
    *error = "Asset " + path + " could not be read: " + reason;
    return false;
  }
  *out = internal::DecodeAsset(kind, path, std::move(bytes));
  // Decoding reports failure inside the payload. Copying it to *error leaves callers one place to
  // look, and *out is then not fit to adopt.
  if (!out->error.empty()) {
    *error = out->error;
    return false;
  }
  return true;
}

// The error line for asking a file of one kind as another; empty when the kinds agree.
std::string KindMismatch(const std::string& path, AssetKind asked) {
  AssetKind actual = KindForPath(path);
  if (actual == asked) return {};
  return "Asset " + path + " is of kind " + KindName(actual) + ", not " + KindName(asked);
}

// Gives different spellings of one file the same key: "data/../base.zip" and "base.zip" match, so
// OpenBundle can tell that a bundle is already open.
std::string BundleKey(const std::string& path) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  // When the file system cannot resolve the path, it is tidied as text alone, which still folds
  // "." and ".." but does not follow links.
  if (ec) canonical = std::filesystem::path(path).lexically_normal();
  return canonical.string();
}

}  // namespace

/// One asynchronous load, or one background task, on its way through the worker.
struct AssetSystem::Job {
  std::shared_ptr<AssetRequest> request;
  std::shared_ptr<BackgroundTask> task;  // set for background work, which is all there is to do
  std::function<void()> work;
  AssetKind kind = AssetKind::TextAsset;
  std::string path;  // the asset's full path
  bool fromBundle = false;
  // Read only when the job completes; Process works from archive, entry, kind and path instead, so
  // the worker never touches the bundle.
  Ref<AssetBundle> bundle;
  size_t entry = 0;
  // Shared with the bundle, so the archive object outlives a bundle that is unloaded while this
  // job is still queued or being read.
  std::shared_ptr<internal::ZipArchive> archive;
  bool cached = false;  // already loaded when asked for: nothing to read
  std::string error;    // the failure line, once there is one
  internal::DecodedAsset decoded;
};

/// The load worker: one thread, started with the first job, that reads and decodes jobs in order.
class AssetSystem::Worker {
 public:
  // Lets the job in hand finish, then joins. Jobs still queued are dropped unprocessed, and their
  // requests never become done.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Submit(std::unique_ptr<Job> job) {
    std::unique_lock lock(mutex_);
    ++submitted_;
    // A joinable thread_ doubles as the "already started" flag. After a refused start it stays
    // unjoinable, so each later job tries again.
    if (!thread_.joinable() && !StartThread()) {
      // The lock is released while the job runs inline, as it is in Run, so work that calls back
      // into the worker does not deadlock.
      lock.unlock();
      Process(*job);
      lock.lock();
      finished_.push_back(std::move(job));
      ++completed_;
      return;
    }
    queue_.push_back(std::move(job));
    lock.unlock();
    wake_.notify_one();
  }

  /// The finished jobs, in the order they finished (an empty vector, which allocates nothing,
  /// on the frames when none did).
  std::vector<std::unique_ptr<Job>> TakeFinished() {
    // Swapping the whole vector out keeps the lock short: the caller completes the jobs without
    // holding it.
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
  }

  // A job counts as busy until it is taken, not just until it is processed: with 3 submitted and 3
  // completed, the answer stays true while they sit in finished_.
  bool Busy() {
    std::lock_guard lock(mutex_);
    return completed_ != submitted_ || !finished_.empty();
  }

  void WaitIdle() {
    std::unique_lock lock(mutex_);
    // An empty queue_ would not prove idleness, since the job being processed has already left it:
    // submitted_ is then 1 and completed_ 0.
    idle_.wait(lock, [this] { return completed_ == submitted_; });
  }

 private:
  // Starts the thread (mutex held); false when the system refuses one, and loads then run inline.
  bool StartThread() {
    try {
      // The new thread blocks on the mutex in Run until Submit has queued the job and unlocked, so
      // its first wait already finds work.
      thread_ = std::thread([this] { Run(); });
      return true;
    } catch (const std::system_error& e) {
      Log::Error(std::string("The asset load worker could not be started (") + e.what() +
                 "); loading on the main thread");
      return false;
    }
  }

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      // Tested before the queue, so shutdown does not wait for the backlog.
      if (stop_) return;
      std::unique_ptr<Job> job = std::move(queue_.front());
      queue_.pop_front();
      // Unlocked while decoding, so Submit and Busy on the main thread do not stall behind a long
      // read.
      lock.unlock();
      Process(*job);
      lock.lock();
      finished_.push_back(std::move(job));
      ++completed_;
      idle_.notify_all();
    }
  }

  static void Process(Job& job) {
    if (job.work) {
      job.work();
      return;
    }
    // Jobs that have already failed or are cached pass through unread, so they still complete in
    // turn with the others, in a Tick.
    if (!job.error.empty() || job.cached) return;
    ReadAndDecode(job.archive.get(), job.entry, job.kind, job.path, &job.decoded, &job.error);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::unique_ptr<Job>> queue_;
  std::vector<std::unique_ptr<Job>> finished_;
  uint64_t submitted_ = 0;
  uint64_t completed_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

// Defined here and not in the header, where Worker is only declared: unique_ptr needs the full
// type to destroy it.
AssetSystem::AssetSystem() = default;

AssetSystem::~AssetSystem() {
  // The worker goes first: joining it ensures no job is still running when the assets and bundles
  // are destroyed.
  worker_.reset();
  assets_.clear();
  bundles_.clear();
}

void AssetSystem::Tick() {
  if (!worker_) return;
  // Waiting before taking the finished jobs is what makes each load asked for since the last Tick
  // complete in this one.
  if (completeOnNextFrame_) worker_->WaitIdle();
  for (std::unique_ptr<Job>& job : worker_->TakeFinished()) Complete(*job);
}

bool AssetSystem::Busy() const { return worker_ && worker_->Busy(); }

void AssetSystem::WaitForWorker() {
  if (worker_) worker_->WaitIdle();
}

std::shared_ptr<BackgroundTask> AssetSystem::RunInBackground(std::function<void()> work) {
  auto task = std::make_shared<BackgroundTask>();
  auto job = std::make_unique<Job>();
  job->task = task;
  job->work = std::move(work);
  Submit(std::move(job));
  return task;
}

void AssetSystem::Wait(BackgroundTask& task) {
  if (task.done_) return;
  // Waits for the whole queue, not just this task. The job stays in finished_, and the next Tick
  // merely sets done_ again.
  WaitForWorker();
  task.done_ = true;
}

// --- Project files -----------------------------------------------------------------------------

Asset* AssetSystem::LoadFromFile(const std::string& assetPath, AssetKind kind) {
  if (assetPath.empty()) {
    Log::Error("LoadFromFile: the asset path is empty");
    return nullptr;
  }
  if (std::string error = KindMismatch(assetPath, kind); !error.empty()) {
    Log::Error(error);
    return nullptr;
  }
  // A hit is a live asset, because DestroyAsset erases the entry along with the asset.
  if (auto it = fileCache_.find(assetPath); it != fileCache_.end()) return it->second.Get();
  internal::DecodedAsset decoded;
  std::string error;
  if (!ReadAndDecode(nullptr, 0, kind, assetPath, &decoded, &error)) {
    Log::Error(error);
    return nullptr;
  }
  return Adopt(std::move(decoded), nullptr, 0, true);
}

std::shared_ptr<AssetRequest> AssetSystem::LoadFromFileAsync(const std::string& assetPath, AssetKind kind) {
  // AssetRequest's constructor is private to its friend AssetSystem, so make_shared could not call
  // it.
  std::shared_ptr<AssetRequest> request(new AssetRequest(assetPath));
  auto job = std::make_unique<Job>();
  job->request = request;
  job->kind = kind;
  job->path = assetPath;
  // An error found here is not logged yet: it travels with the job, so the caller always gets a
  // request and the failure shows when that completes.
  job->error = assetPath.empty() ? "LoadFromFileAsync: the asset path is empty" : KindMismatch(assetPath, kind);
  job->cached = fileCache_.contains(assetPath);
  Submit(std::move(job));
  return request;
}

Asset* AssetSystem::LoadFromMemory(const std::string& assetPath, AssetKind kind, std::string bytes) {
  if (std::string error = KindMismatch(assetPath, kind); !error.empty()) {
    Log::Error(error);
    return nullptr;
  }
  internal::DecodedAsset decoded = internal::DecodeAsset(kind, assetPath, std::move(bytes));
  if (!decoded.error.empty()) {
    Log::Error(decoded.error);
    return nullptr;
  }
  // With no bundle and no path cache, only assets_ knows this asset: two calls with one path give
  // two assets, each living until it is unloaded.
  return Adopt(std::move(decoded), nullptr, 0, false);
}

// --- Bundles -----------------------------------------------------------------------------------

AssetBundle* AssetSystem::OpenBundle(const std::string& path) {
  std::string key = BundleKey(path);
  for (const auto& bundle : bundles_) {
    if (bundle->key_ == key) {
      Log::Error("AssetBundle " + path + " is already loaded; unload it before loading it again");
      return nullptr;
    }
  }
  std::string error;
  std::shared_ptr<internal::ZipArchive> archive = internal::ZipArchive::Open(path, &error);
  if (!archive) {
    Log::Error("AssetBundle " + path + " could not be opened: " + error);
    return nullptr;
  }
  bundles_.push_back(std::unique_ptr<AssetBundle>(new AssetBundle(*this, path, std::move(key), std::move(archive))));
  return bundles_.back().get();
}

void AssetSystem::UnloadBundle(AssetBundle* bundle, bool unloadAllLoadedObjects) {
  bundle->archive_->Close();
  if (unloadAllLoadedObjects) {
    for (const Ref<Asset>& asset : bundle->loaded_) {
      // DestroyAsset takes the id by value and only resets this slot of loaded_, so the loop can
      // carry on over it.
      if (asset) DestroyAsset(asset.Id());
    }
  }
  // Destroys the bundle, so it comes last. Assets left alive keep a Ref to it that now reads null.
  std::erase_if(bundles_, [bundle](const std::unique_ptr<AssetBundle>& b) { return b.get() == bundle; });
}

std::vector<AssetBundle*> AssetSystem::LoadedBundles() const {
  std::vector<AssetBundle*> out;
  for (const auto& bundle : bundles_) out.push_back(bundle.get());
  return out;
}

namespace {

// Finds name in bundle and checks its kind; the error line, or empty with *entry set.
std::string ResolveEntry(const AssetBundle& bundle, const std::optional<size_t>& found, std::string_view name,
                         AssetKind kind, const std::vector<std::string>& names, size_t* entry) {
  if (!found) return "AssetBundle " + bundle.Name() + " has no asset named " + std::string(name);
  *entry = *found;
  return KindMismatch(names[*found], kind);
}

}  // namespace

Asset* AssetSystem::LoadFromBundle(AssetBundle& bundle, std::string_view name, AssetKind kind) {
  size_t entry = 0;
  const std::vector<std::string>& names = bundle.GetAllAssetNames();
  if (std::string error = ResolveEntry(bundle, bundle.FindEntry(name), name, kind, names, &entry); !error.empty()) {
    Log::Error(error);
    return nullptr;
  }
  // The entry number indexes both names and loaded_, so each bundle entry has at most one cached
  // asset.
  if (Asset* asset = bundle.loaded_[entry].Get()) return asset;
  internal::DecodedAsset decoded;
  std::string error;
  if (!ReadAndDecode(bundle.archive_.get(), entry, kind, names[entry], &decoded, &error)) {
    Log::Error(error);
    return nullptr;
  }
  return Adopt(std::move(decoded), &bundle, entry, false);
}

std::shared_ptr<AssetRequest> AssetSystem::LoadFromBundleAsync(AssetBundle& bundle, std::string_view name,
                                                               AssetKind kind) {
  std::shared_ptr<AssetRequest> request(new AssetRequest(std::string(name)));
  auto job = std::make_unique<Job>();
  job->request = request;
  job->kind = kind;
  job->fromBundle = true;
  job->bundle = &bundle;
  const std::vector<std::string>& names = bundle.GetAllAssetNames();
  job->error = ResolveEntry(bundle, bundle.FindEntry(name), name, kind, names, &job->entry);
  if (job->error.empty()) {
    job->path = names[job->entry];
    // Recorded now because the asset may be unloaded before the job completes; nothing will have
    // been read then, and Complete must report it.
    job->cached = static_cast<bool>(bundle.loaded_[job->entry]);
    if (!job->cached) job->archive = bundle.archive_;
  }
  Submit(std::move(job));
  return request;
}

// --- Ownership and completion ------------------------------------------------------------------

Asset* AssetSystem::Adopt(internal::DecodedAsset&& decoded, AssetBundle* bundle, size_t entry, bool cacheByPath) {
  std::unique_ptr<Asset> asset;
  switch (decoded.kind) {
    case AssetKind::Sprite:
      asset.reset(new Sprite(std::move(decoded.path), decoded.width, decoded.height, std::move(decoded.bytes)));
      break;
    case AssetKind::AudioClip:
      asset.reset(new AudioClip(std::move(decoded.path), std::move(decoded.bytes), decoded.length));
      break;
    case AssetKind::TextAsset:
      asset.reset(new TextAsset(std::move(decoded.path), std::move(decoded.bytes)));
      break;
    case AssetKind::Template:
      asset.reset(new Template(std::move(decoded.path), std::move(decoded.document)));
      break;
  }
  if (!decoded.warning.empty()) Log::Warning(decoded.warning);
  // Ownership moves into assets_ below, but the object itself stays put, so this pointer remains
  // valid for the key, the caches and the caller.
  Asset* raw = asset.get();
  if (bundle) bundle->loaded_[entry] = raw;
  if (cacheByPath) fileCache_[raw->Path()] = raw;
  assets_.emplace(raw->GetInstanceId(), Owned{std::move(asset), bundle, entry, cacheByPath});
  return raw;
}

Asset* AssetSystem::CachedFor(const Job& job) const {
  if (job.fromBundle) {
    AssetBundle* bundle = job.bundle.Get();
    return bundle ? bundle->loaded_[job.entry].Get() : nullptr;
  }
  auto it = fileCache_.find(job.path);
  return it == fileCache_.end() ? nullptr : it->second.Get();
}

void AssetSystem::Submit(std::unique_ptr<Job> job) {
  if (!worker_) worker_ = std::make_unique<Worker>();
  worker_->Submit(std::move(job));
}

void AssetSystem::Complete(Job& job) {
  if (job.task) {
    job.task->done_ = true;
    return;
  }
  AssetRequest& request = *job.request;
  // Set before the failure checks, so a routine waiting on a failed load resumes and finds a null
  // asset.
  request.done_ = true;
  if (!job.error.empty()) {
    Log::Error(job.error);
    return;
  }
  // Even a payload that decoded well is discarded here, as the bundle whose slot would hold it is
  // gone.
  if (job.fromBundle && !job.bundle) {
    Log::Error("Asset " + job.path + " could not be loaded: its AssetBundle was unloaded");
    return;
  }
  // Looked up again because another load may have got there first: of two requests for one
  // uncached path, both decode, the first is adopted, and the second takes that asset and drops
  // its own payload.
  Asset* asset = CachedFor(job);
  if (!asset && job.cached) {
    Log::Error("Asset " + job.path + " was unloaded before its load completed");
    return;
  }
  if (!asset) asset = Adopt(std::move(job.decoded), job.bundle.Get(), job.entry, !job.fromBundle);
  request.asset_ = asset;
}

void AssetSystem::DestroyAsset(ObjectId id) {
  auto it = assets_.find(id);
  if (it == assets_.end()) return;
  Owned& owned = it->second;
  if (owned.cachedByPath) {
    // The id is compared so that an entry which now refers to another asset of the same path is
    // kept.
    if (auto cached = fileCache_.find(owned.asset->Path()); cached != fileCache_.end() && cached->second.Id() == id) {
      fileCache_.erase(cached);
    }
  }
  if (AssetBundle* bundle = owned.bundle.Get(); bundle && bundle->loaded_[owned.entry].Id() == id) {
    bundle->loaded_[owned.entry].Reset();
  }
  // Erased last, since owned refers into this element and the erase destroys the asset.
  assets_.erase(it);
}

bool AssetSystem::UnloadAsset(Asset* asset) {
  if (!asset) {
    Log::Error("UnloadAsset: no asset given");
    return false;
  }
  // The pointer is read to get its id, so it must still point to a live object; one already
  // unloaded may not be passed.
  if (!assets_.contains(asset->GetInstanceId())) {
    Log::Error("UnloadAsset: " + asset->Path() + " is not an asset of the asset system");
    return false;
  }
  DestroyAsset(asset->GetInstanceId());
  return true;
}

}  // namespace engine
