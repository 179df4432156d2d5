#pragma once
// The save folder ("SAVE DATA/") and every file operation of the saves, with the slots kept in
// memory. Two files:
//   SaveData.json    the slots' archives (Model::SaveData), indented JSON two spaces a level; a
//                    file whose indented form would pass kMaxFileBytes is written compactly, and
//                    one that passes it even so is refused, the old file kept.
//   StoryState.json  per slot, the story's extra state (an opaque JSON value) and a fingerprint of
//                    the archive it belongs to: a 64-bit hash of the archive's compact JSON text,
//                    in hex. A slot takes its entry only when the fingerprint matches the archive
//                    read, so the two files never need replacing together. It is written first,
//                    and only when some slot has such state or had it.
//
// Both files are read when the store opens and on Reload (before a load), never per save. A file
// that is not a save as laid out, or cannot be read, is renamed aside under a fresh name
// ("SaveData.json.corrupt", then ".corrupt.1", ".corrupt.2", …) and the store starts that file
// afresh; an archive that does not read costs only its slot (the file is copied aside before it
// is next written, and the slot is written as null, an empty position). A permission error leaves
// the files alone and every save fails with that reason until a Reload reads them.
//
// Saves: Save (a manual save) writes at once, flushed to the disk, and says whether it worked.
// The autosave of slot 0 goes to one writer thread that coalesces: a state handed over replaces
// one not yet written. The caller builds slot 0's archive only when AutosaveWanted says the writer
// can take one, so the cost of a save follows the writes, not the taps. Every write replaces the
// file atomically (engine::WriteFileAtomic); autosaves are flushed to the disk at most once a
// second (a write not flushed is flushed within the second after it), a manual save and Flush
// always. So a crash of the game loses at most the taps since the last finished write
// (milliseconds), a crash of the machine at most the last second; the file is never torn.
//
// Where no thread can be started (a browser page without cross-origin isolation), an autosave is
// written on the main thread when it is handed over, flushed by the same rule.
//
// Notices for the player (a file set aside, a slot that does not read, an autosave that failed)
// are collected for the main thread (TakeNotices). All members are for the main thread; the
// store's own writer thread touches only the files and the writer's state.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/file_io.h"
#include "game/model/save_data.h"

namespace GameData::Scripts::Service {

/// How a SaveStore writes.
struct SaveStoreOptions {
  /// Replaces a file whole, as engine::WriteFileAtomic does (tests count or fail the writes).
  using WriteFile = std::function<bool(const std::string& path, std::string_view bytes, std::string* error,
                                       engine::Durability durability)>;
  /// Longest time an autosave stays unflushed.
  std::chrono::milliseconds flushEvery{1000};
  /// Whether writes are flushed to the disk at all (scratch folders of tools and benchmarks:
  /// still atomic against a crash of the game).
  bool flushToDisk = true;
  /// engine::WriteFileAtomic unless given.
  WriteFile write;
};

class SaveStore {
 public:
  /// Slots a caller saves into: 0 (also the autosave) to kSlotCount - 1.
  static constexpr int32_t kSlotCount = 3;
  /// Largest file read, and so written.
  static constexpr size_t kMaxFileBytes = 16u << 20;
  static constexpr const char* kSaveFileName = "SaveData.json";
  static constexpr const char* kStoryStateFileName = "StoryState.json";
  /// Appended to a file's name for the copy kept aside (then ".1", ".2", …).
  static constexpr const char* kAsideSuffix = ".corrupt";

  /// Why a save did not reach the disk.
  enum class Problem {
    None,
    NoAccess,     ///< the save files could not be read (permission): they are left as they are
    TooLarge,     ///< even written compactly the file would pass kMaxFileBytes
    WriteFailed,  ///< the system refused a write (full disk, a folder in the way…)
  };
  struct Result {
    Problem problem = Problem::None;
    std::string reason;  ///< the log line's reason; "" when the save worked
    explicit operator bool() const { return problem == Problem::None; }
  };

  /// Something the player should be told.
  struct Notice {
    enum class Kind {
      SetAside,        ///< a file was renamed or copied aside: detail is the new name
      SlotUnreadable,  ///< slot (the number) holds an archive that does not read
      Unreadable,      ///< the save files cannot be read (permission): saves fail until fixed
      AutosaveFailed,  ///< an autosave did not reach the disk: problem says why
    } kind;
    std::string detail;
    int32_t slot = -1;
    Problem problem = Problem::None;
  };

  using WriteFile = SaveStoreOptions::WriteFile;
  using Options = SaveStoreOptions;

  /// Opens the folder (a path ending in "/"; made when missing) and reads both files; removes the
  /// temporaries of writes killed midway.
  explicit SaveStore(std::string folder, Options options = {});
  /// Writes what is pending, flushed to the disk, and stops the writer.
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  /// Reads both files again, after the pending autosave is written.
  void Reload();

  /// Why every save is refused (the files could not be read), or "".
  const std::string& Blocked() const { return blocked_; }
  /// Positions in the archive list (empty ones included).
  size_t Size() const { return slots_.size(); }
  /// The archive at a position; null for a position beyond the list, an empty one, or one that
  /// did not read.
  const Model::Archive* ArchiveAt(size_t slot) const;
  /// The story state saved beside the archive at a position; null when there is none.
  const nlohmann::ordered_json& StoryStateAt(size_t slot) const;
  /// The archives as the file's records (an empty or unreadable position reads as a default
  /// archive, as the file's null would). A copy: for tools and tests, not per frame.
  Model::SaveData Records() const;

