// libFuzzer target for the save file reader: any text reads as the three slots' records or fails
// with a reason; whatever reads is written as the save store writes the save file, and that text
// reads back and writes again to the same text.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/record/json_codec.h"
#include "fuzz/fuzz_support.h"
#include "game/model/save_data.h"
#include "game/service/save_store.h"

namespace {

using GameData::Scripts::Model::SaveData;

/// The save file's text read as records; nothing when it does not read.
std::optional<SaveData> Read(std::string_view text) {
  std::string problem;
  std::optional<nlohmann::ordered_json> json = engine::rec::ParseJson(text, &problem);
  SaveData data;
  if (!json || !engine::rec::FromJson(*json, data, &problem)) {
    if (problem.empty()) __builtin_trap();
    return std::nullopt;
  }
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  std::optional<SaveData> read = Read(nolt::fuzz::Text(data, size));
  if (!read) return 0;
  using GameData::Scripts::Service::SaveStore;
  const std::string text = SaveStore::FileText(*read).value();
  std::optional<SaveData> again = Read(text);
  if (!again || SaveStore::FileText(*again) != text) __builtin_trap();
  return 0;
}
