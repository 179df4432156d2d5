#pragma once
// What every program of the project does when it starts and when it ends, so that no write lies
// or loses a file: a write past the file size limit fails with a reason instead of killing the
// process, a signal that ends the process first removes the temporaries of its unfinished writes,
// and standard output and standard error are flushed, checked and closed at the end, so a full
// disk or a closed terminal ends the run with one line and a non-zero exit.
#include <string_view>

namespace engine {

/// The exit codes every program shares; the game adds its own above them.
enum ExitCode : int {
  kExitDone = 0,
  /// A file could not be read or written, or the work found errors.
  kExitFailed = 1,
  /// A bad command line.
  kExitUsage = 2,
};

/// The first call of main: SIGXFSZ is ignored (a write past `ulimit -f` fails with EFBIG, which
/// WriteFileAtomic reports and cleans up); SIGTERM, SIGINT and SIGHUP remove the temporaries of
/// the writes under way before they end the process; standard output keeps the reason of a
/// write that failed, for FinishProgram.
void StartProgram();

/// The last call of main: flushes and closes standard output and standard error and returns
/// code, or kExitFailed in place of kExitDone when a write to either failed (said in one line
/// "program: cannot write the standard output: reason" on standard error while it still takes one).
int FinishProgram(std::string_view program, int code);

}  // namespace engine
