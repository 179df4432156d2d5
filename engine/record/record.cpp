#include "engine/record/record.h"

namespace engine::rec {

const FieldDesc* TypeDesc::FindField(std::string_view fieldName) const {
  for (const FieldDesc& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

std::string TypeDesc::EnumName(int64_t value) const {
  for (const EnumValue& v : enumValues) {
    if (v.value == value) return v.name;
  }
  return {};
}

std::optional<int64_t> TypeDesc::EnumValueOf(std::string_view memberName) const {
  for (const EnumValue& v : enumValues) {
    if (v.name == memberName) return v.value;
  }
  return std::nullopt;
}

}  // namespace engine::rec
