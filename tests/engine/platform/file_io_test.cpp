/*
 * Runs the atomic write, the bounded read and the clean-up of leftover temporaries against real
 * files, with a new temporary folder for each test. The checks look at both sides of a call: the
 * result with its exact error text, and what the folder holds afterwards, because a failed write
 * has to leave the old contents and no temporary behind. Reads go through the same engine code, so
 * a fault in the reader can show up in the write tests too.
 */
#include "engine/platform/file_io.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <unistd.h>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

using nolt::testing::TempDir;

// The limit is 1 MiB (1 << 20). A failed read is recorded but does not stop the caller, which then
// compares whatever out holds.
std::string Read(const std::string& path) {
  std::string out, error;
  EXPECT_TRUE(ReadFileLimited(path, 1 << 20, &out, &error)) << error;
  return out;
}

TEST(FileIo, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
  TempDir dir;
  std::string path = dir / "save.json";
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(path, "first", &error)) << error;
  EXPECT_EQ(Read(path), "first");
  // The mode is changed between the two writes, so the check below shows whether the replacing
  // write carries it over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomic(path, "second, longer", &error, Durability::NoFlush)) << error;
  EXPECT_EQ(Read(path), "second, longer");
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"save.json"});  // no temporary left
}

TEST(FileIo, AFailedWriteKeepsTheOldFileLeavesNoTemporaryAndSaysWhy) {
  TempDir dir;
  std::string path = dir.Write("table.xml", "old contents");
  std::string error;
  bool written = false;
  {
    // 100 bytes against a limit of 4 make the write fail. The limit is confined to this block and
    // the result is checked after it, once the files can be read and reported on normally.
    nolt::testing::FileSizeLimit full(4);
    written = WriteFileAtomic(path, std::string(100, 'x'), &error);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write \"" + path + "\": File too large");
  EXPECT_EQ(Read(path), "old contents");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"table.xml"});
}

// Staleness is told by the lock a write holds, never by a process id: a game that runs as PID 1
// in a container, or gets the id of the process that left a temporary, still clears it.
TEST(FileIo, StaleTemporariesAreThoseNoWriteHoldsWhateverTheirProcessId) {
  TempDir dir;
  std::string path = dir.Write("SaveData.json", "{}");
  const std::string pid = std::to_string(::getpid());
  dir.Write(".SaveData.json." + pid + ".0.tmp", "left by an earlier process with this id");
  dir.Write(".SaveData.json.1.0.tmp", "left by a process 1");
  const std::string held = dir.Write(".SaveData.json.999999999.7.tmp", "being written");
  dir.Write(".Other.json.999999999.0.tmp", "not ours");
  dir.Write(".SaveData.json.x.tmp", "not a temporary's name");
  // A write under way holds the lock of its temporary.
  const int writer = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  // Two go: the one with this process's own id and the one of process 1. The locked one stays, and
  // so do the one for another file and the one with x where the numbers belong.
  EXPECT_EQ(RemoveStaleTemporaries(path), 2);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{".Other.json.999999999.0.tmp", ".SaveData.json.999999999.7.tmp",
                                                   ".SaveData.json.x.tmp", "SaveData.json"}));
  ::close(writer);
  // Closing the descriptor released the lock, so the temporary spared above now counts as stale.
  EXPECT_EQ(RemoveStaleTemporaries(path), 1);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{".Other.json.999999999.0.tmp", ".SaveData.json.x.tmp", "SaveData.json"}));
}

TEST(FileIo, WriteRefusesFoldersAndMissingFolders) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(dir.Path(), "x", &error));
  EXPECT_EQ(error, "cannot write \"" + dir.Path() + "\": it is a folder");
  std::string missing = dir / "no/such/folder/file";
  EXPECT_FALSE(WriteFileAtomic(missing, "x", &error));
  EXPECT_EQ(error, "cannot write \"" + missing + "\": No such file or directory");
  EXPECT_FALSE(WriteFileAtomic("/dev/full", "x", &error));
  EXPECT_EQ(error, "cannot write \"/dev/full\": it is not a regular file");
}

TEST(FileIo, ReadRefusesWhatIsNotABoundedRegularFile) {
  TempDir dir;
  std::string big = dir.Write("big", std::string(11, 'b'));
  struct Case {
    std::string path;
    size_t limit;
    std::string reason;
  };
  const Case cases[] = {
      {dir.Path(), 100, "it is a folder"},
      {"/dev/zero", 100, "it is not a regular file"},
      {dir / "missing", 100, "no such file"},
      {big, 10, "it holds 11 bytes, more than the limit of 10"},
  };
  // out starts with text in it, so a refusal that cleared or partly filled it would be noticed.
  for (const Case& c : cases) {
    std::string out = "untouched", error;
    EXPECT_FALSE(ReadFileLimited(c.path, c.limit, &out, &error)) << c.path;
    EXPECT_EQ(error, "cannot read \"" + c.path + "\": " + c.reason);
    EXPECT_EQ(out, "untouched");
  }
  std::string out;
  // The limit is inclusive: the 11 bytes refused under a limit of 10 pass under 11.
  EXPECT_TRUE(ReadFileLimited(big, 11, &out));
  EXPECT_EQ(out, std::string(11, 'b'));
  // out still holds the eleven b's here, so reading an empty file must replace the old text, not
  // append to it.
  EXPECT_TRUE(ReadFileLimited(dir.Write("empty", ""), 0, &out));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace engine
