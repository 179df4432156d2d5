// The one-pass record decoder: reads a payload laid out as BinaryFormatter lays out a record graph
// (each object after the first object that refers to it) straight into the described records. A
// reference to an object not read yet leaves a pending target — the field it fills — under the
// object's id; the object, when it comes, is read into that target. Ids index a flat table (no
// index of the document, no sorting), strings are built once from the input bytes and moved into
// properties, and nothing of the payload is kept once it is read.
//
// It is held to the document reader's rules (the same limits on hostile input, the same checks of
// ids and references, the same depth at which records nest too deep) so that whatever it accepts
// the document reader accepts with the same result; anything else makes it answer false and the
// caller reads the payload through the document.
#include <algorithm>
#include <optional>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/record/nrbf/nrbf_binding.h"
#include "engine/record/nrbf/nrbf_bytes.h"
#include "engine/record/nrbf/nrbf_reader.h"

namespace engine::nrbf::internal {
namespace {

using rec::FieldDesc;
using rec::Kind;
using rec::TypeDesc;

/// Where a value goes.
struct Target {
  enum Role : uint8_t {
    Value,      ///< a value of `type` into `out`
    ListItems,  ///< the _items array of a list (`type`, `out`) of `listSize` items
    EnumValue,  ///< the value__ member of an inline enum object: a number, nothing else
  };
  Target() = default;
  Target(const TypeDesc* valueType, void* into, int valueDepth)
      : type(valueType), out(into), depth(static_cast<int16_t>(valueDepth)) {}

  // Packed to 24 bytes: a million-item table has about a million targets waiting at once.
  const TypeDesc* type = nullptr;  ///< null: read and dropped
  void* out = nullptr;
  int32_t listSize = -1;
  int16_t depth = 0;  ///< the document binder's depth of this value (at most kMaxRecordDepth + 2)
  Role role = Value;
};

/// A target waiting for an object not read yet.
struct Waiting {
  Target target;
  int32_t next = -1;  ///< another target waiting for the same object, or the next free entry
};

/// A class as the stream declares it, with what the decoder works out from it once.
struct ClassMeta {
  ClassInfo info;
  /// The fields its members fill, per record type read from it (usually one).
  std::deque<std::pair<const TypeDesc*, std::vector<const FieldDesc*>>> binds;
  int items = -1, size = -1, value = -1;  ///< member positions of _items, _size, value__
};

class Decoder : ByteReader {
 public:
  Decoder(ByteReader reader, const TypeDesc& type, void* out)
      : ByteReader(std::move(reader)), rootType_(type), rootOut_(out),
        itemBudget_(kBaseItemBudget + kItemBudgetPerByte * Size()), denseLimit_(2 * (Size() / 5) + 64) {}

  bool Run() {
    uint8_t header;
    if (rootType_.kind != Kind::Record || Size() == 0 || Size() > UINT32_MAX || !U8(header, "") || header != kHeader) {
      return false;
    }
    int32_t headerId, major, minor;
    if (!I32(rootId_, "") || !I32(headerId, "") || !I32(major, "") || !I32(minor, "")) return false;
    if (major != 1 || minor != 0) return false;
    for (;;) {
      uint8_t type;
      if (!U8(type, "")) return false;
      if (type == kMessageEnd) break;
      if (type == kLibrary) {
        if (!Library()) return false;
        continue;
      }
      if (!TopLevel(type)) return false;
    }
    return rootRead_ && waiting_ == 0;
  }

 private:
  // --- Ids -----------------------------------------------------------------------------------
  //
  // Positive ids (objects, strings, arrays) index a flat table: 0 unseen, 1 read, 2 + k waited
  // for by the targets from pending_[k]. Negative ids (inline value objects) only need to be
  // unique: a flat table of flags. Ids past the tables' reach (other writers) go to maps.

  static constexpr uint32_t kUnseen = 0;
  static constexpr uint32_t kRead = 1;

  uint32_t& StateOf(int32_t id) {
    if (id > 0 && static_cast<uint64_t>(id) < denseLimit_) {
      if (static_cast<size_t>(id) >= objects_.size()) objects_.resize(std::max<size_t>(id + 1, 2 * objects_.size()));
      return objects_[static_cast<size_t>(id)];
    }
    return farIds_[id];
  }

