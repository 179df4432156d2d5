#pragma once
// A read-only zip archive shared by the main thread and the load worker.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct zip;
struct zip_file;

namespace engine::internal {

class ZipArchive : public std::enable_shared_from_this<ZipArchive> {
 public:
  /// One file of the archive read in pieces, on any one thread at a time: the archive is locked
  /// for each piece only, so other reads go on in between. Reads fail once the archive is closed.
  class Stream {
   public:
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    /// The file's declared size.
    uint64_t Size() const { return size_; }
    /// Up to n further bytes into dst, how many; 0 at the end (once the file's checksum was
    /// checked) or on a failure, whose reason Error() then gives.
    size_t Read(uint8_t* dst, size_t n);
    /// Empty until a read failed: damaged data, a file shorter or longer than declared, a closed
    /// archive.
    const std::string& Error() const { return error_; }

   private:
    friend class ZipArchive;
    Stream(std::shared_ptr<ZipArchive> archive, zip_file* file, uint64_t size)
        : archive_(std::move(archive)), file_(file), size_(size) {}

    std::shared_ptr<ZipArchive> archive_;
    zip_file* file_;  // null once the archive closed it
    uint64_t size_;
    uint64_t read_ = 0;
    bool ended_ = false;
    std::string error_;
  };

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
  /// Opens the file at a Names() index for reading in pieces; null with a reason in error when it
  /// cannot be opened or declares more than maxBytes. Thread-safe.
  std::unique_ptr<Stream> OpenStream(size_t file, uint64_t maxBytes, std::string* error);
  /// Closes the archive (and its open streams); later reads fail. Thread-safe.
  void Close();

 private:
  ZipArchive() = default;

  std::mutex mutex_;
  zip* zip_ = nullptr;
  std::vector<Stream*> streams_;  // open, under mutex_
  std::vector<std::string> names_;
  std::vector<uint64_t> indices_;  // archive index of each file
  std::vector<uint64_t> sizes_;    // declared uncompressed size of each file
};

}  // namespace engine::internal
