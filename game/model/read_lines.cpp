/*
 * Keeps a set of "chapter/plot" keys and turns it into JSON text and back. Mark adds a key to the
 * ordered deque and to the lookup set, IsRead asks the set, ToText writes the deque's order, and
 * FromText replays a parsed list through Mark.
 */
#include "game/model/read_lines.h"

#include <cstdint>

#include "engine/record/json_codec.h"
#include "engine/record/record.h"

namespace GameData::Scripts::Model {
namespace {

/// The file as written.
struct ReadLinesFile {
  int32_t Version = 1;
  std::vector<std::string> Read;

  static const engine::rec::TypeDesc& Describe() {
    static const engine::rec::TypeDesc& desc = engine::rec::RecordBuilder<ReadLinesFile>("ReadLines")
                                                   .Field("Version", &ReadLinesFile::Version)
                                                   .Field("Read", &ReadLinesFile::Read)
                                                   .Build();
    return desc;
  }
};

}  // namespace

std::string ReadLines::Key(std::string_view chapterId, std::string_view plotId) {
  std::string key;
  key.reserve(chapterId.size() + 1 + plotId.size());
  key.append(chapterId).append("/").append(plotId);
  return key;
}

bool ReadLines::IsRead(std::string_view chapterId, std::string_view plotId) const {
  return read_.count(Key(chapterId, plotId)) > 0;
}

bool ReadLines::Mark(std::string_view chapterId, std::string_view plotId) {
  std::string key = Key(chapterId, plotId);
  if (read_.contains(key)) return false;
  // The key goes into the deque first because the set must view the stored string; a view of the
  // local one would dangle after the return.
  order_.push_back(std::move(key));
  read_.insert(order_.back());
  return true;
}

std::string ReadLines::ToText() const {
  ReadLinesFile file;
  file.Read.assign(order_.begin(), order_.end());
  return engine::rec::DumpJson(engine::rec::ToJson(file), -1);
}

std::optional<ReadLines> ReadLines::FromText(std::string_view text, std::string* why) {
  std::optional<nlohmann::ordered_json> json = engine::rec::ParseJson(text, why);
  if (!json) return std::nullopt;
  ReadLinesFile file;
  if (!json->is_object() || !engine::rec::FromJson(*json, file, why)) {
    // Fills in a reason only when none was written, as for "[]", where FromJson is not run.
    if (why && why->empty()) *why = "it is not a JSON object";
    return std::nullopt;
  }
  ReadLines lines;
  for (const std::string& key : file.Read) {
    const size_t slash = key.find('/');
    // Skips "c1", "/p" and "c1/". A repeated key is dropped by Mark, so its first position counts.
    if (slash == std::string::npos || slash == 0 || slash + 1 == key.size()) continue;
    lines.Mark(std::string_view(key).substr(0, slash), std::string_view(key).substr(slash + 1));
  }
  return lines;
}

}  // namespace GameData::Scripts::Model
