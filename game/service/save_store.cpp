/*
 * Holds the save slots in memory and writes them out whole, with a second file for story state. A
 * slot is not altered once made, only replaced, so copying the list gives a cheap snapshot to
 * write while play goes on. Save and Flush write on the calling thread; Autosave leaves its
 * snapshot in pending_ for the writer thread. A turn, marked by writing_ and ended by GiveTurn,
 * keeps writes from overlapping. A fingerprint of the archive ties each story state to the save it
 * belongs to.
 */
#include "game/service/save_store.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/record/json_codec.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Service {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using NoltFramework::Util::NoltLog;
using Clock = std::chrono::steady_clock;

// Files already written carry these names: with either list renamed, ReadDocument would move them
// aside as unusable. JoinSaveData spells "ArchiveList" out again in its literals, so the two must
// change together.
constexpr const char* kArchiveListMember = "ArchiveList";
constexpr const char* kSlotsMember = "Slots";
constexpr const char* kArchiveMember = "Archive";
constexpr const char* kStateMember = "State";
/// The writer thread's niceness: above the game's own threads.
constexpr int kWriterNice = 10;
/// How an archive stands in the indented file: two levels down.
constexpr const char* kSlotIndent = "    ";

/// MurmurHash64A over the bytes taken little-endian, so a fingerprint is the same on every machine.
uint64_t Hash64(std::string_view bytes) {
  // Stored fingerprints depend on these constants and on the order of the steps; after any change
  // to them the story states on disk no longer match their archives.
  constexpr uint64_t m = 0xc6a4a7935bd1e995ULL;
  constexpr int r = 47;
  uint64_t h = 0x9747b28cULL ^ (bytes.size() * m);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  for (; left >= 8; left -= 8, p += 8) {
    uint64_t k = 0;
    // Goes from the highest byte down, so p[0] ends in the lowest bits whatever the machine's byte
    // order: bytes 01 02 followed by zeros give 0x0201.
    for (int i = 7; i >= 0; --i) k = (k << 8) | p[i];
    k *= m;
    k ^= k >> r;
    k *= m;
    h ^= k;
    h *= m;
  }
  if (left > 0) {
    // Mixes in the last one to seven bytes: with three left, p[2] is shifted by 16 bits, p[1] by 8
    // and p[0] by none.
    for (size_t i = left; i-- > 0;) h ^= static_cast<uint64_t>(p[i]) << (8 * i);
    h *= m;
  }
  h ^= h >> r;
  h *= m;
  h ^= h >> r;
  return h;
}

std::string Fingerprint(std::string_view compactArchive) {
  // Sixteen hexadecimal digits and the terminator. Zero padding keeps the width fixed, so
  // fingerprints can be compared as text.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Hash64(compactArchive)));
  return text;
}

/// Each line of an indented JSON text led by lead (strings hold no raw line breaks).
std::string Indented(std::string_view text, std::string_view lead) {
  // The lead goes before the first line and after each break: "a\nb" led by two spaces becomes "
  // a\n  b". The last piece, which has no break after it, is added behind the loop.
  std::string out;
  out.reserve(text.size() + text.size() / 4 + lead.size());
  out += lead;
  size_t from = 0;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', from)) {
    out.append(text, from, at + 1 - from);
    out += lead;
    from = at + 1;
  }
  out.append(text, from);
  return out;
}

/// An archive's compact JSON text ("null" for an empty position): what its fingerprint is of.
std::string CompactArchive(const Model::Archive* archive) {
  return archive ? engine::rec::DumpJson(engine::rec::ToJson(*archive), -1) : "null";
}

/// An archive's text as it stands in the indented file, every line led by four spaces.
std::string IndentedArchive(const Model::Archive* archive) {
  return Indented(archive ? engine::rec::DumpJson(engine::rec::ToJson(*archive), 2) : "null", kSlotIndent);
}

