/*
 * Creates, empties and copies folders, and probes whether a file is locked. Folder work uses the
 * std::filesystem overloads that report through an error_code, which is tested as the walk
 * proceeds and turned into a log line and a false result. The lock probe uses POSIX open and flock
 * instead. Copying calls itself for sub-folders.
 */
#include "framework/util/file_util.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace NoltFramework::Util {

bool FileUtil::CreateDirectory(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  // This call sets ec afresh, so a "not found" code left by the check above does not count as
  // failure.
  fs::create_directories(path, ec);
  if (ec) {
    engine::Log::Error("FileUtil.CreateDirectory: cannot create \"" + path + "\": " + ec.message());
    return false;
  }
  return true;
}

bool FileUtil::DelDirFiles(const std::string& scrPath) {
  std::error_code ec;
  fs::directory_iterator it(scrPath, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path entry = it->path();
    // A link to a folder also reports as a directory; the symlink test sends it to remove, which
    // deletes the link and leaves the folder it points to untouched.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::remove_all(entry, ec);
    } else if (!ec) {
      fs::remove(entry, ec);
    }
    if (ec) {
      engine::Log::Error("FileUtil.DelDirFiles: cannot delete \"" + entry.string() + "\": " + ec.message());
      return false;
    }
  }
  if (ec) {
    engine::Log::Error("FileUtil.DelDirFiles: cannot list \"" + scrPath + "\": " + ec.message());
    return false;
  }
  return true;
}

bool FileUtil::FileIsUsed(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // A failed open counts as used whatever the cause, missing write permission included.
  if (fd < 0) {
    engine::Log::Error("FileUtil.FileIsUsed: cannot open \"" + path + "\" for reading and writing: " +
                       std::strerror(errno));
    return true;
  }
  // LOCK_NB makes flock return at once instead of waiting. Its errno is saved because close may
  // overwrite it, and closing also releases the lock just taken.
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  int lockError = errno;
  ::close(fd);
  if (!locked) {
    engine::Log::Error("FileUtil.FileIsUsed: \"" + path + "\" is held by another user: " + std::strerror(lockError));
    return true;
  }
  return false;
}

bool FileUtil::CopyDirFiles(const std::string& srcPath, const std::string& targetPath) {
  auto fail = [&] {
    engine::Log::Error("无法复制：" + srcPath + "  到" + targetPath);
    return false;
  };
  std::error_code ec;
  fs::create_directories(targetPath, ec);
  if (ec) return fail();
  std::string destination = (fs::path(targetPath) / fs::path(srcPath).filename()).string();
  // The trailing separator lets the file copy below append the bare file name to destination.
  if (fs::is_directory(srcPath, ec)) destination += fs::path::preferred_separator;
  fs::create_directories(destination, ec);
  if (ec) return fail();
  fs::directory_iterator it(srcPath, ec);
  if (ec) return fail();
  bool allCopied = true;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path entry = it->path();
    if (it->is_directory(ec)) {
      // The recursive call stands left of && so that a sub-folder is still copied after an earlier
      // one failed. A failed file, by contrast, ends this folder's loop.
      allCopied = CopyDirFiles(entry.string(), destination) && allCopied;
    } else if (!ec) {
      fs::copy_file(entry, destination + entry.filename().string(), fs::copy_options::overwrite_existing, ec);
    }
    if (ec) return fail();
  }
  if (ec) return fail();
  return allCopied;
}

}  // namespace NoltFramework::Util
