/*
 * Runs Graphviz's dot as a child process over three pipes: the document goes to its standard
 * input, the picture and its complaints come back separately. RenderDot makes the pipes and starts
 * the child, Exchange moves the bytes until both outputs end, and the exit status is collected
 * last. Each side must close the pipe ends it does not use, because end of file arrives only when
 * the last writer is gone.
 */
#include "tools/nolt-plot/graphviz.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace NoltTools {
namespace {

/// A pipe whose ends close with it.
struct Pipe {
  // Index 0 is the reading end and 1 the writing end, as pipe2 fills them; -1 marks an end that is
  // closed or was never opened.
  int fds[2] = {-1, -1};
  // With O_CLOEXEC the child keeps only the copies made by dup2. If it inherited the writing end
  // of its own input, it would never see end of file there.
  bool Open() { return pipe2(fds, O_CLOEXEC) == 0; }
  // Closing an end twice is harmless, so the destructor can follow explicit closes.
  void Close(int end) {
    if (fds[end] >= 0) close(fds[end]);
    fds[end] = -1;
  }
  ~Pipe() {
    Close(0);
    Close(1);
  }
};

/// Feeds input to the child's standard input while reading its standard output and error, until
/// both outputs close.
void Exchange(const std::string& input, Pipe& in, Pipe& out, Pipe& err, std::string* output, std::string* complaint) {
  size_t written = 0;
  if (input.empty()) in.Close(1);
  std::array<char, 65536> buffer;
  while (out.fds[0] >= 0 || err.fds[0] >= 0) {
    // Rebuilt every round, so ends closed in the meantime are no longer polled.
    std::vector<pollfd> waits;
    if (in.fds[1] >= 0) waits.push_back({in.fds[1], POLLOUT, 0});
    if (out.fds[0] >= 0) waits.push_back({out.fds[0], POLLIN, 0});
    if (err.fds[0] >= 0) waits.push_back({err.fds[0], POLLIN, 0});
    if (poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (const pollfd& w : waits) {
      if (w.revents == 0) continue;
      if (w.fd == in.fds[1]) {
        ssize_t n = write(w.fd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        // Closing the writing end tells the child that its input is complete. A failed write also
        // ends the feeding, while the outputs are still read.
        if (n < 0 || written == input.size()) in.Close(1);
        continue;
      }
      Pipe& source = w.fd == out.fds[0] ? out : err;
      std::string* sink = w.fd == out.fds[0] ? output : complaint;
      ssize_t n = read(w.fd, buffer.data(), buffer.size());
      if (n > 0) {
        // A read may return any part of the output, so pieces are appended. Zero bytes mean end of
        // file and close the end, which is what finishes the loop.
        sink->append(buffer.data(), static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        source.Close(0);
      }
    }
  }
}

}  // namespace

bool RenderDot(const std::string& dot, GraphFormat format, std::string* image, std::string* error) {
  Pipe in, out, err;
  if (!in.Open() || !out.Open() || !err.Open()) {
    *error = std::string("cannot make pipes for dot: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fds[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fds[1], 2);
  std::string program = "dot";
  std::string type = format == GraphFormat::Svg ? "-Tsvg" : "-Tpng";
  char* argv[] = {program.data(), type.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp returns the error number instead of setting errno.
  int spawned = posix_spawnp(&child, "dot", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    *error = std::string("cannot run dot (is Graphviz installed? scripts/setup.sh installs it): ") +
             std::strerror(spawned);
    return false;
  }
  // While this process held the child's output ends open, the reads in Exchange would never reach
  // end of file.
  in.Close(0);
  out.Close(1);
  err.Close(1);
  // A dot that exits early must not kill this process with SIGPIPE while its input is written.
  struct sigaction ignore{}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  std::string complaint;
  image->clear();
  Exchange(dot, in, out, err, image, &complaint);
  sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal fails WIFEXITED, and an exit code of 0 without a picture counts as
  // failure too.
  bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !image->empty();
  if (!ok) {
    while (!complaint.empty() && (complaint.back() == '\n' || complaint.back() == '\r')) complaint.pop_back();
    *error = "dot failed" + (complaint.empty() ? std::string() : ": " + complaint);
  }
  return ok;
}

}  // namespace NoltTools
