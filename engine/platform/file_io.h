#pragma once
// Whole-file reads with a size limit and whole-file writes that replace the old file atomically.
// Every file the project writes goes through WriteFileAtomic, so a crash, a full disk or a power
// loss at any instant leaves either the old file or the new one, never a torn one.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// How hard WriteFileAtomic works to make the new file survive a power loss.
enum class Durability {
  /// Flush the file and its folder to the disk before returning (saves, tables, bundles).
  Flush,
  /// Leave flushing to the system (benchmarks, scratch files). Still atomic against crashes.
  NoFlush,
};

/// What WriteFileAtomic does with a link at the path it writes.
enum class Links {
  /// The file the link names is replaced and the link stays (a save the player keeps elsewhere).
  Follow,
  /// The link itself is replaced by the new file and its target left alone (a tool's outputs,
  /// which must never land outside their folder).
  Replace,
};

/// Writes bytes to a temporary file in path's folder (".NAME.<pid>.<n>.tmp", locked while it is
/// written), flushes it, renames it over path and flushes the folder. An existing file keeps its permission bits. On failure the old file is
/// untouched, no temporary is left behind, false is returned and *error (when given) says
/// "cannot write \"path\": reason" with the system's reason.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                     Durability durability = Durability::Flush, Links links = Links::Follow);

/// Deletes the temporaries that WriteFileAtomic left beside path in writes that never finished (a
/// process killed mid-write, in this boot or an earlier one, in this container or another). A
/// write holds a lock on its temporary while it lasts, so the test needs no process id: a
/// temporary nobody holds is stale, one under way stays. Returns how many went.
int RemoveStaleTemporaries(const std::string& path);

/// Makes SIGTERM, SIGINT and SIGHUP remove the temporaries of this process's writes under way
/// before they end it (by the signal's own default action, so its parent sees how it ended).
/// StartProgram (engine/platform/program.h) calls it.
void RemoveTemporariesOnTermination();

/// Reads the whole regular file at path into *out. Refuses folders, devices, pipes and files
/// larger than maxBytes (so an endless device or a huge file cannot exhaust memory). On failure
/// returns false and *error (when given) says "cannot read \"path\": reason".
bool ReadFileLimited(const std::string& path, size_t maxBytes, std::string* out, std::string* error = nullptr);

}  // namespace engine
