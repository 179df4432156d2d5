#pragma once
// The lines a player has read, kept in "ReadLines.json" in the persistent folder across plays and
// launches (Model::ReadLines holds them and their file form). The file is read when the store
// opens; marks are written, replaced atomically, at most every few seconds of real time while new
// ones come (a player who reads on loses at most those seconds' marks to a crash; a bot that taps
// through thousands of lines a second writes the file no oftener) and whenever Save is called
// (the game calls it when a player may stop: the settings closed, the end of the run). A file that does not read is set aside as "ReadLines.json.broken" and the store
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
  /// Marks the line read; the file follows within kSaveEverySeconds of the first mark not yet
  /// written. now: real seconds from any fixed start (RealSeconds unless a test gives its own).
  void Mark(std::string_view chapterId, std::string_view plotId, double now = RealSeconds());
  /// Writes the file when kSaveEverySeconds passed since the oldest mark not yet written.
  void SaveIfDue(double now = RealSeconds());
  /// The system's steady clock in seconds: the marks' time, whatever the game's time does.
  static double RealSeconds();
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
