// Builds the document BinaryFormatter writes for a described record graph, down to its object ids:
// one counter numbers objects, libraries and inline value objects (those negated) in the order
// the formatter meets them; objects wait in a queue and are written after the object that first
// refers to them; the first object of a class carries its metadata.
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/nrbf/nrbf_writer.h"

namespace engine::nrbf {

namespace {

using rec::Kind;
using rec::TypeDesc;

// Only QualifiedName uses this, for framework types named inside generic arguments. The list class
// itself is described with library id 0, not with an entry in the library table.
constexpr const char* kCoreLibrary = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// Returns a reference into the descriptor or to the static fallback. The fallback has to be
// static: a local string would leave the caller with a dangling reference.
const std::string& LibraryOf(const TypeDesc& t) {
  static const std::string fallback = kDefaultLibrary;
  return t.nrbfLibrary.empty() ? fallback : t.nrbfLibrary;
}

bool IsNumeric(Kind k) {
  return k == Kind::Bool || k == Kind::Int32 || k == Kind::UInt32 || k == Kind::Int64 || k == Kind::Float ||
         k == Kind::Double;
}

// Any kind without a case falls to Int32, so callers sort out strings, enums, records, lists and
// optionals before they ask.
PrimitiveType PrimitiveOf(Kind k) {
  switch (k) {
    case Kind::Bool: return PrimitiveType::Boolean;
    case Kind::UInt32: return PrimitiveType::UInt32;
    case Kind::Int64: return PrimitiveType::Int64;
    case Kind::Float: return PrimitiveType::Single;
    case Kind::Double: return PrimitiveType::Double;
    default: return PrimitiveType::Int32;
  }
}

// A one-byte enum is unsigned and the other widths are signed. A width other than 1, 2 or 8 is
// written as Int32.
PrimitiveType EnumPrimitive(const TypeDesc& t) {
  switch (t.enumBytes) {
    case 1: return PrimitiveType::Byte;
    case 2: return PrimitiveType::Int16;
    case 8: return PrimitiveType::Int64;
    default: return PrimitiveType::Int32;
  }
}

// An Optional of a value type is a System.Nullable`1; of anything else, the nullable thing itself.
bool IsNullableValue(const TypeDesc& t) {
  // An Optional Int32 gives true and keeps its Nullable name; an Optional String gives false, and
  // Unwrapped then reduces it to plain String.
  return t.kind == Kind::Optional && (IsNumeric(t.element->kind) || t.element->kind == Kind::Enum);
}

// Assembly-qualified type name, as generic type arguments spell it.
std::string QualifiedName(const TypeDesc& t);

// The argument in the brackets is assembly-qualified but the list's own name is not: a list of
// Int32 holds "System.Int32, mscorlib, ..." inside. QualifiedName adds the outer assembly when a
// list is itself an argument, so lists of lists recurse through both functions.
std::string ListName(const TypeDesc& list) {
  return "System.Collections.Generic.List`1[[" + QualifiedName(*list.element) + "]]";
}

std::string NullableName(const TypeDesc& optional) {
  return "System.Nullable`1[[" + QualifiedName(*optional.element) + "]]";
}

std::string QualifiedName(const TypeDesc& t) {
  switch (t.kind) {
    case Kind::String: return std::string("System.String, ") + kCoreLibrary;
    case Kind::Record:
    case Kind::Enum: return t.nrbfClass + ", " + LibraryOf(t);
    case Kind::List: return ListName(t) + ", " + kCoreLibrary;
    case Kind::Optional:
      return IsNullableValue(t) ? NullableName(t) + ", " + kCoreLibrary : QualifiedName(*t.element);
    default: return "System." + std::string(PrimitiveName(PrimitiveOf(t.kind))) + ", " + kCoreLibrary;
  }
}

// What an Optional of a reference type stands for; other types unchanged.
const TypeDesc& Unwrapped(const TypeDesc& t) {
  return t.kind == Kind::Optional && !IsNullableValue(t) ? Unwrapped(*t.element) : t;
}

// Keeps a field's value readable: the member itself, or a property's value fetched into a temporary.
struct FieldRead {
  // Points into the record for a plain member and into temp for a property. Null tells
  // RecordObject that the read failed.
  const void* value = nullptr;
  std::shared_ptr<void> temp;
};

// Serves one document: the counter, queue and class tables are not reset, and Run moves the
// document out. Queued entries point into the caller's record, so that record must stay alive and
// unchanged until Run returns. The finished document owns copies of its names and text.
class Builder {
 public:
  std::optional<Document> Run(const TypeDesc& type, const void* record) {
    if (type.kind != Kind::Record) {
      Fail(type.name + " is not a record");
      return std::nullopt;
    }
    // The root takes its number before its library does, so the root is always 1 and its library
    // 2. Swapping these steps would shift the ids.
    int32_t rootId = NewId();
    doc_.header.rootId = rootId;
    Library(type);
    queue_.push_back({Pending::Record, rootId, &type, record});
    // First in, first out: handling one entry may append others behind those already waiting,
    // which gives the breadth-first record order. The first failure ends the loop, and the partly
    // built document is dropped.
    while (!queue_.empty() && error_.empty()) {
      Pending p = queue_.front();
      queue_.pop_front();
      switch (p.what) {
        case Pending::Record: RecordObject(p); break;
        case Pending::List: ListObject(p); break;
        case Pending::Items: ItemsArray(p); break;
      }
    }
    if (!error_.empty()) return std::nullopt;
    // The table is kept by name while building, to find repeats; the document wants it by id.
    for (const auto& [name, id] : libraryIds_) doc_.libraries.emplace(id, name);
    return std::move(doc_);
  }

