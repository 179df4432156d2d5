#pragma once
// Makes every file write of this process and of the programs it starts past a size fail as a
// full disk would (EFBIG where the disk would give ENOSPC), for as long as it lives: RLIMIT_FSIZE,
// with SIGXFSZ ignored so the write returns the error instead of ending the process; or, with
// kSignal, left to its default as under `ulimit -f`, for programs that must cope with it.
#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

namespace nolt::testing {

class FileSizeLimit {
 public:
  enum Signal { kIgnore, kSignal };
  explicit FileSizeLimit(rlim_t bytes, Signal signal = kIgnore) {
    struct sigaction action{};
    action.sa_handler = signal == kIgnore ? SIG_IGN : SIG_DFL;
    if (::sigaction(SIGXFSZ, &action, &previousAction_) != 0 || ::getrlimit(RLIMIT_FSIZE, &previousLimit_) != 0) {
      throw std::runtime_error("cannot set up a file size limit");
    }
    rlimit small = previousLimit_;
    small.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("cannot set a file size limit");
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct sigaction previousAction_{};
  rlimit previousLimit_{};
};

}  // namespace nolt::testing