/// SaveData.json's text from the archives' texts: the form nlohmann::json writes with two spaces
/// a level, or compact when that would pass the read limit; nothing (*why says so) when even the
/// compact form would.
std::optional<std::string> JoinSaveData(size_t count, const std::function<const std::string&(size_t)>& indented,
                                        const std::function<const std::string&(size_t)>& compact, std::string* why) {
  // Written out by hand, because the general form would leave a blank line between the brackets.
  if (count == 0) return std::string("{\n  \"ArchiveList\": []\n}\n");
  // head, then each archive's text, separated, then tail; bytes: the texts and separators.
  auto joined = [count](std::string_view head, const std::function<const std::string&(size_t)>& textOf,
                        std::string_view separator, std::string_view tail, size_t bytes) {
    std::string text(head);
    text.reserve(head.size() + bytes + tail.size());
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) text += separator;
      text += textOf(i);
    }
    text += tail;
    return text;
  };
  // An upper bound for head and tail together: they take 28 bytes in the indented form and 19 in
  // the compact one.
  constexpr size_t kFrame = 32;  // the root object around the list
  size_t indentedBytes = 0;
  // Counts a separator for the last archive too, so the sum errs on the high side: three texts of
  // 100 bytes count as 306 but take 304.
  for (size_t i = 0; i < count; ++i) indentedBytes += indented(i).size() + 2;
  if (indentedBytes + kFrame <= SaveStore::kMaxFileBytes) {
    return joined("{\n  \"ArchiveList\": [\n", indented, ",\n", "\n  ]\n}\n", indentedBytes);
  }
  // Reached only when the indented form is too large, so compact texts are not asked for here in
  // the ordinary case.
  size_t compactBytes = 0;
  for (size_t i = 0; i < count; ++i) compactBytes += compact(i).size() + 1;
  if (compactBytes + kFrame > SaveStore::kMaxFileBytes) {
    *why = "the save file would hold " + std::to_string(compactBytes) + " bytes even written compactly, more than the " +
           std::to_string(SaveStore::kMaxFileBytes) + " that can be read back";
    return std::nullopt;
  }
  return joined("{\"ArchiveList\":[", compact, ",", "]}\n", compactBytes);
}

/// What reading one file found.
struct FileRead {
  // The states call for different handling: Missing starts empty, Denied blocks saving, and
  // Unusable has the file moved aside.
  enum class State { Missing, Read, Denied, Unusable } state = State::Missing;
  std::string text;
  std::string problem;
};

FileRead ReadWhole(const std::string& path) {
  FileRead file;
  std::error_code ec;
  // The link itself is examined, not its target, so a link that leads nowhere counts as a file
  // that is there and not as Missing.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec == std::errc::permission_denied) {
    file.state = FileRead::State::Denied;
    file.problem = "cannot read \"" + path + "\": " + ec.message();
    return file;
  }
  if (!fs::exists(status)) return file;
  // The reader says why it failed only in words: a permission error is told apart here, since it
  // must leave the file alone.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // O_NONBLOCK keeps the open above from hanging on a named pipe without a writer. Other failures
  // fall through to the reader, which words the reason.
  if (fd < 0 && (errno == EACCES || errno == EPERM)) {
    file.state = FileRead::State::Denied;
    file.problem = "cannot read \"" + path + "\": " + std::strerror(errno);
    return file;
  }
  if (fd >= 0) ::close(fd);
  file.state = engine::ReadFileLimited(path, SaveStore::kMaxFileBytes, &file.text, &file.problem)
                   ? FileRead::State::Read
                   : FileRead::State::Unusable;
  return file;
}

