// The save store: the file's layout as the game has always written it, the slots kept in memory,
// the autosave writer (coalescing, flushing, failing), files that are not saves, slots that do
// not read, permission errors, the size limit and the story state beside the archives.
#include "game/service/save_store.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/record/json_codec.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace GameData::Scripts::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Model::Archive;
using Service::SaveStore;
using Notice = SaveStore::Notice;

/// An archive at a plot id with `switches` switches.
Archive Sample(const std::string& plotId, int switches = 2, int32_t slot = 0) {
  // All values are fixed, so two calls with the same arguments compare equal and a test can build
  // what it expects afresh. The Chinese text also takes non-ASCII characters through the file.
  Archive a;
  a.Id = slot;
  a.Date = "2026/03/07 09:05:30";
  a.SystemSet.Bgm = 0.35f;
  a.SystemSet.Ui = 1.0f;
  a.CurrentPlot.SceneName = "营地";
  a.CurrentPlot.PlotId = plotId;
  a.CurrentPlot.LastDialoguePlotId = plotId + "-before";
  // Three switches give 开关0, 开关1 and 开关2; none gives an empty list. The count is also how tests
  // make a file large.
  for (int i = 0; i < switches; ++i) a.CurrentSwitch.SwitchList.push_back({"开关" + std::to_string(i), "值"});
  a.CurrentProperty.PropertyList.push_back({"勇气", 2});
  return a;
}

/// The text today's game writes for these records.
std::string TodaysText(const Model::SaveData& data) { return engine::rec::DumpJson(engine::rec::ToJson(data), 2) + "\n"; }