  /// Marks an id that no reference can name before it (an inline value object) as read.
  bool DefineValueId(int32_t id) {
    if (id > 0) return DefineWaited(id, -1);
    const uint64_t index = static_cast<uint64_t>(-static_cast<int64_t>(id));
    if (index < denseLimit_) {
      if (index >= valueIds_.size()) valueIds_.resize(std::max<size_t>(index + 1, 2 * valueIds_.size()));
      if (valueIds_[index]) return false;
      valueIds_[index] = 1;
      return true;
    }
    uint32_t& state = farIds_[id];
    if (state != kUnseen) return false;
    state = kRead;
    return true;
  }

  /// Marks id as read. A top-level object must be the one the targets from `waiting` asked for
  /// (none: -1); only one target may wait for anything but an empty array.
  bool DefineWaited(int32_t id, int32_t waiting, bool emptyArray = false) {
    if (id <= 0) {
      if (waiting >= 0) return false;
      return DefineValueId(id);
    }
    uint32_t& state = StateOf(id);
    const int32_t first = state >= 2 ? static_cast<int32_t>(state - 2) : -1;
    if (state == kRead || first != waiting) return false;
    state = kRead;
    if (emptyArray) emptyArrays_.push_back(id);
    if (waiting >= 0 && pending_[waiting].next >= 0 && !emptyArray) return false;
    return true;
  }

  /// The targets from `first` have their object: their entries are free for later targets.
  void Release(int32_t first) {
    while (first >= 0) {
      const int32_t next = pending_[first].next;
      pending_[first].next = freeEntry_;
      freeEntry_ = first;
      --waiting_;
      first = next;
    }
  }

  /// Makes t wait for the object id; it is read into t when it comes. An entry freed by an
  /// object read before is taken first, so the table holds only the targets waiting at once.
  void Wait(int32_t id, const Target& t) {
    uint32_t& state = StateOf(id);
    const int32_t next = state >= 2 ? static_cast<int32_t>(state - 2) : -1;
    int32_t entry = freeEntry_;
    if (entry >= 0) {
      freeEntry_ = pending_[entry].next;
      pending_[entry] = {t, next};
    } else {
      entry = static_cast<int32_t>(pending_.size());
      pending_.push_back({t, next});
    }
    state = static_cast<uint32_t>(entry) + 2;
    ++waiting_;
    lastWait_ = entry;
  }

  bool Library() {
    int32_t id;
    size_t offset, length;
    if (!I32(id, "") || !TextSpan(offset, length, "")) return false;
    if (std::find(libraries_.begin(), libraries_.end(), id) != libraries_.end()) return false;
    libraries_.push_back(id);
    return true;
  }

  bool LibraryKnown(int32_t id) const { return std::find(libraries_.begin(), libraries_.end(), id) != libraries_.end(); }

  // --- Top-level records ---------------------------------------------------------------------

  /// An object read in stream order: the root, or an object some target waits for.
  bool TopLevel(uint8_t type) {
    switch (type) {
      case kClassWithId:
      case kSystemClassWithMembers:
      case kClassWithMembers:
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes:
      case kObjectString:
      case kBinaryArray:
      case kArraySinglePrimitive:
      case kArraySingleObject:
      case kArraySingleString: break;
      default: return false;
    }
    int32_t id;
    if (Left() < 4 || !Need(4, "")) return false;
    const size_t idAt = pos_;  // the id is read again by the record: no Need between here and there
    if (!I32(id, "")) return false;
    pos_ = idAt;
    const uint32_t state = id > 0 ? StateOf(id) : kUnseen;
    if (state >= 2) {
      const int32_t first = static_cast<int32_t>(state - 2);
      const Target target = pending_[first].target;
      const bool ok = ReadRecord(type, 0, &target, first);
      Release(first);
      return ok;
    }
    if (state == kUnseen && id == rootId_ && !rootRead_) {
      if (type != kClassWithId && type != kSystemClassWithMembers && type != kClassWithMembers &&
          type != kSystemClassWithMembersAndTypes && type != kClassWithMembersAndTypes) {
        return false;
      }
      rootRead_ = true;
      Target root{&rootType_, rootOut_, 0};
      return ReadRecord(type, 0, &root, -1);
    }
    return false;  // an object nothing has asked for yet: the document reader sorts that out
  }