  const std::string& Error() const { return error_; }

 private:
  struct Pending {
    enum What { Record, List, Items } what;
    int32_t id;
    const TypeDesc* type;  // Record: the record; List, Items: the list
    // Borrowed, from the caller's record or from a property value held in temps_.
    const void* data;
  };

  // Keeps the first error, since later ones may only follow from it. Returns false so that a check
  // can end with return Fail(...).
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = "nrbf: " + why;
    return false;
  }

  // Taking an ordinary number also ends a run of repeated SharedId lookups.
  int32_t NewId() {
    previousShared_ = nullptr;
    return nextId_++;
  }

  // Draws on the same counter as NewId but leaves previousShared_ alone, so an inline value
  // between two empty lists does not end the run.
  int32_t ValueTypeId() { return -(nextId_++); }

  // The id of an object shared by several lists (the one empty array of an item type): the
  // formatter spends a number on every lookup except one that repeats the lookup just before.
  int32_t SharedId(const TypeDesc* key, bool& isNew) {
    // Say nextId_ is 7. The first lookup of a key takes 7 and is new; repeating it at once returns
    // 7 and spends nothing. If NewId then hands out 8, the next lookup of that key spends 9 but
    // still returns 7, leaving a gap in the ids.
    if (key == previousShared_) {
      isNew = false;
      return previousSharedId_;
    }
    int32_t id = nextId_++;
    auto [it, inserted] = emptyArrays_.emplace(key, id);
    isNew = inserted;
    previousShared_ = key;
    previousSharedId_ = it->second;
    return it->second;
  }

  // Spends a number only the first time a name is met; later lookups return the same id and leave
  // the SharedId run intact.
  int32_t Library(const TypeDesc& t) {
    const std::string& name = LibraryOf(t);
    auto it = libraryIds_.find(name);
    if (it != libraryIds_.end()) return it->second;
    int32_t id = NewId();
    libraryIds_.emplace(name, id);
    return id;
  }