std::string Slurp(const std::string& path) {
  // Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened
  // reads as an empty string, so a test that needs content has to check for it.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The writes a store makes, each through the real atomic replace; a write can be held until
/// released, and writes can be made to fail.
class Writes {
 public:
  // One write as the store asked for it; the file is kept by name alone, so tests need not know
  // the temporary folder.
  struct Write {
    std::string file;
    engine::Durability durability;
    std::string bytes;
  };
  // The function returned points back to this object, which must therefore outlive every store
  // using it. It may be called from the store's writer thread, hence the lock.
  SaveStore::WriteFile Function() {
    return [this](const std::string& path, std::string_view bytes, std::string* error, engine::Durability d) {
      std::unique_lock lock(mutex_);
      // Recorded before the hold and before a failure, so All() also counts writes that are still
      // waiting and writes that fail. A record does not mean the file has landed; for that, tests
      // call WaitForWriter.
      all_.push_back({fs::path(path).filename().string(), d, std::string(bytes)});
      entered_.notify_all();
      // Waiting gives up the mutex, so the test can still look at the list or release the write
      // while it is held.
      entered_.wait(lock, [this] { return !held_; });
      // Looked at after the hold, so what counts is the setting when the write is let go, not when
      // it arrived.
      if (failing_) {
        if (error) *error = "cannot write \"" + path + "\": No space left on device";
        return false;
      }
      // The disk work runs unlocked, so a slow write does not block a test reading the list.
      lock.unlock();
      return engine::WriteFileAtomic(path, bytes, error, d);
    };
  }
  // Must be called before the write it is meant to stop; one already past the wait goes on.
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  /// Waits until a write is made, then lets it and every later one go.
  void ReleaseAfterOne(size_t before) {
    std::unique_lock lock(mutex_);
    // The argument is how many writes were recorded earlier: 0 waits for the first write, 3 for
    // the fourth. Waiting first makes sure the write really was held and did not arrive after the
    // release.
    entered_.wait(lock, [&] { return all_.size() > before; });
    held_ = false;
    entered_.notify_all();
  }
  void Fail(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
  }
  std::vector<Write> All() {
    // Returns a copy, since the writer thread may add to the list while the caller goes through
    // it.
    std::lock_guard lock(mutex_);
    return all_;
  }
  /// Waits until a write is being held.
  void WaitEntered(size_t count) {
    std::unique_lock lock(mutex_);
    entered_.wait(lock, [&] { return all_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  // Serves both directions, a write arriving and a hold ending, so the waits carry a condition and
  // the signals wake everyone.
  std::condition_variable entered_;
  std::vector<Write> all_;
  bool held_ = false;
  bool failing_ = false;
};

class SaveStoreTest : public ::testing::Test {
 protected:
  // The trailing slash matters: tests put file names straight after this string.
  std::string Folder() { return dir / "SAVE DATA/"; }
  std::string SaveFile() { return dir / "SAVE DATA/SaveData.json"; }
  std::string StateFile() { return dir / "SAVE DATA/StoryState.json"; }
  std::unique_ptr<SaveStore> Open(SaveStore::Options options = {}) {
    // A test's own write function is kept; otherwise writes go through the recorder and, unless
    // told to fail, on to the real disk.
    if (!options.write) options.write = writes.Function();
    return std::make_unique<SaveStore>(Folder(), std::move(options));
  }
  std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Folder())) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<Notice::Kind> Kinds(const std::vector<Notice>& notices) {
    std::vector<Notice::Kind> kinds;
    for (const Notice& n : notices) kinds.push_back(n.kind);
    return kinds;
  }

  engine::LogCapture log;
  nolt::testing::TempDir dir{"nolt-save-store"};
  // Stores are locals of the tests and are gone before the fixture's members, so a store's last
  // write still finds this recorder.
  Writes writes;
};

TEST_F(SaveStoreTest, WritesTheFileAsTheGameAlwaysHasAndReadsItBack) {
  auto store = Open();
  EXPECT_EQ(store->Size(), 0u);
  EXPECT_FALSE(fs::exists(SaveFile())) << "opening writes nothing";
  // Saving to slot 2 of an empty store must fill positions 0 and 1 too, as the list has no gaps.
  // The next two saves then replace those fillers.
  ASSERT_TRUE(store->Save(2, Sample("c1-b", 3, 2)));
  ASSERT_EQ(store->Size(), 3u) << "the positions before slot 2 take the same save";
  EXPECT_EQ(*store->ArchiveAt(0), Sample("c1-b", 3, 2));
  ASSERT_TRUE(store->Save(1, Sample("c1-a", 0, 1)));
  ASSERT_TRUE(store->Save(0, Sample("c1-c", 1, 0)));
  Model::SaveData expected;
  expected.ArchiveList = {Sample("c1-c", 1, 0), Sample("c1-a", 0, 1), Sample("c1-b", 3, 2)};
  EXPECT_EQ(Slurp(SaveFile()), TodaysText(expected)) << "byte for byte, slot by slot";
  EXPECT_EQ(SaveStore::FileText(expected), TodaysText(expected));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"SaveData.json"}) << "no story state, no temporaries";

  // Reset first, because in a plain assignment the new store would be opened while the old one
  // still lives.
  store.reset();
  store = Open();
  EXPECT_EQ(store->Records(), expected);
  EXPECT_EQ(store->StoryStateAt(0), Json());
  EXPECT_EQ(store->ArchiveAt(3), nullptr);
  for (const auto& w : writes.All()) EXPECT_EQ(w.durability, engine::Durability::Flush) << "manual saves flush";
}

TEST_F(SaveStoreTest, AFileOfTodaysGameLoadsUnchangedAndIsRewrittenTheSame) {
  const std::string fixture = Slurp(std::string(NOLT_SOURCE_DIR) + "/tests/game/sys/SaveData.expected.json");
  ASSERT_FALSE(fixture.empty());
  dir.Write("SAVE DATA/SaveData.json", fixture);
  auto store = Open();
  ASSERT_EQ(store->Size(), 3u);
  // Copied out of the store, since ArchiveAt points into the slots that Save is about to change.
  Archive second = *store->ArchiveAt(1);
  ASSERT_TRUE(store->Save(1, second));
  // Saving a slot with its own content must give back the file byte for byte, which also fixes key
  // order, number format and indentation.
  EXPECT_EQ(Slurp(SaveFile()), fixture);
  EXPECT_TRUE(store->TakeNotices().empty());
}

