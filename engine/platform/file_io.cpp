#include "engine/platform/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string_view>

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

/// Whether name is the name of a temporary WriteFileAtomic makes for a file whose temporaries
/// start with lead: lead + "<pid>.<n>.tmp".
bool IsTemporaryName(const std::string& name, const std::string& lead) {
  if (name.size() <= lead.size() + 4 || name.compare(0, lead.size(), lead) != 0 || !name.ends_with(".tmp")) return false;
  const std::string_view middle = std::string_view(name).substr(lead.size(), name.size() - lead.size() - 4);
  const size_t dot = middle.find('.');
  auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dot != std::string_view::npos && digits(middle.substr(0, dot)) && digits(middle.substr(dot + 1));
}

/// Opens a fresh temporary file beside path (mode 0666 less the umask) and locks it, so that
/// RemoveStaleTemporaries leaves it alone while the write lasts; -1 with errno set.
int OpenTemporary(const std::string& path, std::string& tmpPath) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryLead(target) + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    tmpPath = (folder / name).string();
    int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // A cleaner that found the new file before the lock took it, and removed it, wins: the next
    // name is tried. A file system without locks leaves the file unlocked, which cleaners leave.
    struct stat st{};
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!taken && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

/// The temporaries of the writes under way, for a signal handler to remove: a fixed table, as a
/// handler may not allocate. A slot is free, being filled, or holds a path.
enum SlotState : int { kFree, kFilling, kHeld };
struct UnfinishedWrite {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
UnfinishedWrite unfinishedWrites[16];

/// Enters a temporary in the table; its slot, or -1 when the table is full or the path too long
/// (RemoveStaleTemporaries still finds such a temporary later).
int TrackUnfinished(const std::string& tmpPath) {
  if (tmpPath.size() >= PATH_MAX) return -1;
  for (int i = 0; i < static_cast<int>(std::size(unfinishedWrites)); ++i) {
    int expected = kFree;
    if (!unfinishedWrites[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(unfinishedWrites[i].path, tmpPath.c_str(), tmpPath.size() + 1);
    unfinishedWrites[i].state.store(kHeld);
    return i;
  }
  return -1;
}

void UntrackUnfinished(int slot) {
  if (slot >= 0) unfinishedWrites[slot].state.store(kFree);
}

/// The signals that end a program whose handler removes the temporaries of its writes.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void EndBySignal(int signal) {
  for (UnfinishedWrite& write : unfinishedWrites) {
    if (write.state.load() == kHeld) ::unlink(write.path);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

/// Holds the ending signals back while it lives: a temporary is made and entered in the table,
/// or taken out of it, as one step for their handler.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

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
                     Durability durability, Links links) {
  std::error_code ec;
  std::string path = requested;
  if (links == Links::Follow && std::filesystem::is_symlink(requested, ec)) {
    std::filesystem::path target = std::filesystem::weakly_canonical(requested, ec);
    if (!ec) path = target.string();
  }
  struct stat old{};
  const int found = links == Links::Follow ? ::stat(path.c_str(), &old) : ::lstat(path.c_str(), &old);
  // A link that is replaced gives the new file no permission bits of its own.
  const bool replacing = found == 0 && !S_ISLNK(old.st_mode);
  if (replacing && !S_ISREG(old.st_mode)) {
    SetError(error, "write", path, S_ISDIR(old.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  std::string tmp;
  int fd = -1;
  int slot = -1;
  {
    EndingSignalsHeld held;
    fd = OpenTemporary(path, tmp);
    if (fd < 0) {
      SetError(error, "write", path, Reason(errno));
      return false;
    }
    slot = TrackUnfinished(tmp);
  }
  // The lock stays on a second descriptor until the rename is done, while the first one's close
  // still reports a failed write before the new file takes the old one's place.
  const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  int err = WriteAll(fd, bytes);
  if (!err && replacing && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
  if (!err && durability == Durability::Flush && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  {
    EndingSignalsHeld held;
    if (err) ::unlink(tmp.c_str());
    UntrackUnfinished(slot);
  }
  if (lock >= 0) ::close(lock);
  if (err) {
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
    if (!IsTemporaryName(it->path().filename().string(), lead)) continue;
    // Nobody holds the lock of a temporary whose write ended without its rename; the lock taken
    // here keeps a write that starts under that name meanwhile from using it (OpenTemporary).
    const std::string file = it->path().string();
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(file.c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

void RemoveTemporariesOnTermination() {
  struct sigaction end{};
  end.sa_handler = EndBySignal;
  sigemptyset(&end.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&end.sa_mask, signal);
  for (int signal : kEndingSignals) ::sigaction(signal, &end, nullptr);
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