  /// A string, class or array record (its type byte read) into target; waiting is the first
  /// waiting target when the record is a top-level object that targets waited for.
  bool ReadRecord(uint8_t type, int streamDepth, const Target* target, int32_t waiting) {
    if (type == kObjectString) {
      int32_t id;
      size_t offset, length;
      if (!I32(id, "") || !TextSpan(offset, length, "")) return false;
      return DefineWaited(id, waiting) && String(*target, Bytes(offset, length));
    }
    if (type == kBinaryArray || type == kArraySinglePrimitive || type == kArraySingleObject ||
        type == kArraySingleString) {
      return Array(type, streamDepth, *target, waiting);
    }
    return Class(type, streamDepth, *target, waiting);
  }

  // --- Values --------------------------------------------------------------------------------

  /// Looks through an Optional: a present value makes it hold one, and the value goes inside.
  static Target Inside(Target t) {
    while (t.type && t.role == Target::Value && t.type->kind == Kind::Optional) {
      t.out = t.type->ops.optEmplace(t.out);
      t.type = t.type->element;
    }
    return t;
  }

  bool Null(const Target& t) {
    if (!t.type) return true;
    if (t.role == Target::EnumValue) return false;
    if (t.role == Target::ListItems) {
      t.type->ops.listResize(t.out, 0);
      return true;
    }
    switch (t.type->kind) {
      case Kind::String: static_cast<std::string*>(t.out)->clear(); return true;
      case Kind::Optional: t.type->ops.optReset(t.out); return true;
      case Kind::List: t.type->ops.listResize(t.out, 0); return true;
      case Kind::Bool:
      case Kind::Int32:
      case Kind::UInt32:
      case Kind::Int64:
      case Kind::Float:
      case Kind::Double:
      case Kind::Enum:
      case Kind::Record: return true;
      default: return false;
    }
  }

  bool String(const Target& target, std::string_view text) {
    if (!target.type) return true;
    const Target t = Inside(target);
    if (t.role != Target::Value || t.type->kind != Kind::String) return false;
    static_cast<std::string*>(t.out)->assign(text);
    return true;
  }

  bool Primitive(const Target& target, PrimitiveType type, uint64_t bits, std::string& text) {
    if (!target.type) return true;
    const Target t = Inside(target);
    if (t.role == Target::ListItems) return false;
    const Kind kind = t.role == Target::EnumValue ? Kind::Enum : t.type->kind;
    switch (kind) {
      case Kind::Bool:
        if (type != PrimitiveType::Boolean) return false;
        *static_cast<bool*>(t.out) = bits != 0;
        return true;
      case Kind::Int32: return Integer<int32_t>(type, bits, t.out);
      case Kind::UInt32: return Integer<uint32_t>(type, bits, t.out);
      case Kind::Int64: return Integer<int64_t>(type, bits, t.out);
      case Kind::Float:
      case Kind::Double: {
        std::optional<double> d = PrimitiveToDouble(type, bits);
        if (!d) return false;
        if (kind == Kind::Float) {
          *static_cast<float*>(t.out) = static_cast<float>(*d);
        } else {
          *static_cast<double*>(t.out) = *d;
        }
        return true;
      }
      case Kind::String:
        if (type != PrimitiveType::Char) return false;
        *static_cast<std::string*>(t.out) = std::move(text);
        return true;
      case Kind::Enum: {
        std::optional<int64_t> n = PrimitiveToInt64(type, bits);
        if (!n) return false;
        t.type->ops.enumSet(t.out, *n);
        return true;
      }
      default: return false;
    }
  }

  template <class I>
  static bool Integer(PrimitiveType type, uint64_t bits, void* out) {
    if constexpr (std::is_signed_v<I>) {
      std::optional<int64_t> n = PrimitiveToInt64(type, bits);
      if (!n || *n < std::numeric_limits<I>::min() || *n > std::numeric_limits<I>::max()) return false;
      *static_cast<I*>(out) = static_cast<I>(*n);
    } else {
      std::optional<uint64_t> n = PrimitiveToUInt64(type, bits);
      if (!n || *n > std::numeric_limits<I>::max()) return false;
      *static_cast<I*>(out) = static_cast<I>(*n);
    }
    return true;
  }

