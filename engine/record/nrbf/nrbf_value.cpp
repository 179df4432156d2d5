/*
 * Makes the values of the object model, converts primitives between their stored bits and C++
 * numbers, and indexes a document's objects by id. Every number travels as 64 raw bits beside its
 * type: the factories widen into that form and the conversions read it back, so both sides must
 * agree on sign extension. Objects and arrays sit behind shared pointers, while references carry
 * only an id that ObjectIndex resolves. The factories do not check that members fit their class or
 * items their lengths; the emitter does that when it writes.
 */
#include "engine/record/nrbf/nrbf_value.h"

#include <bit>

namespace engine::nrbf {

// There is no default case, so a number cast from outside the enum reaches the empty result at the
// end. The views point at literals and never dangle.
std::string_view PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: return "Boolean";
    case PrimitiveType::Byte: return "Byte";
    case PrimitiveType::Char: return "Char";
    case PrimitiveType::Decimal: return "Decimal";
    case PrimitiveType::Double: return "Double";
    case PrimitiveType::Int16: return "Int16";
    case PrimitiveType::Int32: return "Int32";
    case PrimitiveType::Int64: return "Int64";
    case PrimitiveType::SByte: return "SByte";
    case PrimitiveType::Single: return "Single";
    case PrimitiveType::TimeSpan: return "TimeSpan";
    case PrimitiveType::DateTime: return "DateTime";
    case PrimitiveType::UInt16: return "UInt16";
    case PrimitiveType::UInt32: return "UInt32";
    case PrimitiveType::UInt64: return "UInt64";
    case PrimitiveType::Null: return "Null";
    case PrimitiveType::String: return "String";
  }
  return "";
}

// Takes the raw byte so that it can be tested before it is cast to the enum. The gap at 4 is a
// number the enum leaves out.
bool IsValuePrimitive(uint8_t type) {
  return type >= 1 && type <= 16 && type != 4;
}

std::string TypeText(const TypeInfo& type) {
  switch (type.binary) {
    case BinaryType::Primitive: return std::string(PrimitiveName(type.primitive));
    case BinaryType::String: return "String";
    case BinaryType::Object: return "Object";
    case BinaryType::SystemClass:
    // The name is returned as it stands; for an array of a class it already ends in "[]".
    case BinaryType::Class: return type.className;
    case BinaryType::ObjectArray: return "Object[]";
    case BinaryType::StringArray: return "String[]";
    case BinaryType::PrimitiveArray: return std::string(PrimitiveName(type.primitive)) + "[]";
  }
  return "";
}

// With duplicate names the first position wins.
int ClassInfo::MemberIndex(std::string_view memberName) const {
  for (size_t i = 0; i < memberNames.size(); ++i) {
    if (memberNames[i] == memberName) return static_cast<int>(i);
  }
  return -1;
}

// Stores the bits untouched, so the caller must already have sign-extended a negative value.
Value Value::Primitive(PrimitiveType type, uint64_t bits) {
  Value v;
  v.kind = ValueKind::Primitive;
  v.primitive = type;
  v.bits = bits;
  return v;
}

Value Value::Bool(bool b) { return Primitive(PrimitiveType::Boolean, b ? 1 : 0); }
// Passing through int64_t extends the sign: -1 is stored as 64 one bits. UInt32 extends with
// zeros, so 4294967295 fills only the low half.
Value Value::Int32(int32_t x) { return Primitive(PrimitiveType::Int32, static_cast<uint64_t>(int64_t{x})); }
Value Value::UInt32(uint32_t x) { return Primitive(PrimitiveType::UInt32, x); }
Value Value::Int64(int64_t x) { return Primitive(PrimitiveType::Int64, static_cast<uint64_t>(x)); }
// The low 32 bits hold the float's own pattern, not a double's: 1.0f is stored as 0x3F800000.
// PrimitiveToDouble reads back the same half.
Value Value::Single(float x) { return Primitive(PrimitiveType::Single, std::bit_cast<uint32_t>(x)); }
Value Value::Double(double x) { return Primitive(PrimitiveType::Double, std::bit_cast<uint64_t>(x)); }

Value Value::TextPrimitive(PrimitiveType type, std::string text) {
  // The text carries the value; the bits stay 0 and mean nothing.
  Value v = Primitive(type, 0);
  v.text = std::move(text);
  return v;
}

Value Value::String(int32_t id, std::string text) {
  Value v;
  v.kind = ValueKind::String;
  v.id = id;
  v.text = std::move(text);
  return v;
}

Value Value::Reference(int32_t id) {
  Value v;
  v.kind = ValueKind::Reference;
  v.id = id;
  return v;
}

// Copies of the returned value share this one Object, so a change to its members through one copy
// shows in all of them.
Value Value::MakeObject(int32_t id, std::shared_ptr<const ClassInfo> cls, std::vector<Value> members) {
  Value v;
  v.kind = ValueKind::Object;
  v.id = id;
  v.object = std::make_shared<Object>(Object{std::move(cls), std::move(members)});
  return v;
}