TEST_F(SaveStoreTest, TheAutosaveWriterCoalescesAndSaysWhenItCanTakeAState) {
  auto store = Open();
  EXPECT_FALSE(store->AutosaveWanted()) << "nothing asked for";
  store->RequestAutosave();
  EXPECT_TRUE(store->AutosaveWanted());
  // Held before the first autosave, so that c1-a stays in the writer's hands while the later
  // states arrive.
  writes.Hold();
  store->Autosave(Sample("c1-a"));
  // Handing over a state settles the request, even though nothing has reached the disk yet.
  EXPECT_FALSE(store->AutosaveOwed());
  // c1-a must have left the queue before c1-b arrives; otherwise c1-b would replace it and one
  // write would be missing.
  writes.WaitEntered(1);
  store->RequestAutosave();
  EXPECT_FALSE(store->AutosaveWanted()) << "the writer is busy";
  store->Autosave(Sample("c1-b"));
  store->Autosave(Sample("c1-c"));
  EXPECT_EQ(store->ArchiveAt(0)->CurrentPlot.PlotId, "c1-c") << "memory holds the newest at once";
  writes.ReleaseAfterOne(0);
  store->WaitForWriter();
  const auto all = writes.All();
  ASSERT_EQ(all.size(), 2u) << "c1-b was replaced before it was written";
  EXPECT_NE(all[0].bytes.find("\"c1-a\""), std::string::npos);
  EXPECT_NE(all[1].bytes.find("\"c1-c\""), std::string::npos);
  store->RequestAutosave();
  EXPECT_TRUE(store->AutosaveWanted());
  // A second store on the same folder reads what is really on the disk, apart from the first
  // store's memory.
  EXPECT_EQ(SaveStore(Folder()).ArchiveAt(0)->CurrentPlot.PlotId, "c1-c");
}

TEST_F(SaveStoreTest, AutosavesFlushAtMostOncePerPeriodManualSavesAndFlushAlways) {
  SaveStore::Options options;
  // An hour is far longer than the test, so no periodic flush can slip into the sequence.
  options.flushEvery = std::chrono::hours(1);
  auto store = Open(options);
  for (const char* id : {"c1-a", "c1-b", "c1-c"}) {
    // Waiting after each state keeps them from being merged, so three autosaves make three writes.
    store->Autosave(Sample(id));
    store->WaitForWriter();
  }
  ASSERT_TRUE(store->Save(1, Sample("c1-m", 0, 1)));
  store->Autosave(Sample("c1-d"));
  store->WaitForWriter();
  ASSERT_TRUE(store->Flush());
  ASSERT_TRUE(store->Flush());  // nothing left to flush: no write
  std::vector<engine::Durability> seen;
  for (const auto& w : writes.All()) seen.push_back(w.durability);
  using engine::Durability;
  // In order: c1-a flushes as the first write, c1-b and c1-c fall within the hour, the manual save
  // flushes, c1-d is again within the hour, and Flush writes c1-d once more. The second Flush adds
  // nothing.
  EXPECT_EQ(seen, (std::vector<Durability>{Durability::Flush, Durability::NoFlush, Durability::NoFlush,
                                           Durability::Flush, Durability::NoFlush, Durability::Flush}));
  EXPECT_EQ(SaveStore(Folder()).ArchiveAt(0)->CurrentPlot.PlotId, "c1-d");
}

TEST_F(SaveStoreTest, AnUnflushedAutosaveIsFlushedWithinThePeriodAndOnDestruction) {
  SaveStore::Options options;
  options.flushEvery = std::chrono::milliseconds(20);
  auto store = Open(options);
  store->Autosave(Sample("c1-a"));
  store->WaitForWriter();
  store->Autosave(Sample("c1-b"));
  store->WaitForWriter();
  // The writer flushes by itself a period after the write that was not flushed.
  for (int i = 0; i < 500 && writes.All().size() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto all = writes.All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].durability, engine::Durability::Flush);
  // The flush writes the same content again, this time asking for it to be flushed; no new state
  // is involved.
  EXPECT_EQ(all[2].bytes, all[1].bytes);

  options.flushEvery = std::chrono::hours(1);
  // The old store is destroyed only after the new one is open. It has nothing left to flush, so
  // the count stays at 3 and the next write is the fourth.
  store = Open(options);
  writes.Hold();
  store->Autosave(Sample("c1-x"));
  writes.WaitEntered(4);
  store->Autosave(Sample("c1-y"));  // pending behind the held write
  writes.ReleaseAfterOne(3);
  // The destructor returns once the writer has finished, so the list is complete when it is read
  // below.
  store.reset();
  all = writes.All();
  EXPECT_EQ(all.back().durability, engine::Durability::Flush);
  EXPECT_EQ(SaveStore(Folder()).ArchiveAt(0)->CurrentPlot.PlotId, "c1-y") << "the pending state was written";
}

