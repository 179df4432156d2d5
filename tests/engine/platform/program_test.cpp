// A program's writes under the signals that end or stop a write: a write past `ulimit -f` fails
// with its reason and keeps the process alive, and SIGTERM removes the temporary of the write it
// interrupts. Each case runs in a child process, as a program started with StartProgram.
#include "engine/platform/program.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/platform/file_io.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

using nolt::testing::TempDir;

/// How the child ended: its exit code, or 128 + the signal that ended it.
int Wait(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool HoldsATemporary(const TempDir& dir) {
  for (const std::string& name : dir.Names()) {
    if (name.ends_with(".tmp")) return true;
  }
  return false;
}

TEST(Program, AWritePastTheFileSizeLimitFailsWithItsReasonAndTheProgramGoesOn) {
  TempDir dir;
  const std::string path = dir.Write("table.bytes", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StartProgram();
    rlimit small{};
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool written = WriteFileAtomic(path, std::string(5000, 'x'), &error);
    ::_exit(!written && error == "cannot write \"" + path + "\": File too large" ? 0 : 1);
  }
  EXPECT_EQ(Wait(child), 0) << "the child was ended by SIGXFSZ (153) or the write did not fail as it should (1)";
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"table.bytes"});
}

TEST(Program, SigtermRemovesTheTemporaryOfTheWriteItInterrupts) {
  TempDir dir;
  const std::string path = dir / "bundle";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StartProgram();
    const std::string bytes(size_t{8} << 20, 'b');
    for (;;) WriteFileAtomic(path, bytes, nullptr, Durability::NoFlush);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!HoldsATemporary(dir) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_TRUE(HoldsATemporary(dir)) << "the child never wrote";
  ::kill(child, SIGTERM);
  EXPECT_EQ(Wait(child), 128 + SIGTERM);
  EXPECT_FALSE(HoldsATemporary(dir));
}

}  // namespace
}  // namespace engine
