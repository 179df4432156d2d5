#pragma once
// The shared id/value record of the character table and the save slots.
//
// The game's records belong to the root namespace of the data files (their binary class names
// carry no namespace); in C++ they are kept in GameData::Scripts::Model so they stay out of the
// global namespace.
#include <cstdint>
#include <string>

#include "engine/record/record.h"

namespace GameData::Scripts::Model {

struct Property {
  std::string Id;
  int32_t Value = 0;

  bool operator==(const Property&) const = default;
  /// XML: attributes Id and Value; binary class "Property".
  static const engine::rec::TypeDesc& Describe();
};

}  // namespace GameData::Scripts::Model