  /// SaveData.json's text for these records, as the store writes it: indented, else compact;
  /// nothing (*why, when given, says so) when even the compact form passes kMaxFileBytes.
  static std::optional<std::string> FileText(const Model::SaveData& data, std::string* why = nullptr);

  /// Puts the archive and its story state at slot 0 … kSlotCount - 1 (the positions before it
  /// that the list lacks take the same) and writes both files, flushed. On failure the slots are
  /// as they were and the files untouched.
  Result Save(int32_t slot, Model::Archive archive, nlohmann::ordered_json storyState = nullptr);

  /// Notes that slot 0's state changed (a tap): cheap, once per tap.
  void RequestAutosave() { autosaveOwed_ = true; }
  /// Whether an autosave was asked for and not handed over yet, and the writer can take one now.
  bool AutosaveWanted() const;
  /// Whether an autosave was asked for and not handed over yet.
  bool AutosaveOwed() const { return autosaveOwed_; }
  /// Hands slot 0's new state to the writer (replacing a state not yet written) and returns at
  /// once; the slot in memory is the new one from now on.
  void Autosave(Model::Archive archive, nlohmann::ordered_json storyState = nullptr);
  /// Writes the pending autosave and flushes to the disk whatever is not flushed yet; waits.
  Result Flush();
  /// Waits until the writer has written every state handed to it (not for its timed flush).
  void WaitForWriter();
  /// Whether writes are flushed to the disk (see Options::flushToDisk).
  void SetFlushToDisk(bool flush);

  /// The notices collected since the last call, oldest first.
  std::vector<Notice> TakeNotices();

 private:
  /// One position of the archive list, shared (never changed) between the list and the writer.
  struct Slot {
    std::optional<Model::Archive> archive;  ///< none: an empty position (null in the file)
    nlohmann::ordered_json storyState;      ///< null: none
  };
  using SlotPtr = std::shared_ptr<const Slot>;
  using Slots = std::vector<SlotPtr>;
  /// A slot's texts, made once per slot by whoever writes.
  struct SlotText {
    SlotPtr of;
    std::optional<std::string> compact;
    std::optional<std::string> indented;  ///< as it stands in the file: each line led by 4 spaces
  };

  /// Both files into slots_ (the writer idle, writing_ held by the caller).
  void ReadFiles();
  /// A file's document when it is one with the array member list (*bytes, when given: the
  /// file); nothing when it is missing, was set aside, or cannot be read (blocked_ says why).
  std::optional<nlohmann::ordered_json> ReadDocument(const std::string& path, const char* list, std::string* bytes);
  /// Both files from the slots, durably or not (writing_ held by the caller).
  Result WriteFiles(const Slots& slots, bool durable);
  /// The text of SaveData.json from the slots: indented, else compact; nothing when too large.
  std::optional<std::string> SaveDataText(const Slots& slots, std::string* why);
  /// The text of StoryState.json, or nothing to write; nothing with *why set when too large.
  std::optional<std::string> StoryStateText(const Slots& slots, std::string* why, bool* needed);
  const std::string& CompactText(size_t position, const SlotPtr& slot);
  const std::string& IndentedText(size_t position, const SlotPtr& slot);
  /// Renames a file aside under a fresh name; the new name, or nothing (logged).
  std::optional<std::string> MoveAside(const std::string& path, const std::string& problem);
  bool Replace(const std::string& path, std::string_view bytes, bool durable, std::string* error);
  void Notify(Notice notice);
  /// Takes the writing turn (waits for the writer's write to end); the pending autosave is dropped
  /// into *pending when given.
  void TakeTurn(std::optional<Slots>* pending = nullptr);
  /// Gives the writing turn back, with what the write did (slots: what it wrote; none for no
  /// write) and, for the writer's own writes, whether autosaves fail.
  void GiveTurn(const Result& written, bool durable, const Slots& slots, bool autosave = false);
  void Writer();
  /// Writes the pending autosave, or flushes what is due (mutex_ held by lock); false when there
  /// was nothing to do. The writer's step, and the autosave's own where no thread could start.
  bool WritePending(std::unique_lock<std::mutex>& lock);

  const std::string folder_;
  const std::string savePath_;
  const std::string storyStatePath_;
  Options options_;

  // Main thread.
  Slots slots_;
  bool autosaveOwed_ = false;

  // Whoever holds the writing turn (writing_).
  std::vector<SlotText> texts_;
  /// The reason every write is refused (the files could not be read), or "".
  std::string blocked_;
  /// The bytes of a file with a slot that did not read, to copy aside before it is next written.
  std::optional<std::string> copyBeforeWrite_;
  /// Whether StoryState.json holds an entry at each position.
  std::vector<bool> storyStateOnDisk_;

  // Guarded by mutex_.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Slots> pending_;
  bool writing_ = false;
  bool stop_ = false;
  bool flushToDisk_ = true;
  /// What the last write put on the disk, when not flushed yet.
  std::optional<Slots> unflushed_;
  std::chrono::steady_clock::time_point lastFlush_{};
  bool autosaveFailing_ = false;
  std::vector<Notice> notices_;

  std::thread writer_;
};

}  // namespace GameData::Scripts::Service
