/*
 * Gives several threads access to one libzip archive. Open lists the files once, after which they
 * are read whole or through streams, with one mutex guarding the libzip handle and the list of
 * open streams. Each stream holds a shared reference to its archive, so the archive object
 * outlives it, while the archive keeps plain pointers back to its streams. Close can therefore end
 * every stream early, and a later read finds its null handle and fails with a reason.
 */
#include "engine/asset/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>

#include "engine/asset/asset_decode.h"

namespace engine::internal {
namespace {

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The message belongs to the error object, so it is copied before zip_error_fini releases it.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

std::shared_ptr<ZipArchive> ZipArchive::Open(const std::string& path, std::string* error) {
  // A folder or a special file (a pipe would block the open for ever) is no bundle.
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(path, ec);
  // A missing path passes this test on purpose, leaving zip_open to supply the error text.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    *error = std::filesystem::is_directory(status) ? "it is a folder" : "it is not a regular file";
    return nullptr;
  }
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    *error = ZipErrorText(code);
    return nullptr;
  }
  // The object takes the handle before the listing starts, so an early return below closes the
  // archive through the destructor.
  std::shared_ptr<ZipArchive> result(new ZipArchive());
  result->zip_ = archive;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE)) {
      *error = "entry " + std::to_string(i) + " cannot be read: " + zip_strerror(archive);
      return nullptr;
    }
    std::string name = stat.name;
    // Folders are left out, so positions in names_ differ from archive indices: for "a/" then
    // "a/b", names_[0] is "a/b" and indices_[0] is 1. The three vectors must grow together.
    if (name.empty() || name.back() == '/') continue;
    result->names_.push_back(std::move(name));
    result->indices_.push_back(static_cast<uint64_t>(i));
    result->sizes_.push_back(stat.size);
  }
  return result;
}

ZipArchive::~ZipArchive() { Close(); }

void ZipArchive::Close() {
  std::lock_guard lock(mutex_);
  // Entries are closed before the archive they belong to is discarded. Clearing file_ tells each
  // stream not to use or close its handle again, and a second Close finds nothing left to do.
  for (Stream* stream : streams_) {
    zip_fclose(stream->file_);
    stream->file_ = nullptr;
  }
  streams_.clear();
  if (zip_) zip_discard(zip_);
  zip_ = nullptr;
}

std::unique_ptr<ZipArchive::Stream> ZipArchive::OpenStream(size_t file, uint64_t maxBytes, std::string* error) {
  std::lock_guard lock(mutex_);
  if (!zip_) {
    *error = "its AssetBundle was unloaded";
    return nullptr;
  }
  if (file >= names_.size()) {
    *error = "no such entry";
    return nullptr;
  }
  if (sizes_[file] > maxBytes) {
    *error = "the entry declares " + std::to_string(sizes_[file]) + " bytes; at most " + std::to_string(maxBytes) +
             " are read";
    return nullptr;
  }
  zip_file_t* entry = zip_fopen_index(zip_, indices_[file], 0);
  if (!entry) {
    *error = zip_strerror(zip_);
    return nullptr;
  }
  std::unique_ptr<Stream> stream(new Stream(shared_from_this(), entry, sizes_[file]));
  streams_.push_back(stream.get());
  return stream;
}

ZipArchive::Stream::~Stream() {
  // The guard unlocks at the end of this body, before the archive_ member is released; that may be
  // the last reference and destroy the mutex.
  std::lock_guard lock(archive_->mutex_);
  if (!file_) return;
  zip_fclose(file_);
  std::erase(archive_->streams_, this);
}

size_t ZipArchive::Stream::Read(uint8_t* dst, size_t n) {
  std::lock_guard lock(archive_->mutex_);
  // The end and a failure are both final. Testing them before file_ means a stream read to its end
  // reports no error if the archive is closed afterwards.
  if (ended_ || !error_.empty()) return 0;
  if (!file_) {
    error_ = "its AssetBundle was unloaded";
    return 0;
  }
  // This check runs on the call after the last data, so a caller must read until it gets 0, not
  // just until Size() bytes have arrived, to have the checksum verified.
  if (read_ == size_) {
    // Reading past the declared end makes libzip check the CRC and reveals surplus data.
    char extra;
    zip_int64_t got = zip_fread(file_, &extra, 1);
    if (got != 0) error_ = got < 0 ? zip_file_strerror(file_) : "the entry holds more bytes than it declares";
    ended_ = true;
    return 0;
  }
  // Ask for at least one byte: a zero-byte result before the declared end is treated as a short
  // entry.
  zip_int64_t got = zip_fread(file_, dst, std::min<uint64_t>(n, size_ - read_));
  if (got <= 0) {
    error_ = got < 0 ? zip_file_strerror(file_) : "the entry holds fewer bytes than it declares";
    return 0;
  }
  read_ += static_cast<uint64_t>(got);
  return static_cast<size_t>(got);
}

// Holds the lock for the whole entry, so other reads of this archive wait until it is finished.
bool ZipArchive::Read(size_t file, std::string* out, std::string* error) {
  std::lock_guard lock(mutex_);
  if (!zip_) {
    *error = "its AssetBundle was unloaded";
    return false;
  }
  if (file >= names_.size()) {
    *error = "no such entry";
    return false;
  }
  uint64_t size = sizes_[file];
  // Checked before the resize below, so a declared size cannot force an allocation above the
  // limit.
  if (size > kMaxAssetBytes) {
    *error = "the entry declares " + std::to_string(size) + " bytes; assets may be at most " +
             std::to_string(kMaxAssetBytes);
    return false;
  }
  zip_file_t* entry = zip_fopen_index(zip_, indices_[file], 0);
  if (!entry) {
    *error = zip_strerror(zip_);
    return false;
  }
  out->resize(static_cast<size_t>(size));
  uint64_t total = 0;
  bool ok = true;
  while (total < size) {
    zip_int64_t n = zip_fread(entry, out->data() + total, size - total);
    if (n <= 0) {
      ok = false;
      *error = n < 0 ? zip_file_strerror(entry) : "the entry holds fewer bytes than it declares";
      break;
    }
    total += static_cast<uint64_t>(n);
  }
  if (ok) {
    // Reading past the declared end makes libzip check the CRC and reveals surplus data.
    char extra;
    zip_int64_t n = zip_fread(entry, &extra, 1);
    if (n != 0) {
      ok = false;
      *error = n < 0 ? zip_file_strerror(entry) : "the entry holds more bytes than it declares";
    }
  }
  zip_fclose(entry);
  // A partly filled buffer is not handed out; failures before the resize leave out as it was.
  if (!ok) out->clear();
  return ok;
}

}  // namespace engine::internal