/// The first name of path + ".corrupt", ".corrupt.1", ".corrupt.2", … that names nothing yet.
std::string FreeAsideName(const std::string& path) {
  // With ".corrupt" and ".corrupt.1" taken this gives ".corrupt.2". A free name is needed because
  // a rename onto an existing file would replace it. Dangling links count as taken.
  const std::string lead = path + SaveStore::kAsideSuffix;
  std::string name = lead;
  std::error_code ec;
  for (int n = 1; fs::exists(fs::symlink_status(name, ec)); ++n) name = lead + "." + std::to_string(n);
  return name;
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

// The order matters: the write function and the folder are ready first, leftover temporaries go
// before this run makes its own, and the files are read before the writer thread starts, so that
// reading needs no turn.
SaveStore::SaveStore(std::string folder, Options options)
    : folder_(std::move(folder)),
      savePath_((fs::path(folder_) / kSaveFileName).string()),
      storyStatePath_((fs::path(folder_) / kStoryStateFileName).string()),
      options_(std::move(options)),
      flushToDisk_(options_.flushToDisk) {
  // Replace calls this function without testing it, so an empty one has to be filled in here.
  if (!options_.write) {
    options_.write = [](const std::string& path, std::string_view bytes, std::string* error,
                        engine::Durability durability) { return engine::WriteFileAtomic(path, bytes, error, durability); };
  }
  lastFlush_ = Clock::now() - options_.flushEvery;  // the first autosave is flushed
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) NoltLog::LogError("SaveStore: cannot make the save folder \"" + folder_ + "\": " + ec.message());
  int removed = 0;
  for (const std::string* path : {&savePath_, &storyStatePath_}) removed += engine::RemoveStaleTemporaries(*path);
  if (removed > 0) {
    NoltLog::LogWarn("SaveStore: removed " + std::to_string(removed) +
                     " unfinished save(s) left by a game that stopped while saving");
  }
  ReadFiles();
  try {
    writer_ = std::thread([this] { Writer(); });
  } catch (const std::system_error& e) {
    // A platform without threads (a page not served cross-origin isolated): the autosave is then
    // written on the main thread when it is handed over.
    NoltLog::Log(std::string("SaveStore: no writer thread (") + e.what() + "); autosaves are written at once");
  }
}

