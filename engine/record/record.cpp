/*
 * Looks up fields and enum members by scanning the description's lists in order, so the first
 * match wins. FieldValue hides whether a field is a member, used in place, or a property, whose
 * getter fills a temporary that reaches a record only when Commit runs the setter. CopyFields
 * relies on this to read from one record and commit into another.
 */
#include "engine/record/record.h"

#include <charconv>
#include <cmath>

#include "engine/core/log.h"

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

FieldValue::FieldValue(const FieldDesc& field, const void* record) : field_(&field) {
  if (!field.IsProperty()) {
    value_ = const_cast<void*>(field.In(record));
    return;
  }
  if (!field.type->ops.make) return;
  // temp_ owns the property's value and value_ only points into it; for a member temp_ stays null,
  // which is how Commit tells the two apart.
  temp_ = field.type->ops.make();
  value_ = temp_.get();
  field.get(record, value_);
}

void FieldValue::Commit(void* record) const {
  if (temp_) field_->set(record, value_);
}

void CopyFields(const TypeDesc& type, const void* src, void* dst) {
  for (const FieldDesc& f : type.fields) {
    if (f.IsProperty()) {
      FieldValue v(f, src);
      if (v.Get()) {
        v.Commit(dst);
      } else {
        Log::Error("CopyFields: " + type.name + "." + f.name + " of type " + f.type->name + " has no default value");
      }
    } else if (f.type->ops.assign) {
      // Whole assignment comes first; only a record without it is copied field by field.
      f.type->ops.assign(f.In(dst), f.In(src));
    } else if (f.type->kind == Kind::Record) {
      CopyFields(*f.type, f.In(src), f.In(dst));
    } else {
      Log::Error("CopyFields: " + type.name + "." + f.name + " of type " + f.type->name + " cannot be copied");
    }
  }
}

namespace {

template <class F>
std::string FormatReal(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  // Without a precision to_chars gives the shortest round-trip text, at most 24 characters for a
  // double, so 64 suffice.
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

}  // namespace

std::string FormatFloat(float value) { return FormatReal(value); }
std::string FormatDouble(double value) { return FormatReal(value); }

bool ReportFailure(std::string_view logPrefix, const std::string& line, std::string* error) {
  if (error) {
    *error = line;
  } else {
    Log::Error(std::string(logPrefix) + line);
  }
  return false;
}

}  // namespace engine::rec