Value Value::MakeArray(int32_t id, Array array) {
  Value v;
  v.kind = ValueKind::Array;
  v.id = id;
  v.array = std::make_shared<Array>(std::move(array));
  return v;
}

namespace {

// Boolean, Char, Decimal, TimeSpan and DateTime are in neither group, so the integer conversions
// give nullopt for them.
bool IsSigned(PrimitiveType t) {
  return t == PrimitiveType::SByte || t == PrimitiveType::Int16 || t == PrimitiveType::Int32 ||
         t == PrimitiveType::Int64;
}

bool IsUnsigned(PrimitiveType t) {
  return t == PrimitiveType::Byte || t == PrimitiveType::UInt16 || t == PrimitiveType::UInt32 ||
         t == PrimitiveType::UInt64;
}

}  // namespace

std::optional<int64_t> PrimitiveToInt64(PrimitiveType type, uint64_t bits) {
  if (IsSigned(type)) return static_cast<int64_t>(bits);
  // A UInt64 of 9223372036854775808 is one past the signed range and gives nullopt instead of
  // turning negative.
  if (IsUnsigned(type) && bits <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(bits);
  return std::nullopt;
}

std::optional<uint64_t> PrimitiveToUInt64(PrimitiveType type, uint64_t bits) {
  if (IsUnsigned(type)) return bits;
  // The bits are viewed as signed to test the sign: an Int32 of -1 is all ones and would otherwise
  // pass as 18446744073709551615.
  if (IsSigned(type) && static_cast<int64_t>(bits) >= 0) return bits;
  return std::nullopt;
}

std::optional<double> PrimitiveToDouble(PrimitiveType type, uint64_t bits) {
  if (type == PrimitiveType::Single) return std::bit_cast<float>(static_cast<uint32_t>(bits));
  if (type == PrimitiveType::Double) return std::bit_cast<double>(bits);
  // The signed cast must come first, or -1 would turn into about 1.8e19. Integers beyond 2^53 in
  // size may be rounded.
  if (IsSigned(type)) return static_cast<double>(static_cast<int64_t>(bits));
  if (IsUnsigned(type)) return static_cast<double>(bits);
  return std::nullopt;
}

std::optional<int64_t> Value::ToInt64() const {
  // The bits have a meaning only for primitives; for other kinds they are a plain 0 that would
  // pass for a number.
  return kind == ValueKind::Primitive ? PrimitiveToInt64(primitive, bits) : std::nullopt;
}

std::optional<uint64_t> Value::ToUInt64() const {
  return kind == ValueKind::Primitive ? PrimitiveToUInt64(primitive, bits) : std::nullopt;
}

std::optional<double> Value::ToDouble() const {
  return kind == ValueKind::Primitive ? PrimitiveToDouble(primitive, bits) : std::nullopt;
}

const Value* Object::Member(std::string_view memberName) const {
  int i = cls ? cls->MemberIndex(memberName) : -1;
  // The second test covers an object with fewer values than its class has names.
  return i >= 0 && static_cast<size_t>(i) < members.size() ? &members[i] : nullptr;
}

ObjectIndex::ObjectIndex(const Document& document) : rootId_(document.header.rootId) {
  // Iterative walk: user-built documents may nest deeper than any stack would like.
  std::vector<const Value*> pending;
  // Only a guess at the size, to save rehashing; the table grows if nested objects exceed it.
  byId_.reserve(2 * document.records.size());
  for (const Value& v : document.records) pending.push_back(&v);
  while (!pending.empty()) {
    // Taking from the back visits the last record first. As emplace keeps an existing entry, of
    // two top-level records with the same id the later one is found.
    const Value* v = pending.back();
    pending.pop_back();
    // Counts nulls, primitives and references too, not just the values that get an index entry.
    ++valueCount_;
    const std::vector<Value>* children = nullptr;
    switch (v->kind) {
      case ValueKind::String: byId_.emplace(v->id, v); break;
      case ValueKind::Object:
        byId_.emplace(v->id, v);
        if (v->object) children = &v->object->members;
        break;
      case ValueKind::Array:
        byId_.emplace(v->id, v);
        if (v->array) children = &v->array->items;
        break;
      // References are not followed, so objects that refer to each other by id cannot make the
      // walk loop.
      default: break;
    }
    if (children) {
      for (const Value& c : *children) pending.push_back(&c);
    }
  }
}

const Value* ObjectIndex::Find(int32_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// One step is enough: the index holds strings, objects and arrays, so a reference never leads to
// another reference.
const Value* ObjectIndex::Deref(const Value& value) const {
  return value.kind == ValueKind::Reference ? Find(value.id) : &value;
}

}  // namespace engine::nrbf