  /// A reference: to an object not read yet, which the target then waits for, or to the one
  /// empty array of a list's items read before. Anything else (a reference back to an object
  /// read before: a shared object, a cycle, a repeated string) is left to the document reader.
  bool Reference(const Target& target, int32_t id) {
    if (id <= 0) return false;
    const uint32_t state = StateOf(id);
    if (!target.type) {
      if (state == kUnseen) Wait(id, Target{});
      return true;
    }
    if (state == kRead) {
      if (target.role == Target::ListItems &&
          std::find(emptyArrays_.begin(), emptyArrays_.end(), id) != emptyArrays_.end()) {
        emptyItems_ = true;
        return true;
      }
      return false;
    }
    const Target t = Inside(target);
    if (inTemporary_ > 0 || t.role == Target::EnumValue) return false;
    // Only lists share an object (the one empty array of their item type).
    if (state >= 2 && (t.role != Target::ListItems || pending_[state - 2].target.role != Target::ListItems)) return false;
    Wait(id, t);
    return true;
  }

  /// One member or array item record.
  bool Member(const Target& target, int streamDepth) {
    if (streamDepth > kMaxRecordDepth) return false;
    for (;;) {
      uint8_t type;
      if (!U8(type, "")) return false;
      switch (type) {
        case kLibrary:
          if (!Library()) return false;
          continue;
        case kObjectNull: return Null(target);
        case kMemberReference: {
          int32_t id;
          return I32(id, "") && Reference(target, id);
        }
        case kMemberPrimitiveTyped: {
          PrimitiveType p;
          uint64_t bits;
          std::string text;
          return PrimitiveCode(p) && ByteReader::Primitive(p, bits, text) && Primitive(target, p, bits, text);
        }
        case kObjectString:
        case kClassWithId:
        case kSystemClassWithMembers:
        case kClassWithMembers:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes:
        case kBinaryArray:
        case kArraySinglePrimitive:
        case kArraySingleObject:
        case kArraySingleString: return ReadRecord(type, streamDepth, &target, -1);
        default: return false;
      }
    }
  }

  // --- Class objects -------------------------------------------------------------------------

  ClassMeta* Metadata(uint8_t type, int32_t& id) {
    if (type == kClassWithId) {
      int32_t metadataId;
      if (!I32(id, "") || !I32(metadataId, "")) return nullptr;
      auto known = classIds_.find(metadataId);
      return known != classIds_.end() ? known->second : nullptr;
    }
    ClassMeta c;
    int32_t count;
    if (!I32(id, "") || !Text(c.info.name, "") || !Count(count, 1, "")) return nullptr;
    c.info.memberNames.resize(count);
    for (std::string& name : c.info.memberNames) {
      if (!Text(name, "")) return nullptr;
    }
    if (type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes) {
      if (!Need(count, "")) return nullptr;
      c.info.memberTypes.resize(count);
      for (TypeInfo& t : c.info.memberTypes) {
        uint8_t code;
        if (!U8(code, "") || code > 7) return nullptr;
        t.binary = static_cast<BinaryType>(code);
      }
      for (TypeInfo& t : c.info.memberTypes) {
        if (!TypeExtra(t)) return nullptr;
      }
    }
    if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
      if (!I32(c.info.libraryId, "") || !LibraryKnown(c.info.libraryId)) return nullptr;
    }
    if (classIds_.contains(id)) return nullptr;
    c.items = c.info.MemberIndex("_items");
    c.size = c.info.MemberIndex("_size");
    c.value = c.info.MemberIndex("value__");
    classes_.push_back(std::move(c));
    classIds_.emplace(id, &classes_.back());
    return &classes_.back();
  }

  bool TypeExtra(TypeInfo& t) {
    switch (t.binary) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: return PrimitiveCode(t.primitive);
      case BinaryType::SystemClass: return Text(t.className, "");
      case BinaryType::Class: return Text(t.className, "") && I32(t.libraryId, "") && LibraryKnown(t.libraryId);
      default: return true;
    }
  }

  bool Class(uint8_t type, int streamDepth, const Target& target, int32_t waiting) {
    int32_t id;
    ClassMeta* c = Metadata(type, id);
    if (!c || !DefineWaited(id, waiting)) return false;
    if (c->info.memberNames.size() > Left()) return false;
    const Target t = target.type ? Inside(target) : target;
    if (t.type == &rootType_ && t.out == rootOut_ && !RootClassMatches(c->info.name, rootType_)) return false;
    if (!t.type) return Members(*c, streamDepth, [](size_t) { return Target{}; });
    if (t.role != Target::Value) return false;
    switch (t.type->kind) {
      case Kind::Enum: return EnumObject(*c, streamDepth, t);
      case Kind::Record: return RecordObject(*c, streamDepth, t);
      case Kind::List: return ListObject(*c, streamDepth, t);
      default: return false;
    }
  }

