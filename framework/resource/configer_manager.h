#pragma once
// The config manager: loads whole-file binary data tables once and keeps them for the rest of
// the run, by asset path. Every caller of a path shares the same table object. A table can be
// read on the load worker ahead of its first use (LoadDataInBackground), so that a long story's
// table does not hold up the start menu.
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/asset/asset_system.h"
#include "engine/core/log.h"
#include "framework/resource/excel_base.h"
#include "framework/resource/serialize_opt.h"
#include "framework/util/singleton.h"

namespace NoltFramework::ResFram::Manager {

class ConfigerManager : public Util::Singleton<ConfigerManager> {
 public:
  using ExcelBase = ConifigFrame::ExcelBase;

  /// Makes the resource singletons first, so that they outlive the reads it holds.
  ConfigerManager();
  /// Waits for the reads still on the worker.
  ~ConfigerManager();
  ConfigerManager(const ConfigerManager&) = delete;
  ConfigerManager& operator=(const ConfigerManager&) = delete;

  /// Starts reading the binary table at asset path on the load worker, streamed from its bundle.
  /// The next LoadData of that path takes the result (waiting for it if it is not done), with the
  /// same lines and errors as a load on the spot; one that did not read there is loaded again on
  /// the spot, which words why. The task (null for a path loaded or started before, or one no
  /// bundle holds) is done once the read is: LoadData then waits for nothing.
  template <class T>
  std::shared_ptr<engine::BackgroundTask> LoadDataInBackground(const std::string& path) {
    static_assert(std::is_base_of_v<ExcelBase, T>, "a config table derives from ExcelBase");
    if (path.empty() || allLoadedExcelData_.contains(path) || background_.contains(path)) return nullptr;
    auto value = std::make_shared<T>();
    return StartBackgroundRead(path, engine::rec::TypeOf<T>(), value, value.get());
  }

  /// Reads the table at asset path from its [MS-NRBF] text asset, calls its Init and caches it
  /// (a failed load is cached as null and never retried). A path loaded before logs
  /// "重复加载相同配置文件：" + path and gives the cached table without reading again. Null for an
  /// empty path (nothing cached), a failed load, or a cached table of another type; *error (when
  /// given) then says why the load failed (for a cached failure, why it failed the first time).
  template <class T>
  std::shared_ptr<T> LoadData(const std::string& path, std::string* error = nullptr) {
    static_assert(std::is_base_of_v<ExcelBase, T>, "a config table derives from ExcelBase");
    if (path.empty()) return nullptr;
    if (auto it = allLoadedExcelData_.find(path); it != allLoadedExcelData_.end()) {
      engine::Log::Error("重复加载相同配置文件：" + path);
      if (error && !it->second) *error = loadErrors_[path];
      return std::dynamic_pointer_cast<T>(it->second);
    }
    if (std::shared_ptr<ExcelBase> read = TakeBackgroundRead(path)) {
      std::shared_ptr<T> data = std::dynamic_pointer_cast<T>(read);
      if (data) data->Init();
      allLoadedExcelData_[path] = data;
      return data;
    }
    std::string why;
    std::shared_ptr<T> data = ConifigFrame::SerializeOpt::BinaryDeserilize<T>(path, &why);
    if (data) {
      data->Init();
    } else {
      loadErrors_[path] = why;
      if (error) *error = why;
    }
    allLoadedExcelData_[path] = data;
    return data;
  }

  /// The cached table at path, loading it on first use; null for an empty path, a failed load or
  /// a cached table of another type. A cached entry is returned without a log line.
  template <class T>
  std::shared_ptr<T> FindData(const std::string& path) {
    static_assert(std::is_base_of_v<ExcelBase, T>, "a config table derives from ExcelBase");
    if (path.empty()) return nullptr;
    if (auto it = allLoadedExcelData_.find(path); it != allLoadedExcelData_.end()) {
      return std::dynamic_pointer_cast<T>(it->second);
    }
    return LoadData<T>(path);
  }

  /// Every table loaded so far, by asset path (null where the load failed).
  const std::unordered_map<std::string, std::shared_ptr<ExcelBase>>& AllLoadedExcelData() const {
    return allLoadedExcelData_;
  }

 protected:
  /// A table being read on the worker: the worker fills value and then sets read.
  struct BackgroundRead {
    std::shared_ptr<engine::BackgroundTask> task;
    std::shared_ptr<ExcelBase> value;
    std::shared_ptr<bool> read;
    std::shared_ptr<void> stream;  // the stream and the bundle it holds: kept, and given back, on the main thread
  };

  std::shared_ptr<engine::BackgroundTask> StartBackgroundRead(const std::string& path, const engine::rec::TypeDesc& type,
                                                              std::shared_ptr<ExcelBase> value, void* record);
  /// The background read of path, once done (waited for), or null when there is none or it
  /// did not read; either way it is over.
  std::shared_ptr<ExcelBase> TakeBackgroundRead(const std::string& path);

  std::unordered_map<std::string, BackgroundRead> background_;
  std::unordered_map<std::string, std::shared_ptr<ExcelBase>> allLoadedExcelData_;
  /// Why each failed load failed, by asset path.
  std::unordered_map<std::string, std::string> loadErrors_;
};

}  // namespace NoltFramework::ResFram::Manager
