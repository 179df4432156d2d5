#pragma once
// JSON form of described records, with members in description order (nlohmann::ordered_json).
//
//   record      {"<jsonName>": value, ...}        list      [item, ...]
//   optional    null when empty                   enum      "MemberName" (reads the number too)
//   Vec2/Vec3   {"x","y"[,"z"]}                   Color     {"r","g","b","a"}
//   string      text, "" when empty; null reads as empty
//   Single      the shortest number that reads back to the same float (1 is written 1.0)
//   object ref  through JsonRefHooks; without them null, read as "no object"
//
// Reading forgives what is absent (missing members keep their values, unknown members are ignored,
// null reads as an empty string, list or optional and leaves a record as it is) and is strict about
// types: a wrong JSON type, a non-integral or out-of-range integer or an unknown enum name fails with
// one line naming the path, e.g. "PlotItem.Dialog.Content: expected a string". Every failing call
// hands that line to *error when given, and otherwise writes it to the log as an error.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/record/record.h"

namespace engine::rec {

/// How ObjectRef fields are written and read (scene files map ids to paths); without hooks a ref is
/// written as null and read as "no object".
struct JsonRefHooks {
  std::function<nlohmann::ordered_json(ObjectId)> write;
  std::function<ObjectId(const nlohmann::ordered_json&)> read;
};

/// The JSON value of a described value. Values nested deeper than kMaxNestingDepth are written as null.
nlohmann::ordered_json ToJson(const TypeDesc& type, const void* value, const JsonRefHooks* hooks = nullptr);

/// Fills value from j. Members missing from j keep their current values; unknown members are ignored.
/// On a type mismatch returns false (value may then be partly filled) and reports the path.
bool FromJson(const TypeDesc& type, const nlohmann::ordered_json& j, void* value, std::string* error = nullptr,
              const JsonRefHooks* hooks = nullptr);

template <class T>
nlohmann::ordered_json ToJson(const T& value) {
  return ToJson(TypeOf<T>(), &value);
}

template <class T>
bool FromJson(const nlohmann::ordered_json& j, T& value, std::string* error = nullptr) {
  return FromJson(TypeOf<T>(), j, &value, error);
}

/// Parses JSON text without throwing; nullopt on malformed text or nesting deeper than kMaxNestingDepth.
std::optional<nlohmann::ordered_json> ParseJson(std::string_view text, std::string* error = nullptr);

/// The text of a JSON value, indented by `indent` spaces per level (-1: one line). Invalid UTF-8 in
/// strings is replaced by U+FFFD rather than thrown on.
std::string DumpJson(const nlohmann::ordered_json& j, int indent = 2);

}  // namespace engine::rec