TEST_F(SaveStoreTest, AFailingAutosaveIsToldOnceUntilItWorksAgain) {
  auto store = Open();
  ASSERT_TRUE(store->Save(0, Sample("c1-a")));
  writes.Fail(true);
  for (const char* id : {"c1-b", "c1-c"}) {
    store->Autosave(Sample(id));
    store->WaitForWriter();
  }
  // Two failures in a row give one notice. Taking the notices empties the list, so the check at
  // the end sees only what comes after this.
  std::vector<Notice> notices = store->TakeNotices();
  ASSERT_EQ(Kinds(notices), std::vector<Notice::Kind>{Notice::Kind::AutosaveFailed});
  EXPECT_EQ(notices[0].problem, SaveStore::Problem::WriteFailed);
  EXPECT_NE(notices[0].detail.find("No space left on device"), std::string::npos);
  EXPECT_EQ(SaveStore(Folder()).ArchiveAt(0)->CurrentPlot.PlotId, "c1-a") << "the old file stands";

  // A manual save reports its failure through its result, and is tried on the disk even though
  // autosaves are failing.
  SaveStore::Result manual = store->Save(1, Sample("c1-m"));
  EXPECT_EQ(manual.problem, SaveStore::Problem::WriteFailed);
  EXPECT_EQ(store->Size(), 1u) << "a failed save leaves the slots as they were";
  writes.Fail(false);
  // This success is what arms the notice again; without it the failure of c1-e would count as more
  // of the same and stay untold.
  store->Autosave(Sample("c1-d"));
  store->WaitForWriter();
  writes.Fail(true);
  store->Autosave(Sample("c1-e"));
  store->WaitForWriter();
  EXPECT_EQ(Kinds(store->TakeNotices()), std::vector<Notice::Kind>{Notice::Kind::AutosaveFailed});
  writes.Fail(false);
}

TEST_F(SaveStoreTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
  // Built without the recorder, so the store's own write function meets the limit.
  auto store = std::make_unique<SaveStore>(Folder());
  ASSERT_TRUE(store->Save(0, Sample("c1-a")));
  const std::string before = Slurp(SaveFile());
  {
    // The limit leaves 100 bytes over the old size, while 200 switches at about 90 bytes each need
    // some 18,000. The block ends the limit before the files are looked at.
    nolt::testing::FileSizeLimit disk(before.size() + 100);
    SaveStore::Result result = store->Save(0, Sample("c1-b", 200));
    EXPECT_EQ(result.problem, SaveStore::Problem::WriteFailed);
    EXPECT_NE(result.reason.find("SaveData.json"), std::string::npos) << result.reason;
  }
  EXPECT_EQ(Slurp(SaveFile()), before);
  EXPECT_EQ(store->ArchiveAt(0)->CurrentPlot.PlotId, "c1-a");
  // The partly written temporary file must be gone as well.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"SaveData.json"});
}

TEST_F(SaveStoreTest, AFileThatIsNoSaveIsKeptAsideUnderANewNameEachTime) {
  // One byte over the limit, so size alone is enough to refuse it.
  const std::string big(SaveStore::kMaxFileBytes + 1, ' ');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"torn", "{\n  \"ArchiveList\": [\n    {\n      \"Id\": 0,"},
      {"empty", ""},
      {"not JSON", "存档"},
      {"not an object", "[1, 2, 3]"},
      {"the list in another case", R"({"archiveList": []})"},
      {"a null list", R"({"ArchiveList": null})"},
      {"another program's JSON", R"({"name": "editor", "recent": ["a.txt"]})"},
      {"too large", big},
  };
  std::vector<std::string> asides;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("SAVE DATA/SaveData.json", c.bytes);
    log.Clear();
    auto store = Open();
    EXPECT_EQ(store->Size(), 0u) << "a fresh start";
    // The first file gets the plain name and later ones a number: the second case ends in
    // .corrupt.1, the eighth in .corrupt.7.
    const std::string aside = asides.empty() ? "SaveData.json.corrupt" : "SaveData.json.corrupt." + std::to_string(asides.size());
    asides.push_back(aside);
    const std::vector<Notice> notices = store->TakeNotices();
    ASSERT_EQ(Kinds(notices), std::vector<Notice::Kind>{Notice::Kind::SetAside});
    // The notice carries the bare file name, while the log gives the full path.
    EXPECT_EQ(notices[0].detail, aside);
    EXPECT_TRUE(log.Contains("it was kept as \"" + Folder() + aside + "\"", engine::LogSeverity::Error));
    EXPECT_FALSE(fs::exists(SaveFile())) << "moved, not copied";
    EXPECT_EQ(Slurp(Folder() + aside), c.bytes) << "never overwritten by a later one";
    // The store must be usable straight away. Saving slot 1 of an empty store fills slot 0 too,
    // hence a size of 2; the next case overwrites this file.
    ASSERT_TRUE(store->Save(1, Sample("c1-a", 1, 1)));
    EXPECT_EQ(store->Size(), 2u);
  }
  // Looked at again after all cases, so an early file overwritten by a much later one would show.
  for (size_t i = 0; i < asides.size(); ++i) EXPECT_EQ(Slurp(Folder() + asides[i]), cases[i].bytes);
}

