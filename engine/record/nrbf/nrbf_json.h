#pragma once
// A readable JSON view of a payload, for dumps and tools (not meant to be read back).
#include <nlohmann/json.hpp>

#include "engine/record/nrbf/nrbf_value.h"

namespace engine::nrbf {

/// The document as JSON: "header", "libraries" (id → name), "root" with every object shown where it
/// is first reached ({"$id", "$class", "$library", members…}, arrays as {"$id", "$element", "items"}),
/// later references and cycles as {"$ref": id}, and "objects" (by id) for whatever the root does not
/// reach or nests too deep to show in place.
nlohmann::ordered_json ToJson(const Document& document);

}  // namespace engine::nrbf
