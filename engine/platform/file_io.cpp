#include "engine/platform/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/browser_storage.h"

namespace engine {
namespace {

std::string Reason(int err) { return err ? std::strerror(err) : "unknown error"; }

void SetError(std::string* error, const char* verb, const std::string& path, const std::string& reason) {
  if (error) *error = std::string("cannot ") + verb + " \"" + path + "\": " + reason;
}

/// Writes all of bytes to fd, retrying short writes and interruptions; 0 or the errno.
int WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

/// What the name of every temporary for target starts with: a temporary made by process pid is
/// named "." + target's name + ".<pid>.<n>.tmp".
std::string TemporaryLead(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

/// Opens a fresh temporary file beside path (mode 0666 less the umask); -1 with errno set.
int OpenTemporary(const std::string& path, std::string& tmpPath) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryLead(target) + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    tmpPath = (folder / name).string();
    int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

/// Flushes the folder that holds path, so a rename inside it survives a power loss; 0 or errno.
int SyncFolder(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::string name = folder.empty() ? "." : folder.string();
  int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot flush a folder; the rename itself has still happened.
  return (err == EINVAL || err == EROFS) ? 0 : err;
}

}  // namespace

bool WriteFileAtomic(const std::string& requested, std::string_view bytes, std::string* error,
                     Durability durability) {
  // A link is followed, so the file it names is replaced and the link stays.
  std::error_code ec;
  std::string path = requested;
  if (std::filesystem::is_symlink(requested, ec)) {
    std::filesystem::path target = std::filesystem::weakly_canonical(requested, ec);
    if (!ec) path = target.string();
  }
  struct stat old{};
  bool replacing = ::stat(path.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {
    SetError(error, "write", path, S_ISDIR(old.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  std::string tmp;
  int fd = OpenTemporary(path, tmp);
  if (fd < 0) {
    SetError(error, "write", path, Reason(errno));
    return false;
  }
  int err = WriteAll(fd, bytes);
  if (!err && replacing && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
  if (!err && durability == Durability::Flush && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    SetError(error, "write", path, Reason(err));
    return false;
  }
  if (durability == Durability::Flush) {
    if (int folderErr = SyncFolder(path)) {
      SetError(error, "flush the folder of", path, Reason(folderErr));
      return false;
    }
  }
  SyncBrowserStorage();
  return true;
}

int RemoveStaleTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path target(path);
  const std::string lead = TemporaryLead(target);
  std::error_code ec;
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  int removed = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() <= lead.size() + 4 || name.compare(0, lead.size(), lead) != 0 || !name.ends_with(".tmp")) {
      continue;
    }
    // ".<name>.<pid>.<n>.tmp": the process that made it is gone when signalling it finds nobody.
    char* rest = nullptr;
    long pid = std::strtol(name.c_str() + lead.size(), &rest, 10);
    if (pid <= 0 || !rest || *rest != '.') continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

bool ReadFileLimited(const std::string& path, size_t maxBytes, std::string* out, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    SetError(error, "read", path, errno == ENOENT ? "no such file" : Reason(errno));
    return false;
  }
  struct stat st{};
  std::string reason;
  if (::fstat(fd, &st) != 0) {
    reason = Reason(errno);
  } else if (S_ISDIR(st.st_mode)) {
    reason = "it is a folder";
  } else if (!S_ISREG(st.st_mode)) {
    reason = "it is not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    reason = "it holds " + std::to_string(st.st_size) + " bytes, more than the limit of " + std::to_string(maxBytes);
  }
  if (reason.empty()) {
    // One spare byte beyond the limit tells a file that grew since fstat from one that did not.
    size_t cap = std::min(static_cast<size_t>(st.st_size), maxBytes) + 1;
    std::string bytes(cap, '\0');
    size_t got = 0;
    while (reason.empty()) {
      if (got == bytes.size()) {
        if (got > maxBytes) {
          reason = "it grew past the limit of " + std::to_string(maxBytes) + " bytes";
          break;
        }
        bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
      }
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0) {
        if (errno != EINTR) reason = Reason(errno);
      } else if (n == 0) {
        break;
      } else {
        got += static_cast<size_t>(n);
      }
    }
    if (reason.empty()) {
      bytes.resize(got);
      if (out) *out = std::move(bytes);
    }
  }
  ::close(fd);
  if (!reason.empty()) {
    SetError(error, "read", path, reason);
    return false;
  }
  return true;
}

}  // namespace engine