TEST_F(SaveStoreTest, ALinkOrAFolderInThePlaceOfTheFileIsMovedAsideItsTargetUntouched) {
  const std::string other = dir.Write("editor.json", R"({"recent": []})");
  fs::create_directories(Folder());
  // Writing or renaming through the link could damage a file that belongs to something else, so
  // the link itself has to move.
  fs::create_symlink(other, SaveFile());
  auto store = Open();
  EXPECT_EQ(Kinds(store->TakeNotices()), std::vector<Notice::Kind>{Notice::Kind::SetAside});
  EXPECT_TRUE(fs::is_symlink(Folder() + "SaveData.json.corrupt"));
  ASSERT_TRUE(store->Save(0, Sample("c1-a")));
  EXPECT_EQ(Slurp(other), R"({"recent": []})");
  EXPECT_FALSE(fs::is_symlink(SaveFile()));

  store.reset();
  fs::remove(SaveFile());
  // The folder is not empty, so it can be neither replaced by a file nor simply removed; it must
  // be moved whole. It takes .corrupt.1, as the link holds the first name.
  fs::create_directories(SaveFile() + "/inside");
  store = Open();
  EXPECT_EQ(Kinds(store->TakeNotices()), std::vector<Notice::Kind>{Notice::Kind::SetAside});
  EXPECT_TRUE(fs::is_directory(Folder() + "SaveData.json.corrupt.1/inside"));
  EXPECT_TRUE(store->Save(0, Sample("c1-b")));
}

TEST_F(SaveStoreTest, ASlotThatDoesNotReadCostsOnlyItselfAndTheFileIsCopiedBeforeItIsWritten) {
  Model::SaveData good;
  good.ArchiveList = {Sample("c1-a", 1, 0), Sample("c1-b", 1, 1), Sample("c1-c", 1, 2)};
  Json document = engine::rec::ToJson(good);
  // A number where the record has a string: still valid JSON, but this one archive cannot be read.
  document["ArchiveList"][1]["CurrentPlot"]["PlotId"] = 7;  // one bad field
  const std::string original = engine::rec::DumpJson(document, 2) + "\n";
  dir.Write("SAVE DATA/SaveData.json", original);
  log.Clear();
  auto store = Open();
  ASSERT_EQ(store->Size(), 3u) << "positions kept";
  EXPECT_EQ(*store->ArchiveAt(0), good.ArchiveList[0]);
  // An unreadable slot still counts in Size() but gives null, so callers must test the pointer
  // even for an index within range.
  EXPECT_EQ(store->ArchiveAt(1), nullptr);
  EXPECT_EQ(*store->ArchiveAt(2), good.ArchiveList[2]);
  std::vector<Notice> notices = store->TakeNotices();
  ASSERT_EQ(Kinds(notices), std::vector<Notice::Kind>{Notice::Kind::SlotUnreadable});
  EXPECT_EQ(notices[0].slot, 1);
  EXPECT_TRUE(log.Contains("slot 1 of", engine::LogSeverity::Error));
  EXPECT_TRUE(log.Contains("CurrentPlot.PlotId"));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"SaveData.json"}) << "nothing copied while nothing is written";

  // The autosave goes to slot 0, yet it rewrites the whole file and would lose the unreadable text
  // of slot 1. That is why the copy is made just before this write.
  store->Autosave(Sample("c1-z", 1, 0));
  store->WaitForWriter();
  EXPECT_EQ(Slurp(Folder() + "SaveData.json.corrupt"), original);
  notices = store->TakeNotices();
  ASSERT_EQ(Kinds(notices), std::vector<Notice::Kind>{Notice::Kind::SetAside});
  EXPECT_EQ(notices[0].detail, "SaveData.json.corrupt");

  store.reset();
  store = Open();
  EXPECT_EQ(store->ArchiveAt(0)->CurrentPlot.PlotId, "c1-z");
  EXPECT_EQ(store->ArchiveAt(1), nullptr) << "written as an empty position";
  EXPECT_EQ(*store->ArchiveAt(2), good.ArchiveList[2]);
  // The position was written as empty, not as damaged, so opening the file again reports nothing
  // and the next save makes no second copy.
  EXPECT_TRUE(store->TakeNotices().empty());
  ASSERT_TRUE(store->Save(1, Sample("c1-y", 1, 1)));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"SaveData.json", "SaveData.json.corrupt"})) << "one copy only";
}

