#include "engine/platform/program.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "engine/platform/file_io.h"

namespace engine {
namespace {

/// Standard output's buffer once the program started: writes to its descriptor as stdio would
/// (buffered, unbuffered on a terminal) and keeps the errno of the first write that failed,
/// which stdio forgets.
class OutputBuffer final : public std::streambuf {
 public:
  explicit OutputBuffer(int fd) : fd_(fd) {
    if (!::isatty(fd)) setp(buffer_, buffer_ + sizeof buffer_);
  }
  int Error() const { return error_; }

 protected:
  int overflow(int c) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (pptr() < epptr()) return sputc(traits_type::to_char_type(c));
    const char one = traits_type::to_char_type(c);
    return Put(&one, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n <= epptr() - pptr()) {
      std::memcpy(pptr(), s, static_cast<size_t>(n));
      pbump(static_cast<int>(n));
      return n;
    }
    return Drain() && Put(s, static_cast<size_t>(n)) ? n : 0;
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  /// Writes what the buffer holds; a failed write drops it.
  bool Drain() {
    const bool ok = Put(pbase(), static_cast<size_t>(pptr() - pbase()));
    if (pbase()) setp(pbase(), epptr());
    return ok;
  }
  bool Put(const char* p, size_t n) {
    if (error_) return false;
    while (n > 0) {
      const ssize_t written = ::write(fd_, p, n);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error_ = written < 0 ? errno : EIO;
        return false;
      }
      p += written;
      n -= static_cast<size_t>(written);
    }
    return true;
  }

  int fd_;
  int error_ = 0;
  char buffer_[1 << 16];
};

OutputBuffer* standardOutput = nullptr;

}  // namespace

void StartProgram() {
  ::signal(SIGXFSZ, SIG_IGN);
  RemoveTemporariesOnTermination();
  if (!standardOutput) {
    // Never freed: the streams flush standard output once more after main has returned.
    standardOutput = new OutputBuffer(STDOUT_FILENO);
    std::cout.rdbuf(standardOutput);
  }
}

int FinishProgram(std::string_view program, int code) {
  std::cout.flush();
  int outError = standardOutput ? standardOutput->Error() : 0;
  if (!outError && std::cout.fail()) outError = EIO;
  if (!outError) std::fflush(stdout);
  // A program that printed nothing may have been started with standard output closed.
  if (::close(STDOUT_FILENO) != 0 && !outError && errno != EBADF) outError = errno;
  if (outError) {
    std::fprintf(stderr, "%.*s: cannot write the standard output: %s\n", static_cast<int>(program.size()),
                 program.data(), std::strerror(outError));
  }
  std::cerr.flush();
  const bool errFailed = std::cerr.fail() || std::fflush(stderr) != 0 || std::ferror(stderr);
  return (outError || errFailed) && code == kExitDone ? kExitFailed : code;
}

}  // namespace engine