  /// Member i of an object of class c into t.
  bool OneMember(const ClassMeta& c, size_t i, int streamDepth, const Target& t) {
    const std::vector<TypeInfo>& types = c.info.memberTypes;
    if (!types.empty() && types[i].binary == BinaryType::Primitive) {
      uint64_t bits;
      std::string text;
      return ByteReader::Primitive(types[i].primitive, bits, text) && Primitive(t, types[i].primitive, bits, text);
    }
    return Member(t, streamDepth + 1);
  }

  template <class TargetOf>
  bool Members(const ClassMeta& c, int streamDepth, TargetOf targetOf) {
    const size_t count = c.info.memberNames.size();
    for (size_t i = 0; i < count; ++i) {
      if (!OneMember(c, i, streamDepth, targetOf(i))) return false;
    }
    return true;
  }

  bool EnumObject(const ClassMeta& c, int streamDepth, const Target& t) {
    const int number = c.value >= 0 ? c.value : c.info.memberNames.size() == 1 ? 0 : -1;
    if (number < 0) return false;
    Target value = t;
    value.role = Target::EnumValue;
    return Members(c, streamDepth, [&](size_t i) { return static_cast<int>(i) == number ? value : Target{}; });
  }

  /// The fields the members of c fill in a record of type; null when two members fill one field
  /// (read in stream order, a later member would undo a value that is still waiting).
  const std::vector<const FieldDesc*>* FieldsOf(ClassMeta& c, const TypeDesc& type) {
    for (const auto& [bound, fields] : c.binds) {
      if (bound == &type) return fields.empty() && !c.info.memberNames.empty() ? nullptr : &fields;
    }
    std::vector<const FieldDesc*> fields = MemberFields(c.info, type);
    std::vector<const FieldDesc*> filled;
    for (const FieldDesc* f : fields) {
      if (f) filled.push_back(f);
    }
    std::sort(filled.begin(), filled.end());
    if (std::adjacent_find(filled.begin(), filled.end()) != filled.end()) fields.clear();
    c.binds.emplace_back(&type, std::move(fields));
    return FieldsOf(c, type);
  }

  bool RecordObject(ClassMeta& c, int streamDepth, const Target& t) {
    if (t.depth >= kMaxRecordDepth) return false;
    const std::vector<const FieldDesc*>* found = FieldsOf(c, *t.type);
    if (!found) return false;
    const std::vector<const FieldDesc*>& fields = *found;
    for (size_t i = 0; i < fields.size(); ++i) {
      const FieldDesc* f = fields[i];
      bool ok;
      if (!f) {
        ok = OneMember(c, i, streamDepth, Target{});
      } else if (!f->IsProperty()) {
        ok = OneMember(c, i, streamDepth, Target{f->type, f->In(t.out), t.depth + 1});
      } else if (f->type->kind == Kind::String) {
        std::string text;
        ok = Temporary([&] { return OneMember(c, i, streamDepth, Target{f->type, &text, t.depth + 1}); });
        if (ok) f->set(t.out, &text);
      } else if (!f->type->ops.make) {
        ok = false;
      } else {
        std::shared_ptr<void> temp = f->type->ops.make();
        ok = Temporary([&] { return OneMember(c, i, streamDepth, Target{f->type, temp.get(), t.depth + 1}); });
        if (ok) f->set(t.out, temp.get());
      }
      if (!ok) return false;
    }
    return true;
  }

  /// Reads into a property's temporary, which lives only for this call: nothing inside may wait.
  template <class Read>
  bool Temporary(Read read) {
    ++inTemporary_;
    const bool ok = read();
    --inTemporary_;
    return ok;
  }

