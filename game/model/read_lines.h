#pragma once
// The lines a player has read, across plays and launches: what the skip of read lines passes.
// A line (or narration, or book page) counts as read once the player has gone on from it. Lines
// are known by chapter and plot id ("c1" and "c1-p3"), which the converter keeps stable across
// edits of the story's text.
//
// The file form is JSON: {"Version": 1, "Read": ["c1/c1-p3", …]}, in the order the lines were
// first read.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace GameData::Scripts::Model {

class ReadLines {
 public:
  bool IsRead(std::string_view chapterId, std::string_view plotId) const;
  /// Marks the line read; true when it was not before.
  bool Mark(std::string_view chapterId, std::string_view plotId);
  size_t Size() const { return order_.size(); }

  /// The file's text.
  std::string ToText() const;
  /// The lines a file's text holds; nothing, with *why, for a text that is not such a file.
  /// Entries that are not "chapter/plot" are skipped.
  static std::optional<ReadLines> FromText(std::string_view text, std::string* why);

 private:
  static std::string Key(std::string_view chapterId, std::string_view plotId);
  /// The keys in the order read; a deque, so the set's views of them stay valid as it grows.
  std::deque<std::string> order_;
  std::unordered_set<std::string_view> read_;
};

}  // namespace GameData::Scripts::Model