TEST_F(SaveStoreTest, APermissionErrorLeavesTheFilesAloneAndEverySaveFails) {
  ASSERT_TRUE(SaveStore(Folder()).Save(0, Sample("c1-a")));
  const std::string before = Slurp(SaveFile());
  // Other users must be able to pass through the folder, so that the refusal comes from the file's
  // own mode set next.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(SaveFile().c_str(), 0600), 0);
  // As a user who may not read the file (this test may run as root, whom no permission stops).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    int code = 0;
    {
      SaveStore store(Folder());
      const std::vector<Notice> notices = store.TakeNotices();
      // A test assertion in the child would not reach the parent, so results travel as exit codes;
      // if several checks fail, the last one is reported.
      if (notices.size() != 1 || notices[0].kind != Notice::Kind::Unreadable) code = 11;
      const SaveStore::Result saved = store.Save(0, Sample("c1-b"));
      if (saved.problem != SaveStore::Problem::NoAccess) code = 12;
      if (saved.reason.find("Permission denied") == std::string::npos) code = 13;
      store.RequestAutosave();
      // With the file out of reach the store must not ask for a state it could not write, even
      // after a request.
      if (store.AutosaveWanted()) code = 14;
    }
    // Leaves without the exit handlers and the rest of the test run, which belong to the parent.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: cannot become nobody; 11: notice; 12, 13: the save; 14: autosave";
  EXPECT_EQ(Slurp(SaveFile()), before);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"SaveData.json"}) << "nothing set aside, nothing fresh";
}

TEST_F(SaveStoreTest, PastTheReadLimitTheFileIsWrittenCompactlyAndBeyondItTheSaveIsRefused) {
  auto store = Open();
  // About 90 bytes a switch indented, 40 compactly: 200,000 switches pass 16 MiB only indented.
  Archive large = Sample("c1-a", 200000);
  ASSERT_TRUE(store->Save(0, large));
  const std::string text = Slurp(SaveFile());
  EXPECT_LE(text.size(), SaveStore::kMaxFileBytes);
  // Indented text has a line break followed by spaces right after the opening brace, so a single
  // match would show that the compact form was not used.
  EXPECT_EQ(text.find("\n  "), std::string::npos) << "compact";
  EXPECT_EQ(*SaveStore(Folder()).ArchiveAt(0), large) << "and it reads back";

  Archive huge = Sample("c1-b");
  // One value as long as the whole limit: with anything around it the file is too large in either
  // form.
  huge.CurrentSwitch.SwitchList[0].Value.assign(SaveStore::kMaxFileBytes, 'x');
  SaveStore::Result result = store->Save(1, huge);
  EXPECT_EQ(result.problem, SaveStore::Problem::TooLarge);
  EXPECT_NE(result.reason.find("even written compactly"), std::string::npos);
  EXPECT_EQ(store->Size(), 1u);
  EXPECT_EQ(Slurp(SaveFile()), text) << "the old file kept";

  store->Autosave(Sample("c1-c"));
  store->WaitForWriter();
  // The form is chosen anew for each write. Six spaces are three levels of indentation: the list,
  // the archive and its field.
  EXPECT_NE(Slurp(SaveFile()).find("\n      \"Id\": 0,"), std::string::npos) << "small again: indented";
}