  /// A List`1 object: its _items wait as the list's items (or are null, or the empty array read
  /// before), _size says how many of them the list holds.
  bool ListObject(const ClassMeta& c, int streamDepth, const Target& t) {
    if (t.depth >= kMaxRecordDepth || c.items < 0 || c.size < 0) return false;
    const size_t count = c.info.memberNames.size();
    int64_t size = -1;
    bool itemsNull = false, itemsEmpty = false;
    int32_t itemsWait = -1;
    for (size_t i = 0; i < count; ++i) {
      if (static_cast<int>(i) == c.items) {
        if (!ListItems(c, i, streamDepth, t, itemsNull, itemsEmpty, itemsWait)) return false;
      } else if (static_cast<int>(i) == c.size) {
        if (!ListSize(c, i, size)) return false;
      } else if (!OneMember(c, i, streamDepth, Target{})) {
        return false;
      }
    }
    if (itemsNull || itemsEmpty) {
      if (itemsEmpty && size != 0) return false;
      t.type->ops.listResize(t.out, 0);
      return true;
    }
    if (itemsWait < 0 || size > INT32_MAX) return false;
    pending_[itemsWait].target.listSize = static_cast<int32_t>(size);
    return true;
  }

  bool ListSize(const ClassMeta& c, size_t i, int64_t& size) {
    const std::vector<TypeInfo>& types = c.info.memberTypes;
    PrimitiveType p;
    if (!types.empty() && types[i].binary == BinaryType::Primitive) {
      p = types[i].primitive;
    } else {
      uint8_t record;
      if (!U8(record, "") || record != kMemberPrimitiveTyped) return false;
      if (!PrimitiveCode(p)) return false;
    }
    uint64_t bits;
    std::string text;
    if (!ByteReader::Primitive(p, bits, text)) return false;
    std::optional<int64_t> n = PrimitiveToInt64(p, bits);
    if (!n || *n < 0) return false;
    size = *n;
    return true;
  }

  /// The _items member of a list: null, the empty array read before, or an array to wait for.
  bool ListItems(const ClassMeta& c, size_t i, int streamDepth, const Target& list, bool& itemsNull, bool& itemsEmpty,
                 int32_t& wait) {
    const std::vector<TypeInfo>& types = c.info.memberTypes;
    if ((!types.empty() && types[i].binary == BinaryType::Primitive) || Left() == 0 || !Need(1, "")) return false;
    const uint8_t type = data_[pos_];
    if (type == kObjectNull) {
      ++pos_;
      itemsNull = true;
      return true;
    }
    if (type != kMemberReference) return false;  // an inline array would come before the list's size
    Target items = list;
    items.role = Target::ListItems;
    emptyItems_ = false;
    lastWait_ = -1;
    if (!Member(items, streamDepth + 1)) return false;
    itemsEmpty = emptyItems_;
    wait = lastWait_;
    return itemsEmpty || wait >= 0;
  }

  // --- Arrays --------------------------------------------------------------------------------