  // The libraries the formatter looks up for a member before writing its owner.
  void MemberLibrary(const TypeDesc& t, const void* value) {
    // An empty Optional record still registers its library, because Unwrapped looks through it. An
    // empty Nullable enum registers nothing, because its type is then described by the Nullable
    // name alone.
    const TypeDesc& u = Unwrapped(t);
    if (u.kind == Kind::Record || u.kind == Kind::Enum) {
      Library(u);
    } else if (IsNullableValue(u) && u.ops.optHas(value) && u.element->kind == Kind::Enum) {
      Library(*u.element);
    }
  }

  // The member's declared type; a Nullable member that holds a value is described by the value's type.
  TypeInfo MemberType(const TypeDesc& t, const void* value) {
    const TypeDesc& u = Unwrapped(t);
    switch (u.kind) {
      case Kind::String: return {BinaryType::String};
      case Kind::Record:
      case Kind::Enum: return {BinaryType::Class, PrimitiveType::Null, u.nrbfClass, Library(u)};
      case Kind::List: return {BinaryType::SystemClass, PrimitiveType::Null, ListName(u)};
      case Kind::Optional: {
        const TypeDesc& e = *u.element;
        // For a Nullable Int32 an empty member is described as the Nullable type, and one holding
        // 5 as the system class System.Int32. Neither is BinaryType::Primitive, so the emitter
        // writes the value with its own type code instead of raw.
        if (!u.ops.optHas(value)) return {BinaryType::SystemClass, PrimitiveType::Null, NullableName(u)};
        if (e.kind == Kind::Enum) return {BinaryType::Class, PrimitiveType::Null, e.nrbfClass, Library(e)};
        const std::string boxed = "System." + std::string(PrimitiveName(PrimitiveOf(e.kind)));
        return {BinaryType::SystemClass, PrimitiveType::Null, boxed};
      }
      default: return {BinaryType::Primitive, PrimitiveOf(u.kind)};
    }
  }

  // The declared type of the array behind a list of items of type t.
  TypeInfo ItemsArrayType(const TypeDesc& t) {
    // Has the same cases as ElementType, but names the array: this describes the list's _items
    // member, while ElementType goes into the array record itself.
    const TypeDesc& u = Unwrapped(t);
    switch (u.kind) {
      case Kind::String: return {BinaryType::StringArray};
      case Kind::Record:
      case Kind::Enum: return {BinaryType::Class, PrimitiveType::Null, u.nrbfClass + "[]", Library(u)};
      case Kind::List: return {BinaryType::SystemClass, PrimitiveType::Null, ListName(u) + "[]"};
      case Kind::Optional: return {BinaryType::SystemClass, PrimitiveType::Null, NullableName(u) + "[]"};
      default: return {BinaryType::PrimitiveArray, PrimitiveOf(u.kind)};
    }
  }

  // The element type of that array.
  TypeInfo ElementType(const TypeDesc& t) {
    const TypeDesc& u = Unwrapped(t);
    switch (u.kind) {
      case Kind::String: return {BinaryType::String};
      case Kind::Record:
      case Kind::Enum: return {BinaryType::Class, PrimitiveType::Null, u.nrbfClass, Library(u)};
      case Kind::List: return {BinaryType::SystemClass, PrimitiveType::Null, ListName(u)};
      case Kind::Optional: return {BinaryType::SystemClass, PrimitiveType::Null, NullableName(u)};
      default: return {BinaryType::Primitive, PrimitiveOf(u.kind)};
    }
  }

  // Whether every field of a record type has a binary form; checked once per type.
  bool Supported(const TypeDesc& record) {
    // The type is marked before its fields are examined. That is enough even if the check fails,
    // because the recorded error stops the run before the type comes up again.
    if (!checked_.insert(&record).second) return true;
    for (const rec::FieldDesc& f : record.fields) {
      if (!HasBinaryForm(*f.type)) {
        return Fail(record.name + "." + f.name + " has type " + f.type->name + ", which has no binary form");
      }
    }
    return true;
  }

