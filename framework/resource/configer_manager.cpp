/*
 * Reads tables on a worker and hands the results back to the caller. StartBackgroundRead opens the
 * stream, queues the decoding and keeps the task, table, flag and stream in background_ under the
 * path. TakeBackgroundRead removes that entry, waits for the task and returns the table only if
 * the flag says it was read; calling Init and caching are left to its caller.
 */
#include "framework/resource/configer_manager.h"

#include "engine/asset/asset_bundle.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/resource_manager.h"

namespace NoltFramework::ResFram::Manager {

ConfigerManager::ConfigerManager() {
  AssetBundleManager::Instance();
  ResourceManager::Instance();
}

ConfigerManager::~ConfigerManager() {
  // Running tasks still use the streams held in background_, so the map may be destroyed only
  // after each task is done.
  for (auto& [path, pending] : background_) engine::Runtime::Get().Assets().Wait(*pending.task);
}

std::shared_ptr<engine::BackgroundTask> ConfigerManager::StartBackgroundRead(const std::string& path,
                                                                             const engine::rec::TypeDesc& type,
                                                                             std::shared_ptr<ExcelBase> value,
                                                                             void* record) {
  std::string why;
  std::shared_ptr<ResourceStream> opened = ResourceManager::Instance()->OpenStream(path, &why);
  if (!opened) return nullptr;  // the load on the spot says why
  auto read = std::make_shared<bool>(false);
  engine::AssetStream* stream = &opened->Stream();
  // The closure shares ownership of value, which keeps record valid, but holds stream only as a
  // raw pointer; pending.stream keeps that one alive.
  auto work = [stream, read, value, record, &type] {
    auto piece = [stream](uint8_t* dst, size_t n) { return stream->Read(dst, n); };
    *read = engine::nrbf::ReadRecordStreamed(stream->Size(), piece, type, record);
  };
  BackgroundRead& pending = background_[path];
  pending.task = engine::Runtime::Get().Assets().RunInBackground(std::move(work));
  pending.value = std::move(value);
  pending.read = std::move(read);
  pending.stream = std::move(opened);
  return pending.task;
}

std::shared_ptr<ConfigerManager::ExcelBase> ConfigerManager::TakeBackgroundRead(const std::string& path) {
  auto it = background_.find(path);
  if (it == background_.end()) return nullptr;
  // Moved to a local so that the stream outlives the wait and is let go on return, on the calling
  // thread.
  BackgroundRead pending = std::move(it->second);
  background_.erase(it);
  engine::Runtime::Get().Assets().Wait(*pending.task);
  return *pending.read ? pending.value : nullptr;
}

}  // namespace NoltFramework::ResFram::Manager