  bool Array(uint8_t type, int streamDepth, const Target& target, int32_t waiting) {
    int32_t id;
    std::vector<int32_t> lengths;
    TypeInfo element;
    if (!I32(id, "")) return false;
    if (type == kBinaryArray) {
      if (!BinaryArrayHead(lengths, element)) return false;
    } else {
      int32_t length;
      if (!I32(length, "") || length < 0) return false;
      lengths = {length};
      if (type == kArraySinglePrimitive) {
        element.binary = BinaryType::Primitive;
        if (!PrimitiveCode(element.primitive)) return false;
      } else {
        element.binary = type == kArraySingleString ? BinaryType::String : BinaryType::Object;
      }
    }
    size_t count = 1;
    for (int32_t n : lengths) count *= static_cast<size_t>(n);  // the head checked the product
    if (!DefineWaited(id, waiting, count == 0)) return false;

    // Every target waiting for this array (several only for one empty array) takes its size.
    const TypeDesc* listType = nullptr;
    void* list = nullptr;
    size_t size = 0;
    int depth = 0;
    for (int32_t w = waiting; w >= 0; w = pending_[w].next) {
      const Target& t = pending_[w].target;
      if (!t.type) continue;
      if (t.role != Target::ListItems || t.listSize < 0 || static_cast<uint64_t>(t.listSize) > count) return false;
      if (t.depth + 1 >= kMaxRecordDepth) return false;
      if (count == 0) {
        t.type->ops.listResize(t.out, 0);
        continue;
      }
      listType = t.type;
      list = t.out;
      size = static_cast<size_t>(t.listSize);
      depth = t.depth + 2;
    }
    if (waiting < 0 && target.type) {
      // An array read in place of a list value (not through a List`1 object): all its items.
      const Target t = Inside(target);
      if (t.role != Target::Value || t.type->kind != Kind::List || t.depth >= kMaxRecordDepth) return false;
      listType = t.type;
      list = t.out;
      size = count;
      depth = t.depth + 1;
    }
    // The count is checked against the bytes left and the item budget before anything is sized.
    const bool primitives = element.binary == BinaryType::Primitive;
    if (primitives ? count > Left() / MinPrimitiveSize(element.primitive) : count > itemBudget_) return false;
    if (!primitives) itemBudget_ -= count;
    if (list) listType->ops.listResize(list, size);
    auto itemTarget = [&](size_t i) {
      return list && i < size ? Target{listType->element, listType->ops.listAt(list, i), depth} : Target{};
    };
    if (primitives) {
      std::string text;
      for (size_t i = 0; i < count; ++i) {
        uint64_t bits;
        if (!ByteReader::Primitive(element.primitive, bits, text) ||
            !Primitive(itemTarget(i), element.primitive, bits, text)) {
          return false;
        }
      }
      return true;
    }
    for (size_t i = 0; i < count;) {
      if (Left() == 0 || !Need(1, "")) return false;
      const uint8_t item = data_[pos_];
      if (item == kNullMultiple256 || item == kNullMultiple) {
        ++pos_;
        int64_t run;
        if (item == kNullMultiple256) {
          uint8_t n;
          if (!U8(n, "")) return false;
          run = n;
        } else {
          int32_t n;
          if (!Count(n, 0, "")) return false;
          run = n;
        }
        if (static_cast<uint64_t>(run) > count - i) return false;
        for (int64_t k = 0; k < run; ++k, ++i) {
          if (!Null(itemTarget(i))) return false;
        }
        continue;
      }
      if (!Member(itemTarget(i), streamDepth + 1)) return false;
      ++i;
    }
    return true;
  }

  bool BinaryArrayHead(std::vector<int32_t>& lengths, TypeInfo& element) {
    uint8_t shape;
    int32_t rank;
    if (!U8(shape, "") || shape > 5 || !I32(rank, "") || rank < 1 || rank > 32) return false;
    const auto s = static_cast<ArrayShape>(shape);
    const bool offsets = s == ArrayShape::SingleOffset || s == ArrayShape::JaggedOffset ||
                         s == ArrayShape::RectangularOffset;
    size_t total = 1;
    lengths.resize(rank);
    for (int32_t& n : lengths) {
      if (!I32(n, "") || n < 0) return false;
      if (n != 0 && total > itemBudget_ / static_cast<size_t>(n)) return false;
      total *= static_cast<size_t>(n);
    }
    if (offsets) {
      for (int i = 0; i < rank; ++i) {
        int32_t bound;
        if (!I32(bound, "")) return false;
      }
    }
    uint8_t code;
    if (!U8(code, "") || code > 7) return false;
    element.binary = static_cast<BinaryType>(code);
    return TypeExtra(element);
  }

  const TypeDesc& rootType_;
  void* rootOut_;
  int32_t rootId_ = 0;
  bool rootRead_ = false;
  size_t itemBudget_;
  uint64_t denseLimit_;
  std::vector<uint32_t> objects_;  ///< positive ids
  std::vector<uint8_t> valueIds_;  ///< negative ids
  std::unordered_map<int32_t, uint32_t> farIds_;
  std::vector<int32_t> emptyArrays_;
  std::vector<Waiting> pending_;
  int32_t freeEntry_ = -1;  ///< the first free entry of pending_, chained through next
  size_t waiting_ = 0;  ///< targets still waiting
  int32_t lastWait_ = -1;
  bool emptyItems_ = false;  ///< the last list-items reference named an empty array read before
  int inTemporary_ = 0;
  std::deque<ClassMeta> classes_;
  std::unordered_map<int32_t, ClassMeta*> classIds_;  ///< by the object that declared each class
  std::vector<int32_t> libraries_;
};

}  // namespace

bool DecodeRecord(std::span<const uint8_t> bytes, const rec::TypeDesc& type, void* out) {
  return Decoder(ByteReader(bytes), type, out).Run();
}

bool DecodeRecord(uint64_t size, ByteRefill refill, const rec::TypeDesc& type, void* out, size_t window) {
  return Decoder(ByteReader(size, std::move(refill), window), type, out).Run();
}

}  // namespace engine::nrbf::internal