TEST_F(SaveStoreTest, TheStoryStateReadsOnlyBesideTheArchiveItWasSavedWith) {
  const Json state = {{"stage", Json::array({"危", "PointTarget"})}, {"history", Json::array({"c1-a", "c1-b"})}};
  auto store = Open();
  ASSERT_TRUE(store->Save(0, Sample("c1-a"), state));
  // This slot has no story state, but slot 0 still does, so the state file is written again: two
  // files for each of two saves make the four writes.
  ASSERT_TRUE(store->Save(1, Sample("c1-b", 2, 1)));
  const auto all = writes.All();
  ASSERT_EQ(all.size(), 4u) << "the story state only when a slot has one";
  EXPECT_EQ(all[0].file, "StoryState.json") << "written first";
  EXPECT_EQ(all[1].file, "SaveData.json");
  const Json written = Json::parse(Slurp(StateFile()));
  ASSERT_EQ(written["Slots"].size(), 2u);
  EXPECT_EQ(written["Slots"][0]["State"], state);
  // This ties a state to the content of its archive, which is how a mismatch is found on reading.
  // Sixteen hex digits carry 4 bits each.
  EXPECT_EQ(written["Slots"][0]["Archive"].get<std::string>().size(), 16u) << "64 bits in hex";
  // Slots without a state hold null, so that positions match those of the archive list.
  EXPECT_EQ(written["Slots"][1], nullptr);

  store.reset();
  store = Open();
  EXPECT_EQ(store->StoryStateAt(0), state);
  EXPECT_EQ(store->StoryStateAt(1), Json());

  // A crash between the two writes: the story state of a save whose archive never landed.
  const std::string saveData = Slurp(SaveFile());
  // The state file is written first, so putting the old archive file back leaves what a crash in
  // between would: a state for c1-new beside the archive c1-a.
  ASSERT_TRUE(store->Save(0, Sample("c1-new"), {{"stage", Json::array()}}));
  dir.Write("SAVE DATA/SaveData.json", saveData);
  log.Clear();
  store = Open();
  EXPECT_EQ(store->ArchiveAt(0)->CurrentPlot.PlotId, "c1-a");
  EXPECT_EQ(store->StoryStateAt(0), Json()) << "read without it";
  EXPECT_TRUE(log.Contains("story state of slot 0 belongs to another save"));
  // The player loses no slot, so the mismatch goes to the log and not into a notice.
  EXPECT_TRUE(store->TakeNotices().empty());

  // A story state file that does not read never costs a slot.
  dir.Write("SAVE DATA/StoryState.json", "{\"Slots\": [");
  store = Open();
  EXPECT_EQ(store->Size(), 2u);
  EXPECT_EQ(Kinds(store->TakeNotices()), std::vector<Notice::Kind>{Notice::Kind::SetAside});
  EXPECT_EQ(Slurp(Folder() + "StoryState.json.corrupt"), "{\"Slots\": [");
  // The damaged file was moved away when the store opened, so removing the copy leaves the folder
  // with no story state of any kind.
  fs::remove(Folder() + "StoryState.json.corrupt");
  store = Open();
  EXPECT_EQ(store->Size(), 2u) << "no story state file at all";
}

TEST_F(SaveStoreTest, ReloadWritesThePendingAutosaveFirstThenReadsTheFiles) {
  auto store = Open();
  writes.Hold();
  store->Autosave(Sample("c1-a"));
  // Makes sure c1-a is already with the writer, so that c1-b waits behind it and does not replace
  // it.
  writes.WaitEntered(1);
  store->Autosave(Sample("c1-b"));
  // Reload blocks this thread until the writer is done, so the held write has to be released from
  // another one; without it the test would hang.
  std::thread release([this] { writes.ReleaseAfterOne(0); });
  store->Reload();
  release.join();
  // Had Reload read the files first, it would have found c1-a or nothing, and the newer state
  // would have been lost from memory.
  EXPECT_EQ(store->ArchiveAt(0)->CurrentPlot.PlotId, "c1-b");
  EXPECT_EQ(writes.All().size(), 2u);
}

}  // namespace
}  // namespace GameData::Scripts::testing