// Flush writes a waiting autosave on this thread before the writer is told to stop. stop_ is set
// under the mutex, so the writer cannot check it, miss the notification and then sleep on. Without
// a writer thread there is nothing to join.
SaveStore::~SaveStore() {
  Flush();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void SaveStore::Reload() {
  // Without an argument this also waits until a pending autosave has been written; otherwise the
  // files would be read back without it.
  TakeTurn();
  ReadFiles();
  // The empty slot list says that nothing was written, so the flush bookkeeping stays as it is.
  GiveTurn(Result{}, false, {});
}

// Null stands both for a position past the end and for an empty slot. The pointer is good until
// that slot is replaced or the files are read again.
const Model::Archive* SaveStore::ArchiveAt(size_t slot) const {
  if (slot >= slots_.size() || !slots_[slot]->archive) return nullptr;
  return &*slots_[slot]->archive;
}

const nlohmann::ordered_json& SaveStore::StoryStateAt(size_t slot) const {
  static const Json none;
  return slot < slots_.size() ? slots_[slot]->storyState : none;
}

Model::SaveData SaveStore::Records() const {
  Model::SaveData data;
  data.ArchiveList.reserve(slots_.size());
  // An empty position turns into a default Archive to keep the numbering, so emptiness has to be
  // asked of ArchiveAt.
  for (const SlotPtr& slot : slots_) data.ArchiveList.push_back(slot->archive.value_or(Model::Archive{}));
  return data;
}

// The new slot goes into slots_ first, because the whole list is what gets written; a failed write
// puts the former list back, so memory does not claim a save that failed.
SaveStore::Result SaveStore::Save(int32_t slot, Model::Archive archive, nlohmann::ordered_json storyState) {
  if (slot < 0 || slot >= kSlotCount) {
    return {Problem::WriteFailed, "there is no slot " + std::to_string(slot)};
  }
  const Slots before = slots_;
  auto saved = std::make_shared<const Slot>(Slot{std::move(archive), std::move(storyState)});
  const auto position = static_cast<size_t>(slot);
  // Positions must not hold a null pointer, as readers follow it unchecked, so those added are
  // filled with the new slot: with one slot present, saving to 3 also puts it at 1 and 2.
  if (slots_.size() <= position) slots_.resize(position + 1, saved);
  slots_[position] = std::move(saved);

  std::optional<Slots> dropped;
  // A waiting autosave is taken out of the queue: slots_ already contains it, so the write below
  // carries it along.
  TakeTurn(&dropped);
  Result result = WriteFiles(slots_, true);
  // The turn goes back after a failure too; otherwise the writer and later calls would wait
  // forever.
  GiveTurn(result, true, slots_);
  if (!result) {
    slots_ = before;
    // The autosave this write would have carried goes back to the writer.
    if (dropped) {
      std::lock_guard lock(mutex_);
      if (!pending_) pending_ = slots_;
      changed_.notify_all();
    }
  }
  return result;
}

bool SaveStore::AutosaveWanted() const {
  // Only the main thread changes blocked_ (reading the files), so it reads it here freely.
  if (!autosaveOwed_ || !blocked_.empty()) return false;
  std::lock_guard lock(mutex_);
  // False while a snapshot waits or a write is under way, so autosaves are not prepared faster
  // than they can be written.
  return !pending_ && !writing_;
}

void SaveStore::Autosave(Model::Archive archive, nlohmann::ordered_json storyState) {
  autosaveOwed_ = false;
  auto saved = std::make_shared<const Slot>(Slot{std::move(archive), std::move(storyState)});
  if (slots_.empty()) {
    slots_.push_back(std::move(saved));
  } else {
    slots_[0] = std::move(saved);
  }
  {
    std::lock_guard lock(mutex_);
    // Replaces a snapshot the writer has not fetched yet; nothing is lost, since the newer list
    // holds the other slots as well.
    pending_ = slots_;
  }
  changed_.notify_all();
  // With no writer thread the snapshot is written here. WritePending expects the lock held and
  // lets go of it while writing.
  if (!writer_.joinable()) {
    std::unique_lock lock(mutex_);
    WritePending(lock);
  }
}

SaveStore::Result SaveStore::Flush() {
  std::optional<Slots> dropped;
  TakeTurn(&dropped);
  bool unflushed = false;
  {
    std::lock_guard lock(mutex_);
    // Read once the turn is held, so a write that was just finishing has already recorded whether
    // it still needs a flush.
    unflushed = unflushed_.has_value();
  }
  if (!dropped && !unflushed) {
    // The turn was taken to look, and has to be given back even though nothing is written.
    GiveTurn(Result{}, false, {});
    return {};
  }
  Result result = WriteFiles(slots_, true);
  GiveTurn(result, true, slots_);
  if (!result) NoltLog::LogError("SaveStore: the saves could not be flushed to the disk: " + result.reason);
  return result;
}

// Returning means that no write is waiting or running, not that the last one succeeded or was
// flushed.
void SaveStore::WaitForWriter() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_ && !writing_; });
}

void SaveStore::SetFlushToDisk(bool flush) {
  std::lock_guard lock(mutex_);
  flushToDisk_ = flush;
}

std::vector<SaveStore::Notice> SaveStore::TakeNotices() {
  std::lock_guard lock(mutex_);
  // Leaves the list empty, so each notice is handed out once.
  return std::exchange(notices_, {});
}

// With pending given, waits for the running write alone and takes the queued snapshot over;
// without it, waits until the writer has dealt with that snapshot too. The test and the setting of
// writing_ happen under one lock, so two threads cannot both get the turn.
void SaveStore::TakeTurn(std::optional<Slots>* pending) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this, pending] { return !writing_ && (pending || !pending_); });
  if (pending) *pending = std::exchange(pending_, std::nullopt);
  writing_ = true;
}

