#pragma once
// The lines a player has read, kept in "ReadLines.json" in the persistent folder across plays and
// launches (Model::ReadLines holds them and their file form). The file is read when the store
// opens; marks are written, replaced atomically, at most every few seconds while new ones come
// (a player who reads on loses at most those seconds' marks to a crash) and whenever Save is
// called (the game calls it when a player may stop: the settings closed, the start menu, the end
// of the run). A file that does not read is set aside as "ReadLines.json.broken" and the store
// starts empty. Main thread only.
#include <string>
#include <string_view>

#include "game/model/read_lines.h"

namespace GameData::Scripts::Service {

class ReadLinesStore {
 public:
  static constexpr const char* kFileName = "ReadLines.json";
  /// Real seconds a new mark may wait before it is written.
  static constexpr double kSaveEverySeconds = 5;

  /// Reads folder/ReadLines.json when there is one.
  explicit ReadLinesStore(std::string folder);
  ~ReadLinesStore();
  ReadLinesStore(const ReadLinesStore&) = delete;
  ReadLinesStore& operator=(const ReadLinesStore&) = delete;

  const Model::ReadLines& Lines() const { return lines_; }
  bool IsRead(std::string_view chapterId, std::string_view plotId) const { return lines_.IsRead(chapterId, plotId); }
  /// Marks the line read, now being the real time in seconds; the file follows within
  /// kSaveEverySeconds of the first mark not yet written.
  void Mark(std::string_view chapterId, std::string_view plotId, double now);
  /// Writes the file when kSaveEverySeconds passed since the oldest mark not yet written.
  void SaveIfDue(double now);
  /// Writes the file when any mark is not written yet; false (logged) when it could not be.
  bool Save();

  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  Model::ReadLines lines_;
  bool unsaved_ = false;
  double unsavedSince_ = 0;
};

}  // namespace GameData::Scripts::Service