  // A record counts as supported here without a look at its fields; Supported checks them when an
  // object of that type leaves the queue. This also keeps self-referring record types from
  // recursing forever. An Optional directly inside an Optional is refused.
  static bool HasBinaryForm(const TypeDesc& t) {
    switch (t.kind) {
      case Kind::Vec2:
      case Kind::Vec3:
      case Kind::Color:
      case Kind::ObjectRef: return false;
      case Kind::Optional: return t.element->kind != Kind::Optional && HasBinaryForm(*t.element);
      case Kind::List: return HasBinaryForm(*t.element);
      default: return true;
    }
  }

  FieldRead Read(const rec::FieldDesc& f, const void* record) {
    if (!f.IsProperty()) return {f.In(record), nullptr};
    if (!f.type->ops.make) {
      Fail("property " + f.name + " of type " + f.type->name + " has no default value to read into");
      return {};
    }
    FieldRead r{nullptr, f.type->ops.make()};
    f.get(record, r.temp.get());
    r.value = r.temp.get();
    // Slot may queue pointers into this value, for a list or record property, and they are
    // followed only after RecordObject has returned. Holding it here keeps those pointers valid.
    temps_.push_back(r.temp);
    return r;
  }

  // The shared metadata of a class: the first object's, reused while the members agree.
  std::shared_ptr<const ClassInfo> ClassFor(const std::string& name, const TypeDesc* key,
                                            std::vector<std::string> names, std::vector<TypeInfo> types,
                                            int32_t libraryId) {
    // Reuse needs the same descriptor or the same member names; the types passed in are then
    // ignored and the first object's stand. A clash of names yields fresh metadata that is not
    // stored, so the first entry keeps the name. Returning the same pointer matters, because the
    // emitter recognizes a class it has written by the address of its ClassInfo.
    auto it = classes_.find(name);
    if (it != classes_.end() && (it->second.key == key || it->second.cls->memberNames == names)) {
      return it->second.cls;
    }
    auto cls = std::make_shared<const ClassInfo>(ClassInfo{name, libraryId, std::move(names), std::move(types)});
    if (it == classes_.end()) classes_.emplace(name, KnownClass{cls, key});
    return cls;
  }

  // Works in passes over the fields: read the values and look up their libraries, settle the
  // class, then fill the slots. Merging the passes would change the ids, because libraries must
  // take their numbers before the strings and objects of the same record.
  void RecordObject(const Pending& p) {
    const TypeDesc& t = *p.type;
    std::vector<FieldRead> reads;
    reads.reserve(t.fields.size());
    if (!Supported(t)) return;
    for (const rec::FieldDesc& f : t.fields) {
      reads.push_back(Read(f, p.data));
      // Read has already recorded the error, so returning is enough to end Run's loop.
      if (!reads.back().value) return;
      MemberLibrary(*f.type, reads.back().value);
    }
    std::shared_ptr<const ClassInfo> cls;
    auto known = classes_.find(t.nrbfClass);
    // A known descriptor skips building names and types. Besides saving work, this keeps the first
    // object's description of Nullable members.
    if (known != classes_.end() && known->second.key == &t) {
      cls = known->second.cls;
    } else {
      std::vector<std::string> names;
      std::vector<TypeInfo> types;
      for (size_t i = 0; i < t.fields.size(); ++i) {
        names.push_back(t.fields[i].nrbfName);
        types.push_back(MemberType(*t.fields[i].type, reads[i].value));
      }
      cls = ClassFor(t.nrbfClass, &t, std::move(names), std::move(types), Library(t));
    }
    std::vector<Value> members;
    members.reserve(t.fields.size());
    // Slots are filled in field order, and that order decides the ids of strings and referenced
    // objects.
    for (size_t i = 0; i < t.fields.size(); ++i) members.push_back(Slot(*t.fields[i].type, reads[i].value));
    doc_.records.push_back(Value::MakeObject(p.id, std::move(cls), std::move(members)));
  }