void SaveStore::GiveTurn(const Result& written, bool durable, const Slots& slots, bool autosave) {
  {
    std::lock_guard lock(mutex_);
    writing_ = false;
    // Told once when autosaves start failing, not at every tap while they fail.
    if (autosave && !written && !autosaveFailing_) {
      autosaveFailing_ = true;
      NoltLog::LogError("SaveStore: an autosave was not written: " + written.reason);
      notices_.push_back({Notice::Kind::AutosaveFailed, written.reason, 0, written.problem});
    } else if (autosave && written && autosaveFailing_) {
      autosaveFailing_ = false;
      NoltLog::Log("SaveStore: autosaves reach the disk again");
    }
    // An unflushed write keeps its snapshot, which the writer later writes again with a flush; a
    // durable one, or any write while flushing is switched off, clears it. Failures and empty
    // lists leave both fields alone.
    if (written && !slots.empty()) {
      if (durable || !flushToDisk_) {
        lastFlush_ = Clock::now();
        unflushed_.reset();
      } else {
        unflushed_ = slots;
      }
    }
  }
  // Wakes all waiters, since those wanting a turn, those in WaitForWriter and the writer thread
  // wait on one condition for different things.
  changed_.notify_all();
}

// Loops between three cases: someone else has the turn, there is something to write, or it can
// sleep. The niceness applies to this thread alone, because Linux accepts a thread id there.
void SaveStore::Writer() {
  // Background work: on a busy machine the game's own frames come first.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWriterNice);
  std::unique_lock lock(mutex_);
  for (;;) {
    if (writing_) {
      changed_.wait(lock);
      continue;
    }
    // The lock was released during the write, so everything is checked again before sleeping.
    if (WritePending(lock)) continue;
    // Tested after the pending work, so a snapshot still waiting is written before the thread
    // ends.
    if (stop_) return;
    if (unflushed_) {
      // Sleeps no longer than until the unflushed snapshot falls due; a new autosave or a stop
      // wakes it sooner.
      changed_.wait_until(lock, lastFlush_ + options_.flushEvery);
    } else {
      changed_.wait(lock);
    }
  }
}

// Called with the lock held and returns with it held, but writes without it, so the main thread
// can queue snapshots meanwhile. True means a write was attempted, whether or not it succeeded.
bool SaveStore::WritePending(std::unique_lock<std::mutex>& lock) {
  const bool flushDue = unflushed_ && Clock::now() >= lastFlush_ + options_.flushEvery;
  if (!pending_ && !flushDue) return false;
  const bool autosave = pending_.has_value();
  Slots slots = autosave ? std::exchange(pending_, std::nullopt).value() : *unflushed_;
  // With flushEvery at 30 seconds and the last flush at 100, an autosave at 110 is written
  // unflushed; at 130 the same snapshot is written again with a flush, unless a newer autosave
  // takes its place.
  const bool durable = flushDue || Clock::now() >= lastFlush_ + options_.flushEvery;
  // Set before the lock is released, so no other thread can take the turn in between.
  writing_ = true;
  lock.unlock();
  const Result result = WriteFiles(slots, durable);
  // GiveTurn locks the mutex itself, so the lock may be taken back only after it.
  GiveTurn(result, durable, slots, true);
  lock.lock();
  // A flush that fails is tried again a period later, not at once.
  if (!result && !autosave) lastFlush_ = Clock::now();
  return true;
}

// Locks the mutex, so it must not be called with it held; GiveTurn adds its notice directly for
// that reason.
void SaveStore::Notify(Notice notice) {
  std::lock_guard lock(mutex_);
  notices_.push_back(std::move(notice));
}

bool SaveStore::Replace(const std::string& path, std::string_view bytes, bool durable, std::string* error) {
  bool flush = false;
  {
    std::lock_guard lock(mutex_);
    // The setting can change on another thread, so it is read under the lock; the write itself
    // runs outside it.
    flush = durable && flushToDisk_;
  }
  return options_.write(path, bytes, error, flush ? engine::Durability::Flush : engine::Durability::NoFlush);
}

