/*
 * Turns a document into payload bytes in one forward pass: header, records in order, libraries not
 * yet written, end byte. Record picks the form of each value and recurses through ObjectRecord and
 * ArrayRecord for nested ones, while values whose type is already declared go out raw. The sets of
 * written libraries and classes decide whether a definition is emitted or just referred to, so
 * definitions land ahead of their first use. Any mismatch stops the pass with an error, and the
 * bytes gathered so far are discarded.
 */
#include "engine/record/nrbf/nrbf_writer.h"

#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/record/nrbf/nrbf_reader.h"

namespace engine::nrbf {

namespace {

// Good for one Run, since the buffer and the written sets are not reset. It borrows the document,
// which must outlive it and stay unchanged, because classes are remembered by address.
class Emitter {
 public:
  explicit Emitter(const Document& doc) : doc_(doc) {}

  /// The payload, or false with Error() set.
  bool Run(std::vector<uint8_t>& out) {
    const Header& h = doc_.header;
    U8(0);
    I32(h.rootId);
    I32(h.headerId);
    I32(h.majorVersion);
    I32(h.minorVersion);
    for (const Value& v : doc_.records) {
      // Nulls, primitives and references are valid only inside an object or array.
      if (v.kind != ValueKind::String && v.kind != ValueKind::Object && v.kind != ValueKind::Array) {
        return Fail("a top-level record must be a string, an object or an array");
      }
      if (!Record(v, 0)) return false;
    }
    // Picks up libraries that no class or type named; Library skips those already written.
    for (const auto& [id, name] : doc_.libraries) Library(id);
    U8(11);
    // Assigned only on success, so a failed run leaves the caller's vector as it was.
    out = std::move(out_);
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  bool Fail(std::string why) {
    if (error_.empty()) error_ = "nrbf: " + std::move(why);
    return false;
  }

  void U8(uint8_t b) { out_.push_back(b); }

  // Lowest byte first, dropping what lies above n bytes: 0x1234 with n = 2 gives 34 12. Dropping
  // the upper bytes of a sign-extended number leaves its correct shorter form.
  void Bits(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  void I32(int32_t v) { Bits(static_cast<uint32_t>(v), 4); }

  // The length goes first, seven bits per byte, with the high bit set while more follow: 300
  // becomes AC 02. The do loop runs at least once, so an empty string still writes its zero
  // length.
  void Text(const std::string& s) {
    uint64_t n = s.size();
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      U8(n ? (b | 0x80) : b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }

  bool Library(int32_t id) {
    // Id 0 stands for no library and needs no record.
    if (id == 0 || librariesWritten_.count(id)) return true;
    auto it = doc_.libraries.find(id);
    if (it == doc_.libraries.end()) return Fail("library " + std::to_string(id) + " is not in the document");
    librariesWritten_.insert(id);
    U8(12);
    I32(id);
    Text(it->second);
    return true;
  }

  bool TypeLibrary(const TypeInfo& t) { return t.binary != BinaryType::Class || Library(t.libraryId); }

  // String, Object and their array types need nothing beyond the type byte the caller writes.
  void TypeExtra(const TypeInfo& t) {
    switch (t.binary) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: U8(static_cast<uint8_t>(t.primitive)); break;
      case BinaryType::SystemClass: Text(t.className); break;
      case BinaryType::Class:
        Text(t.className);
        I32(t.libraryId);
        break;
      default: break;
    }
  }

  // A primitive without its type code; false when the value is not a primitive of that type.
  bool Raw(const Value& v, PrimitiveType type) {
    // Tested before any byte is written: without a type code, a value of another width would shift
    // everything after it.
    if (v.kind != ValueKind::Primitive || v.primitive != type) return false;
    switch (type) {
      case PrimitiveType::Boolean: U8(v.bits ? 1 : 0); return true;
      case PrimitiveType::Byte:
      case PrimitiveType::SByte: Bits(v.bits, 1); return true;
      case PrimitiveType::Int16:
      case PrimitiveType::UInt16: Bits(v.bits, 2); return true;
      case PrimitiveType::Int32:
      case PrimitiveType::UInt32:
      case PrimitiveType::Single: Bits(v.bits, 4); return true;
      case PrimitiveType::Int64:
      case PrimitiveType::UInt64:
      case PrimitiveType::Double:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime: Bits(v.bits, 8); return true;
      case PrimitiveType::Char:
        // One character of UTF-8 takes one to four bytes and has no length prefix, unlike a
        // Decimal's text.
        if (v.text.empty() || v.text.size() > 4) return false;
        out_.insert(out_.end(), v.text.begin(), v.text.end());
        return true;
      case PrimitiveType::Decimal: Text(v.text); return true;
      default: return false;
    }
  }

  // Any value in a member or item slot that is not written raw.
  bool Record(const Value& v, int depth) {
    // Nested objects and arrays recurse on the call stack, and this bounds how far. Top-level
    // records start at 0.
    if (depth > kMaxRecordDepth) {
      return Fail("records nest deeper than " + std::to_string(kMaxRecordDepth) + " levels");
    }
    switch (v.kind) {
      case ValueKind::Null: U8(10); return true;
      case ValueKind::Primitive:
        // The value carries its own type because the slot does not declare one: an Int32 of 5
        // becomes 08 08 05 00 00 00.
        U8(8);
        U8(static_cast<uint8_t>(v.primitive));
        return Raw(v, v.primitive) ||
               Fail("a value of primitive type " + std::to_string(static_cast<int>(v.primitive)) +
                    " cannot be written");
      case ValueKind::String:
        U8(6);
        I32(v.id);
        Text(v.text);
        return true;
      case ValueKind::Reference:
        U8(9);
        I32(v.id);
        return true;
      case ValueKind::Object: return ObjectRecord(v, depth);
      case ValueKind::Array: return ArrayRecord(v, depth);
    }
    return Fail("unknown value kind");
  }

  bool ObjectRecord(const Value& v, int depth) {
    if (!v.object || !v.object->cls) return Fail("object " + std::to_string(v.id) + " has no class");
    const Object& o = *v.object;
    const ClassInfo& c = *o.cls;
    const bool typed = !c.memberTypes.empty();
    // Values are matched to names and types by position, so the counts must agree before anything
    // is written.
    if (o.members.size() != c.memberNames.size() || (typed && c.memberTypes.size() != c.memberNames.size())) {
      return Fail("object " + std::to_string(v.id) + " of " + c.name + " does not match its class's members");
    }
    auto seen = classesWritten_.find(&c);
    // A repeated class is written as its own id plus the id of the object that carried the
    // metadata. An equal ClassInfo at another address does not count as a repeat and is written in
    // full.
    if (seen != classesWritten_.end()) {
      U8(1);
      I32(v.id);
      I32(seen->second);
    } else {
      // Each library is a record of its own in the same stream, so all that this class needs must
      // go out before the object's first byte.
      if (!Library(c.libraryId)) return false;
      for (const TypeInfo& t : c.memberTypes) {
        if (!TypeLibrary(t)) return false;
      }
      // Entered before the members are written, so that a nested object of the same class can
      // already refer back to this one.
      classesWritten_.emplace(&c, v.id);
      // The code tells whether member types follow and whether a library id does: 5 both, 4 types
      // only, 3 library only, 2 neither.
      U8(typed ? (c.libraryId ? 5 : 4) : (c.libraryId ? 3 : 2));
      I32(v.id);
      Text(c.name);
      I32(static_cast<int32_t>(c.memberNames.size()));
      for (const std::string& n : c.memberNames) Text(n);
      // All type bytes come first and all extras after them, hence two loops. An Int32 member
      // followed by a class member gives 0, 4, then 8, then the class name and library id.
      for (const TypeInfo& t : c.memberTypes) U8(static_cast<uint8_t>(t.binary));
      for (const TypeInfo& t : c.memberTypes) TypeExtra(t);
      if (c.libraryId) I32(c.libraryId);
    }
    for (size_t i = 0; i < o.members.size(); ++i) {
      // Only members declared Primitive go out raw; the others are written as records that state
      // their own form.
      if (!typed || c.memberTypes[i].binary != BinaryType::Primitive) {
        if (!Record(o.members[i], depth + 1)) return false;
      } else if (!Raw(o.members[i], c.memberTypes[i].primitive)) {
        return Fail("member " + c.memberNames[i] + " of " + c.name + " is not a " +
                    std::string(PrimitiveName(c.memberTypes[i].primitive)) + " value");
      }
    }
    return true;
  }

  bool ArrayRecord(const Value& v, int depth) {
    if (!v.array) return Fail("array " + std::to_string(v.id) + " has no items");
    const Array& a = *v.array;
    const size_t rank = a.lengths.size();
    // The product of the lengths: 2 by 3 needs six items.
    size_t count = 1;
    for (int32_t n : a.lengths) count *= n < 0 ? 0 : static_cast<size_t>(n);
    bool offsets = a.shape == ArrayShape::SingleOffset || a.shape == ArrayShape::JaggedOffset ||
                   a.shape == ArrayShape::RectangularOffset;
    if (rank < 1 || rank > 32 || count != a.items.size() || (offsets && a.lowerBounds.size() != rank)) {
      return Fail("array " + std::to_string(v.id) + ": its lengths do not match its items");
    }
    if (!TypeLibrary(a.element)) return false;
    // Only a plain one-dimensional array of primitives, strings or objects has a short form.
    // Arrays of classes, such as a list of records, take the general one.
    const bool single = a.shape == ArrayShape::Single && rank == 1;
    if (single && a.element.binary == BinaryType::Primitive) {
      U8(15);
      I32(v.id);
      I32(a.lengths[0]);
      U8(static_cast<uint8_t>(a.element.primitive));
    } else if (single && (a.element.binary == BinaryType::String || a.element.binary == BinaryType::Object)) {
      U8(a.element.binary == BinaryType::String ? 17 : 16);
      I32(v.id);
      I32(a.lengths[0]);
    } else {
      U8(7);
      I32(v.id);
      U8(static_cast<uint8_t>(a.shape));
      I32(static_cast<int32_t>(rank));
      for (int32_t n : a.lengths) I32(n);
      if (offsets) {
        for (int32_t b : a.lowerBounds) I32(b);
      }
      U8(static_cast<uint8_t>(a.element.binary));
      TypeExtra(a.element);
    }
    // Primitive items have no way to express null, so a null here fails in Raw.
    if (a.element.binary == BinaryType::Primitive) {
      for (const Value& item : a.items) {
        if (!Raw(item, a.element.primitive)) {
          return Fail("array " + std::to_string(v.id) + " holds an item that is not a " +
                      std::string(PrimitiveName(a.element.primitive)) + " value");
        }
      }
      return true;
    }
    // Nulls are only counted until another item or the end comes, then written as one run. A list
    // of five records with capacity eight ends in 13, 3 for its empty tail. Null members of an
    // object are not merged this way.
    size_t nulls = 0;
    for (const Value& item : a.items) {
      if (item.IsNull()) {
        ++nulls;
        continue;
      }
      NullRun(nulls);
      nulls = 0;
      if (!Record(item, depth + 1)) return false;
    }
    NullRun(nulls);
    return true;
  }

  // Picks the shortest form: a single null takes one byte, 2 to 255 take two, and 256 or more take
  // five.
  void NullRun(size_t n) {
    if (n == 0) return;
    if (n == 1) {
      U8(10);
    } else if (n < 256) {
      U8(13);
      U8(static_cast<uint8_t>(n));
    } else {
      U8(14);
      I32(static_cast<int32_t>(n));
    }
  }

  const Document& doc_;
  std::vector<uint8_t> out_;
  std::string error_;
  std::unordered_set<int32_t> librariesWritten_;
  // The id of the object that carried each class's metadata.
  std::unordered_map<const ClassInfo*, int32_t> classesWritten_;
};

}  // namespace

// On failure the error is logged even when the caller passes no place for it, and the result is
// empty.
std::vector<uint8_t> Write(const Document& document, std::string* error) {
  std::vector<uint8_t> out;
  Emitter emitter(document);
  if (!emitter.Run(out)) {
    Log::Error(emitter.Error());
    if (error) *error = emitter.Error();
    return {};
  }
  return out;
}

}  // namespace engine::nrbf