  void ListObject(const Pending& p) {
    const TypeDesc& list = *p.type;
    const TypeDesc& item = *list.element;
    const TypeDesc& u = Unwrapped(item);
    // The item type's library takes its number before the backing array does.
    if (u.kind == Kind::Record || u.kind == Kind::Enum) Library(u);
    auto cls = ClassFor(ListName(list), &list, {"_items", "_size", "_version"},
                        {ItemsArrayType(item), {BinaryType::Primitive, PrimitiveType::Int32},
                         {BinaryType::Primitive, PrimitiveType::Int32}},
                        0);
    const size_t size = list.ops.listSize(p.data);
    int32_t itemsId;
    bool isNew = true;
    // Empty lists with the same item descriptor share one array. It is queued only when SharedId
    // reports it new, so it is written once however many lists refer to it.
    if (size == 0) {
      itemsId = SharedId(&item, isNew);
    } else {
      itemsId = NewId();
    }
    if (isNew) queue_.push_back({Pending::Items, itemsId, &list, p.data});
    // A size beyond the int32_t range is caught when ItemsArray handles the queued entry and fails
    // the run, so a truncated count never leaves it. The count serves as both _size and _version,
    // as after one add per item.
    const auto count = static_cast<int32_t>(size);
    doc_.records.push_back(
        Value::MakeObject(p.id, std::move(cls), {Value::Reference(itemsId), Value::Int32(count), Value::Int32(count)}));
  }

  // A list's array, sized to the capacity the list reached by growing 0, 4, 8, 16 … as items were added.
  void ItemsArray(const Pending& p) {
    const TypeDesc& list = *p.type;
    const TypeDesc& item = *list.element;
    const size_t size = list.ops.listSize(p.data);
    // Five items give 4, then 8, so the array holds the five and three default slots. The largest
    // capacity that fits is 1,073,741,824; one item more doubles it past INT32_MAX and fails.
    size_t capacity = size == 0 ? 0 : 4;
    while (capacity < size) capacity *= 2;
    if (capacity > static_cast<size_t>(INT32_MAX)) {
      Fail(list.name + " has too many items");
      return;
    }
    Array a;
    a.lengths = {static_cast<int32_t>(capacity)};
    a.element = ElementType(item);
    a.items.reserve(capacity);
    // listAt takes a non-const pointer; the items are only read through it.
    auto* items = const_cast<void*>(p.data);
    for (size_t i = 0; i < size; ++i) a.items.push_back(Slot(item, list.ops.listAt(items, i)));
    for (size_t i = size; i < capacity; ++i) a.items.push_back(DefaultSlot(item));
    doc_.records.push_back(Value::MakeArray(p.id, std::move(a)));
  }

  // The default case reads four bytes as int32_t. Supported has turned away the kinds for which
  // that would be wrong.
  Value Primitive(Kind k, const void* v) {
    switch (k) {
      case Kind::Bool: return Value::Bool(*static_cast<const bool*>(v));
      case Kind::UInt32: return Value::UInt32(*static_cast<const uint32_t*>(v));
      case Kind::Int64: return Value::Int64(*static_cast<const int64_t*>(v));
      case Kind::Float: return Value::Single(*static_cast<const float*>(v));
      case Kind::Double: return Value::Double(*static_cast<const double*>(v));
      default: return Value::Int32(*static_cast<const int32_t*>(v));
    }
  }