// An empty result means the file still stands under its own name, and the caller has to block
// writing to keep it from being replaced.
std::optional<std::string> SaveStore::MoveAside(const std::string& path, const std::string& problem) {
  const std::string aside = FreeAsideName(path);
  std::error_code ec;
  // Moved, not copied: the bytes stay exactly as they were, whatever their size.
  fs::rename(path, aside, ec);
  if (ec) {
    NoltLog::LogError("SaveStore: \"" + path + "\" cannot be used (" + problem + ") nor moved aside to \"" + aside +
                      "\" (" + ec.message() + "); it was left as it is");
    return std::nullopt;
  }
  NoltLog::LogError("SaveStore: \"" + path + "\" cannot be used (" + problem + "); it was kept as \"" + aside +
                    "\" and a fresh one is started");
  Notify({Notice::Kind::SetAside, FileName(aside)});
  return aside;
}

// An empty result covers a file that is missing, denied or unusable; blocked_ tells whether
// writing must stop. The document returned is an object that holds list as an array.
std::optional<nlohmann::ordered_json> SaveStore::ReadDocument(const std::string& path, const char* list,
                                                              std::string* bytes) {
  FileRead file = ReadWhole(path);
  if (file.state == FileRead::State::Missing) return std::nullopt;
  if (file.state == FileRead::State::Denied) {
    blocked_ = file.problem + "; the save files are left as they are and nothing can be saved";
    NoltLog::LogError("SaveStore: " + blocked_);
    Notify({Notice::Kind::Unreadable, file.problem});
    return std::nullopt;
  }
  std::string problem = file.problem;
  std::optional<Json> document;
  if (file.state == FileRead::State::Read) {
    document = engine::rec::ParseJson(file.text, &problem);
    if (!document) {
      problem = "it is not JSON: " + problem;
    } else if (const auto member = document->is_object() ? document->find(list) : document->end();
               member == document->end() || !member->is_array()) {
      problem = std::string("it has no \"") + list + "\" list";
      document.reset();
    }
  }
  if (document) {
    if (bytes) *bytes = std::move(file.text);
    return document;
  }
  if (!MoveAside(path, problem)) {
    // Blocks later saves, which would otherwise replace the file that could not be moved.
    blocked_ = "\"" + path + "\" cannot be used (" + problem + ") nor moved aside";
    Notify({Notice::Kind::Unreadable, problem});
  }
  return std::nullopt;
}

