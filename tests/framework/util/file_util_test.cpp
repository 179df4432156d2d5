/*
 * Exercises folder creation, emptying, copying and lock detection on real files in a temporary
 * directory. The tests build their trees with Write and MakeTree, call FileUtil with plain string
 * paths, then read the disk and the captured log to confirm the outcome.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "framework/util/file_util.h"
#include "tests/support/temp_dir.h"

namespace NoltFramework::Util {
namespace {

namespace fs = std::filesystem;

class FileUtilTest : public ::testing::Test {
 protected:
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next step reads it.
    std::ofstream(p) << text;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A folder with files and nested folders.
  void MakeTree(const fs::path& at) {
    Write(at / "a.txt", "A");
    Write(at / "sub" / "b.txt", "B");
    Write(at / "sub" / "deeper" / "存档.json", "C");
    fs::create_directories(at / "empty");
  }

  // Declared before root, which is initialised from its path; members are built in this order.
  nolt::testing::TempDir temp{"nolt-file-util"};
  fs::path root{temp.Path()};
  engine::LogCapture log;
};

TEST_F(FileUtilTest, CreateDirectoryMakesParentsAndAcceptsExisting) {
  fs::path deep = root / "x" / "y" / "SAVE DATA";
  EXPECT_TRUE(FileUtil::CreateDirectory(deep.string()));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(FileUtil::CreateDirectory(deep.string()));
  Write(root / "file", "f");
  // A regular file stands where a parent folder is needed, so the creation has to fail.
  EXPECT_FALSE(FileUtil::CreateDirectory((root / "file" / "under").string()));
  EXPECT_TRUE(log.Contains("cannot create", engine::LogSeverity::Error));
}

TEST_F(FileUtilTest, DelDirFilesEmptiesTheFolderButKeepsIt) {
  fs::path target = root / "target";
  MakeTree(target);
  EXPECT_TRUE(FileUtil::DelDirFiles(target.string()));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_TRUE(fs::is_empty(target));
  EXPECT_FALSE(FileUtil::DelDirFiles((root / "missing").string()));
  EXPECT_EQ(log.Count("cannot list"), 1);
}

TEST_F(FileUtilTest, CopyDirFilesCopiesTheFolderUnderItsNameOverwriting) {
  fs::path src = root / "src";
  MakeTree(src);
  // The copy lands in out/src, not in out itself, so this older file is in its way and must be
  // overwritten.
  Write(root / "out" / "src" / "a.txt", "old");
  EXPECT_TRUE(FileUtil::CopyDirFiles(src.string(), (root / "out").string()));
  EXPECT_EQ(Read(root / "out" / "src" / "a.txt"), "A");
  EXPECT_EQ(Read(root / "out" / "src" / "sub" / "b.txt"), "B");
  EXPECT_EQ(Read(root / "out" / "src" / "sub" / "deeper" / "存档.json"), "C");
  EXPECT_TRUE(fs::is_directory(root / "out" / "src" / "empty"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FileUtilTest, CopyDirFilesFailureLogsTheFixedLine) {
  std::string src = (root / "missing").string();
  std::string target = (root / "out").string();
  EXPECT_FALSE(FileUtil::CopyDirFiles(src, target));
  EXPECT_TRUE(log.Contains("无法复制：" + src + "  到" + target, engine::LogSeverity::Error));
}

TEST_F(FileUtilTest, FileIsUsedWhileAnotherHolderLocksIt) {
  fs::path file = root / "save.json";
  // A file that does not exist counts as not used.
  EXPECT_FALSE(FileUtil::FileIsUsed(file.string()));
  Write(file, "{}");
  EXPECT_FALSE(FileUtil::FileIsUsed(file.string()));
  int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // An flock lock belongs to the open file description, so a separate open in this same process
  // conflicts with it and no second process is needed. Closing fd drops the lock.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(FileUtil::FileIsUsed(file.string()));
  ::close(fd);
  EXPECT_FALSE(FileUtil::FileIsUsed(file.string()));
  EXPECT_EQ(log.Count("held by another user"), 1);
}

}  // namespace
}  // namespace NoltFramework::Util