  Value EnumObject(const TypeDesc& e, int64_t number) {
    PrimitiveType p = EnumPrimitive(e);
    // Narrows to the enum's width, then widens to 64 bits as Value::bits expects. With two bytes,
    // -1 becomes all ones; with one byte, 255 stays 255.
    uint64_t bits = p == PrimitiveType::Byte    ? static_cast<uint8_t>(number)
                    : p == PrimitiveType::Int16 ? static_cast<uint64_t>(int64_t{static_cast<int16_t>(number)})
                    : p == PrimitiveType::Int32 ? static_cast<uint64_t>(int64_t{static_cast<int32_t>(number)})
                                                : static_cast<uint64_t>(number);
    // Taken before the class is looked up, because Library could spend a number of its own.
    int32_t id = ValueTypeId();
    auto cls = ClassFor(e.nrbfClass, &e, {"value__"}, {{BinaryType::Primitive, p}}, Library(e));
    return Value::MakeObject(id, std::move(cls), {Value::Primitive(p, bits)});
  }

  // A member's or an item's value; objects it refers to join the queue.
  Value Slot(const TypeDesc& t, const void* v) {
    // Each string, record or list gets a fresh id, even if an equal one was written before.
    // Records and lists are only numbered here and written later, so references point forward in
    // the stream.
    switch (t.kind) {
      case Kind::String: {
        const auto& s = *static_cast<const std::string*>(v);
        // An empty string becomes null and spends no number, so it shifts the ids that follow.
        return s.empty() ? Value::Null() : Value::String(NewId(), s);
      }
      case Kind::Enum: return EnumObject(t, t.ops.enumGet(v));
      case Kind::Record:
      case Kind::List: {
        int32_t id = NewId();
        queue_.push_back({t.kind == Kind::Record ? Pending::Record : Pending::List, id, &t, v});
        return Value::Reference(id);
      }
      case Kind::Optional: {
        if (!t.ops.optHas(v)) return Value::Null();
        return Slot(*t.element, t.ops.optGet(const_cast<void*>(v)));
      }
      default: return Primitive(t.kind, v);
    }
  }

  // What the unused tail of a list's array holds: zeros for value types, nulls for the rest.
  Value DefaultSlot(const TypeDesc& t) {
    // Padding enums are full inline objects and spend ids as well: five enum items in an array of
    // eight use eight numbers.
    if (t.kind == Kind::Enum) return EnumObject(t, 0);
    if (IsNumeric(t.kind)) return Value::Primitive(PrimitiveOf(t.kind), 0);
    return Value::Null();
  }

  struct KnownClass {
    std::shared_ptr<const ClassInfo> cls;
    // The descriptor that first produced cls. A match lets RecordObject reuse the class without
    // comparing names.
    const TypeDesc* key;
  };

  Document doc_;
  std::string error_;
  // Shared by positive and negated ids, so no two objects have ids that differ only in sign.
  int32_t nextId_ = 1;
  // Null when the latest number came from NewId, so the next SharedId lookup spends one.
  const TypeDesc* previousShared_ = nullptr;
  int32_t previousSharedId_ = 0;
  std::map<std::string, int32_t> libraryIds_;
  std::unordered_map<std::string, KnownClass> classes_;
  // Keyed by the item's descriptor, not the list's.
  std::unordered_map<const TypeDesc*, int32_t> emptyArrays_;
  std::deque<Pending> queue_;
  std::vector<std::shared_ptr<void>> temps_;
  std::unordered_set<const TypeDesc*> checked_;
};

}  // namespace

// The builder's error is reported here, once, and the result is then empty.
std::optional<Document> RecordDocument(const rec::TypeDesc& type, const void* record, std::string* error) {
  Builder builder;
  std::optional<Document> doc = builder.Run(type, record);
  if (!doc) {
    rec::ReportFailure("", builder.Error(), error);
  }
  return doc;
}

// An empty result means that building or emitting failed. A successful payload is never empty, as
// it has at least a header and an end byte.
std::vector<uint8_t> WriteRecord(const rec::TypeDesc& type, const void* record, std::string* error) {
  std::optional<Document> doc = RecordDocument(type, record, error);
  if (!doc) return {};
  return Write(*doc, error);
}

}  // namespace engine::nrbf