// Rebuilds the whole state from disk, so it must run with the turn held or before the writer
// thread starts.
void SaveStore::ReadFiles() {
  slots_.clear();
  texts_.clear();
  blocked_.clear();
  copyBeforeWrite_.reset();
  storyStateOnDisk_.clear();

  std::string saveBytes;
  std::optional<Json> document = ReadDocument(savePath_, kArchiveListMember, &saveBytes);
  // With the save file out of reach the story state has no archives to match, and it is left
  // unread.
  if (!blocked_.empty()) return;
  if (document) {
    const Json& list = (*document)[kArchiveListMember];
    for (size_t position = 0; position < list.size(); ++position) {
      Slot slot;
      if (!list[position].is_null()) {
        Model::Archive archive;
        std::string why;
        if (engine::rec::FromJson(list[position], archive, &why)) {
          slot.archive = std::move(archive);
        } else {
          NoltLog::LogError("SaveStore: slot " + std::to_string(position) + " of \"" + savePath_ +
                            "\" does not read (" + why + "); the file is copied aside before it is next written");
          Notify({Notice::Kind::SlotUnreadable, "", static_cast<int32_t>(position)});
          // The bytes are those of the whole file, so one copy serves however many slots fail.
          if (!copyBeforeWrite_) copyBeforeWrite_ = saveBytes;
        }
      }
      // Empty and unreadable entries are added as well, so that a slot's number stays its position
      // in the file.
      slots_.push_back(std::make_shared<const Slot>(std::move(slot)));
    }
  }

  // The story state: never costs a slot; a file that is no such file is kept aside all the same.
  std::optional<Json> states = ReadDocument(storyStatePath_, kSlotsMember, nullptr);
  if (!states) return;
  Json& entries = (*states)[kSlotsMember];
  storyStateOnDisk_.assign(entries.size(), false);
  for (size_t position = 0; position < entries.size(); ++position) {
    Json& entry = entries[position];
    if (entry.is_null()) continue;
    // Noted before the match is tested: a state that belongs to another save is on disk too, and
    // the next write has to replace it.
    storyStateOnDisk_[position] = true;
    // The fingerprint is taken of the archive as read and dumped again, not of the file's bytes,
    // so the indentation of the file does not affect the match.
    const auto fingerprint = entry.is_object() ? entry.find(kArchiveMember) : entry.end();
    const bool matches = fingerprint != entry.end() && fingerprint->is_string() && position < slots_.size() &&
                         slots_[position]->archive &&
                         fingerprint->get_ref<const std::string&>() == Fingerprint(CompactText(position, slots_[position]));
    if (!matches) {
      NoltLog::LogWarn("SaveStore: the story state of slot " + std::to_string(position) +
                       " belongs to another save of that slot; the slot is read without it");
      continue;
    }
    // Slots are shared as const, so the state is added to a copy that then takes the slot's place.
    Slot slot = *slots_[position];
    slot.storyState = entry.contains(kStateMember) ? std::move(entry[kStateMember]) : Json();
    slots_[position] = std::make_shared<const Slot>(std::move(slot));
    texts_[position].of = slots_[position];  // the same archive: its texts stand
  }
}

// The text is kept with the slot it was made from. A slot does not change once made, so the same
// pointer means the same text: after an autosave only position 0 is dumped again. Use the returned
// reference before asking for another position, since texts_ may grow.
const std::string& SaveStore::CompactText(size_t position, const SlotPtr& slot) {
  if (texts_.size() <= position) texts_.resize(position + 1);
  SlotText& text = texts_[position];
  if (text.of != slot) text = SlotText{slot};
  if (!text.compact) text.compact = CompactArchive(slot->archive ? &*slot->archive : nullptr);
  return *text.compact;
}

const std::string& SaveStore::IndentedText(size_t position, const SlotPtr& slot) {
  if (texts_.size() <= position) texts_.resize(position + 1);
  SlotText& text = texts_[position];
  // Starting a new entry drops the compact text as well, so the two forms cannot come from
  // different slots.
  if (text.of != slot) text = SlotText{slot};
  if (!text.indented) text.indented = IndentedArchive(slot->archive ? &*slot->archive : nullptr);
  return *text.indented;
}

std::optional<std::string> SaveStore::SaveDataText(const Slots& slots, std::string* why) {
  return JoinSaveData(
      slots.size(), [&](size_t i) -> const std::string& { return IndentedText(i, slots[i]); },
      [&](size_t i) -> const std::string& { return CompactText(i, slots[i]); }, why);
}

std::optional<std::string> SaveStore::FileText(const Model::SaveData& data, std::string* why) {
  std::vector<std::string> indented, compact;
  for (const Model::Archive& archive : data.ArchiveList) indented.push_back(IndentedArchive(&archive));
  // JoinSaveData writes its reason through the pointer without testing it, so a null why is
  // replaced by this string.
  std::string unused;
  return JoinSaveData(
      data.ArchiveList.size(), [&](size_t i) -> const std::string& { return indented[i]; },
      [&](size_t i) -> const std::string& {
        // Filled at the first request, which comes only when the indented form is too large.
        if (compact.empty()) {
          for (const Model::Archive& archive : data.ArchiveList) compact.push_back(CompactArchive(&archive));
        }
        return compact[i];
      },
      why ? why : &unused);
}

