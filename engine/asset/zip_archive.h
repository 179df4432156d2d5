#pragma once
// A read-only zip archive shared by the main thread and the load worker.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct zip;

namespace engine::internal {

class ZipArchive {
 public:
  /// Opens the archive at path and lists its files; null with a reason in error when the file is
  /// missing or not a consistent zip archive.
  static std::shared_ptr<ZipArchive> Open(const std::string& path, std::string* error);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  /// Full names of the archive's files (folders left out), in archive order; fixed after Open.
  const std::vector<std::string>& Names() const { return names_; }
  /// Reads the file at a Names() index whole; false with a reason in error when it cannot
  /// (closed archive, damaged data, a declared size above the asset limit). Thread-safe.
  bool Read(size_t file, std::string* out, std::string* error);
  /// Closes the archive; later reads fail. Thread-safe.
  void Close();

 private:
  ZipArchive() = default;

  std::mutex mutex_;
  zip* zip_ = nullptr;
  std::vector<std::string> names_;
  std::vector<uint64_t> indices_;  // archive index of each file
  std::vector<uint64_t> sizes_;    // declared uncompressed size of each file
};

}  // namespace engine::internal