// An empty result has two meanings, told apart by needed: false means there is no state to write,
// true means the text would be too large.
std::optional<std::string> SaveStore::StoryStateText(const Slots& slots, std::string* why, bool* needed) {
  *needed = false;
  // Looks at the longer of the two lists, because a state on disk has to be cleared too: if slot 1
  // had one and was saved again without it, the file is rewritten with null there.
  for (size_t i = 0; i < std::max(slots.size(), storyStateOnDisk_.size()); ++i) {
    const bool has = i < slots.size() && !slots[i]->storyState.is_null() && slots[i]->archive;
    const bool had = i < storyStateOnDisk_.size() && storyStateOnDisk_[i];
    if (has || had) *needed = true;
  }
  if (!*needed) return std::nullopt;
  Json entries = Json::array();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i]->storyState.is_null() || !slots[i]->archive) {
      entries.push_back(nullptr);
      continue;
    }
    entries.push_back(
        Json{{kArchiveMember, Fingerprint(CompactText(i, slots[i]))}, {kStateMember, slots[i]->storyState}});
  }
  const Json document = {{kSlotsMember, std::move(entries)}};
  std::string text = engine::rec::DumpJson(document, 2) + "\n";
  if (text.size() > kMaxFileBytes) text = engine::rec::DumpJson(document, -1) + "\n";
  if (text.size() > kMaxFileBytes) {
    *why = "the story state would hold " + std::to_string(text.size()) + " bytes even written compactly, more than the " +
           std::to_string(kMaxFileBytes) + " that can be read back";
    return std::nullopt;
  }
  return text;
}

// Needs the turn, as it uses the cached texts and the read state. Both texts are built before the
// disk is touched, so one that is too large leaves both files as they were.
SaveStore::Result SaveStore::WriteFiles(const Slots& slots, bool durable) {
  if (!blocked_.empty()) return {Problem::NoAccess, blocked_};
  std::string why;
  std::optional<std::string> saveText = SaveDataText(slots, &why);
  if (!saveText) return {Problem::TooLarge, why};
  bool needed = false;
  std::optional<std::string> stateText = StoryStateText(slots, &why, &needed);
  if (needed && !stateText) return {Problem::TooLarge, why};

  std::error_code ec;
  fs::create_directories(folder_, ec);
  std::string error;
  if (copyBeforeWrite_) {
    const std::string aside = FreeAsideName(savePath_);
    // Flushed whatever durable says, because the write further down replaces the original. The
    // copy is forgotten only once it has been written; until then each save stops here and tries
    // again.
    if (!Replace(aside, *copyBeforeWrite_, true, &error)) {
      return {Problem::WriteFailed, "the file with a slot that does not read cannot be copied aside: " + error};
    }
    NoltLog::LogWarn("SaveStore: \"" + savePath_ + "\" with a slot that does not read was copied to \"" + aside + "\"");
    Notify({Notice::Kind::SetAside, FileName(aside)});
    copyBeforeWrite_.reset();
  }
  if (needed) {
    // The state goes first. If the save file is not written afterwards, a changed slot's old
    // archive no longer fits the new fingerprint, and it is read back without state instead of
    // with the wrong one.
    if (!Replace(storyStatePath_, *stateText, durable, &error)) return {Problem::WriteFailed, error};
    // Describes the state file alone, so it is updated before the save file is tried.
    storyStateOnDisk_.assign(slots.size(), false);
    for (size_t i = 0; i < slots.size(); ++i) storyStateOnDisk_[i] = !slots[i]->storyState.is_null() && slots[i]->archive;
  }
  if (!Replace(savePath_, *saveText, durable, &error)) return {Problem::WriteFailed, error};
  return {};
}

}  // namespace GameData::Scripts::Service
