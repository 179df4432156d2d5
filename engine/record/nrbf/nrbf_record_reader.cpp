// Fills described records from a read document. Objects are reached through references, so the
// walk guards against cycles (an object inside itself), against depth, and against graphs whose
// shared objects would multiply into far more records than the payload holds.
#include <algorithm>
#include <limits>
#include <map>

#include "engine/core/log.h"
#include "engine/record/nrbf/nrbf_binding.h"
#include "engine/record/nrbf/nrbf_reader.h"
#include "engine/record/nrbf/nrbf_record.h"

namespace engine::nrbf {

namespace {

using rec::FieldDesc;
using rec::Kind;
using rec::TypeDesc;

// Words a value for error messages. An object without data or class is shown as "?", so this can
// be used on values that failed those very checks.
std::string Describe(const Value& v) {
  switch (v.kind) {
    case ValueKind::Null: return "null";
    case ValueKind::Primitive: return "a " + std::string(PrimitiveName(v.primitive));
    case ValueKind::String: return "a string";
    case ValueKind::Object: return "an object of " + (v.object && v.object->cls ? v.object->cls->name : "?");
    case ValueKind::Array: return "an array";
    case ValueKind::Reference: return "a reference";
  }
  return "?";
}

// Walks document values and type descriptions side by side. Bind picks the step by kind, Record
// and Items call Bind for what they hold, and records and lists go through Nested, which carries
// the guards. The document must outlive the Binder, since lookups and cached maps point at its
// contents.
class Binder {
 public:
  // A visit to an object or array costs one unit, so 500 values allow 2024 visits: enough for
  // moderate sharing, but not for repeated multiplication. This reads index_, which therefore has
  // to be declared before budget_.
  explicit Binder(const Document& doc) : index_(doc), budget_(2 * index_.ValueCount() + 1024) {}

  bool Root(const TypeDesc& type, void* out) {
    if (type.kind != Kind::Record) return Fail(type.name + " is not a record");
    const Value* root = index_.Root();
    if (!root || root->kind != ValueKind::Object || !root->object || !root->object->cls) {
      return Fail("the root is " + (root ? Describe(*root) : std::string("missing")) + ", not a " + type.nrbfClass);
    }
    const std::string& name = root->object->cls->name;
    // Only the root's class name is compared; nested records are matched by their members alone.
    if (!internal::RootClassMatches(name, type)) {
      return Fail("the root object is a " + name + ", not a " + type.nrbfClass);
    }
    return Bind(*root, type, out, 0);
  }

  /// The failure: the innermost object and member it happened in, and why.
  std::string Error() const { return "nrbf: " + context_ + error_; }

 private:
  bool Fail(const std::string& why) {
    // The deepest failure is recorded first, and callers that fail in turn while unwinding cannot
    // replace it.
    if (error_.empty()) error_ = why;
    return false;
  }

  bool Mismatch(const Value& v, const TypeDesc& t) { return Fail("expected " + t.name + ", found " + Describe(v)); }

  // Writes the value into the object at `out`, which must already be constructed and of type t. A
  // null leaves numbers, bools, enums and records as they are, but empties strings, lists and
  // optionals.
  bool Bind(const Value& raw, const TypeDesc& t, void* out, int depth) {
    const Value* found = index_.Deref(raw);
    if (!found) return Fail("reference to object " + std::to_string(raw.id) + ", which the document lacks");
    const Value& v = *found;
    switch (t.kind) {
      case Kind::Bool:
        if (v.IsNull()) return true;
        // Strict on purpose of type: a number is not taken as a bool, even 0 or 1.
        if (v.kind != ValueKind::Primitive || v.primitive != PrimitiveType::Boolean) return Mismatch(v, t);
        *static_cast<bool*>(out) = v.bits != 0;
        return true;
      case Kind::Int32: return Integer<int32_t>(v, t, out);
      case Kind::UInt32: return Integer<uint32_t>(v, t, out);
      case Kind::Int64: return Integer<int64_t>(v, t, out);
      case Kind::Float:
      case Kind::Double: {
        if (v.IsNull()) return true;
        std::optional<double> d = v.ToDouble();
        if (!d) return Mismatch(v, t);
        if (t.kind == Kind::Float) {
          *static_cast<float*>(out) = static_cast<float>(*d);
        } else {
          *static_cast<double*>(out) = *d;
        }
        return true;
      }
      case Kind::String:
        if (v.IsNull()) {
          // Null is how an empty string is written, so it clears the field instead of keeping a
          // default.
          static_cast<std::string*>(out)->clear();
        } else if (v.kind == ValueKind::String ||
                   (v.kind == ValueKind::Primitive && v.primitive == PrimitiveType::Char)) {
          *static_cast<std::string*>(out) = v.text;
        } else {
          return Mismatch(v, t);
        }
        return true;
      case Kind::Enum: return Enum(v, t, out);
      case Kind::Record:
        if (v.IsNull()) return true;
        if (v.kind != ValueKind::Object || !v.object || !v.object->cls) return Mismatch(v, t);
        return Nested(v, depth, [&] { return Record(v, t, out, depth); });
      case Kind::List: return List(v, t, out, depth);
      case Kind::Optional:
        if (v.IsNull()) {
          t.ops.optReset(out);
          return true;
        }
        // The optional must hold an element before there is an address to bind into. It passes the
        // same depth on, as it has no level of its own in the document.
        return Bind(v, *t.element, t.ops.optEmplace(out), depth);
      default: return Fail("type " + t.name + " has no binary form");
    }
  }

  // Reads through the widest type of the same signedness and then checks the range, so nothing is
  // cut off silently: 3000000000 fits a UInt32 but fails for an Int32, whose maximum is
  // 2147483647.
  template <class I>
  bool Integer(const Value& v, const TypeDesc& t, void* out) {
    if (v.IsNull()) return true;
    if constexpr (std::is_signed_v<I>) {
      std::optional<int64_t> n = v.ToInt64();
      if (!n) return Mismatch(v, t);
      if (*n < std::numeric_limits<I>::min() || *n > std::numeric_limits<I>::max()) {
        return Fail(std::to_string(*n) + " does not fit in " + t.name);
      }
      *static_cast<I*>(out) = static_cast<I>(*n);
    } else {
      std::optional<uint64_t> n = v.ToUInt64();
      if (!n) return Mismatch(v, t);
      if (*n > std::numeric_limits<I>::max()) return Fail(std::to_string(*n) + " does not fit in " + t.name);
      *static_cast<I*>(out) = static_cast<I>(*n);
    }
    return true;
  }

  // An enum is an inline object with one value__ member, or (boxed loosely) the bare number.
  bool Enum(const Value& v, const TypeDesc& t, void* out) {
    if (v.IsNull()) return true;
    const Value* number = &v;
    if (v.kind == ValueKind::Object) {
      if (!v.object) return Mismatch(v, t);
      const Object& o = *v.object;
      number = o.Member("value__");
      // A sole member under another name is accepted as the number; with several members and no
      // value__ the choice would be ambiguous, so that fails.
      if (!number && o.members.size() == 1) number = &o.members[0];
      if (!number) return Mismatch(v, t);
    }
    std::optional<int64_t> n = number->ToInt64();
    if (!n) return Mismatch(*number, t);
    t.ops.enumSet(out, *n);
    return true;
  }

  // Runs a step for an object or array reached from its parent, guarding the walk.
  template <class Step>
  bool Nested(const Value& v, int depth, Step step) {
    // The root has depth 0, so depths 0 to 63 pass and 64 fails.
    if (depth >= kMaxRecordDepth) {
      return Fail("records nest deeper than " + std::to_string(kMaxRecordDepth) + " levels");
    }
    // path_ holds only the ancestors still being filled. Two siblings may therefore share one
    // object, while an object reached from within itself is refused.
    if (std::find(path_.begin(), path_.end(), v.id) != path_.end()) {
      return Fail("object " + std::to_string(v.id) + " contains itself (a reference cycle)");
    }
    // Sharing without a cycle can still explode: 30 objects that each name the next one twice
    // would unfold into more than a billion records.
    if (budget_ == 0) return Fail("shared objects would repeat into more records than the payload holds");
    --budget_;
    path_.push_back(v.id);
    bool ok = step();
    // Popped on failure as well, keeping path_ in step with the recursion.
    path_.pop_back();
    return ok;
  }

  // Which field each member of a class fills (null for members the record does not know).
  const std::vector<const FieldDesc*>& FieldsFor(const ClassInfo& cls, const TypeDesc& t) {
    // Objects of one class share its ClassInfo, so names are matched once per class and type.
    // Record keeps the returned reference while nested records add entries here, which works
    // because std::map never moves its elements.
    auto [it, inserted] = fieldMaps_.try_emplace({&cls, &t});
    if (inserted) it->second = internal::MemberFields(cls, t);
    return it->second;
  }

  bool Record(const Value& v, const TypeDesc& t, void* out, int depth) {
    const Object& o = *v.object;
    const std::vector<const FieldDesc*>& fields = FieldsFor(*o.cls, t);
    // fields[i] belongs to members[i]; the second bound covers an object with fewer values than
    // its class has names.
    for (size_t i = 0; i < fields.size() && i < o.members.size(); ++i) {
      const FieldDesc* f = fields[i];
      // An unknown member is not followed at all, so whatever it refers to costs no budget and
      // cannot fail the read.
      if (!f) continue;
      bool ok;
      if (!f->IsProperty()) {
        ok = Bind(o.members[i], *f->type, f->In(out), depth + 1);
      } else if (!f->type->ops.make) {
        ok = Fail("property " + f->name + " of type " + f->type->name + " has no default value to read into");
      } else {
        // A property offers no address to write to, so the value is built in a temporary and
        // handed to its setter only once it is complete. After a null number, the setter still
        // runs, with the default that make produced.
        std::shared_ptr<void> temp = f->type->ops.make();
        ok = Bind(o.members[i], *f->type, temp.get(), depth + 1);
        if (ok) f->set(out, temp.get());
      }
      if (!ok) {
        // The innermost record gets here first while unwinding, and outer ones find the context
        // already filled.
        if (context_.empty()) {
          context_ =
              "object " + std::to_string(v.id) + " (" + o.cls->name + "), member " + o.cls->memberNames[i] + ": ";
        }
        return false;
      }
    }
    return true;
  }

  // A List`1 object (its _items array and _size), or a bare array.
  bool List(const Value& v, const TypeDesc& t, void* out, int depth) {
    if (v.IsNull()) {
      t.ops.listResize(out, 0);
      return true;
    }
    if (v.kind == ValueKind::Array && v.array) {
      // A bare array has no spare capacity to discount, so all its items count.
      return Nested(v, depth, [&] { return Items(*v.array, v.array->items.size(), t, out, depth); });
    }
    if (v.kind != ValueKind::Object || !v.object || !v.object->cls) return Mismatch(v, t);
    return Nested(v, depth, [&] {
      const Value* itemsRef = v.object->Member("_items");
      const Value* sizeValue = v.object->Member("_size");
      if (!itemsRef || !sizeValue) return Fail("a " + v.object->cls->name + " is not a list (no _items and _size)");
      const Value* items = index_.Deref(*itemsRef);
      // A null array means an empty list, whatever _size says.
      if (items && items->IsNull()) {
        t.ops.listResize(out, 0);
        return true;
      }
      if (!items || items->kind != ValueKind::Array || !items->array) {
        return Fail("the _items of a list are not an array");
      }
      std::optional<int64_t> size = sizeValue->ToInt64();
      // _items may be longer than the list: with 8 slots and a _size of 5, the first 5 are bound
      // and the rest ignored. The negative test has to precede the unsigned cast.
      if (!size || *size < 0 || static_cast<uint64_t>(*size) > items->array->items.size()) {
        return Fail("list size " + (size ? std::to_string(*size) : Describe(*sizeValue)) + " does not fit its " +
                    std::to_string(items->array->items.size()) + " items");
      }
      // The array is an object with its own id, so it gets its own guard: a cycle through it is
      // caught, and a List`1 costs two visits and puts its elements two levels below itself.
      return Nested(*items, depth + 1,
                    [&] { return Items(*items->array, static_cast<size_t>(*size), t, out, depth + 1); });
    });
  }

  bool Items(const Array& a, size_t count, const TypeDesc& list, void* out, int depth) {
    // Sized once before the loop, so that no element address from listAt is disturbed by growth
    // while it is being filled.
    list.ops.listResize(out, count);
    for (size_t i = 0; i < count; ++i) {
      if (!Bind(a.items[i], *list.element, list.ops.listAt(out, i), depth + 1)) return false;
    }
    return true;
  }

  ObjectIndex index_;
  size_t budget_;
  std::string error_;
  std::string context_;
  // Ids from the root down to the object being filled; never longer than the depth limit.
  std::vector<int32_t> path_;
  std::map<std::pair<const ClassInfo*, const TypeDesc*>, std::vector<const FieldDesc*>> fieldMaps_;
};

}  // namespace

bool ReadRecord(const Document& document, const rec::TypeDesc& type, void* out, std::string* error) {
  Binder binder(document);
  // Binding goes into a scratch record that is assigned only on success. Without both operations
  // it writes straight into *out, which a failure can leave partly filled.
  std::shared_ptr<void> temp = type.ops.make && type.ops.assign ? type.ops.make() : nullptr;
  if (!binder.Root(type, temp ? temp.get() : out)) {
    rec::ReportFailure("", binder.Error(), error);
    return false;
  }
  if (temp) type.ops.assign(out, temp.get());
  return true;
}

bool ReadRecord(std::span<const uint8_t> bytes, const rec::TypeDesc& type, void* out, std::string* error) {
  // The one-pass decoder reads what BinaryFormatter-shaped payloads hold; the document reader
  // takes every other layout and words the failures.
  if (type.ops.make && type.ops.move) {
    std::shared_ptr<void> temp = type.ops.make();
    // A failed attempt is dropped along with its half-filled temporary, and the payload is read
    // again from the start. Its failure is not reported, since the second reading may well
    // succeed.
    if (internal::DecodeRecord(bytes, type, temp.get())) {
      type.ops.move(out, temp.get());
      return true;
    }
  }
  std::string why;
  std::optional<Document> doc = Parse(bytes, why);
  if (!doc) {
    rec::ReportFailure("", why, error);
    return false;
  }
  return ReadRecord(*doc, type, out, error);
}

bool ReadRecordStreamed(uint64_t size, StreamRead read, const rec::TypeDesc& type, void* out) {
  // Returns before `read` is called at all. After a failure further down, part of the stream may
  // be used up, so a caller that falls back has to begin again at the first byte.
  if (!type.ops.make || !type.ops.move) return false;
  std::shared_ptr<void> temp = type.ops.make();
  if (!internal::DecodeRecord(size, std::move(read), type, temp.get())) return false;
  type.ops.move(out, temp.get());
  return true;
}

namespace internal {

namespace {

// A member name without the auto-property wrapper and base-class prefix: "<Name>k__BackingField",
// "Base+Name" and "Name" all give "Name".
std::string_view PlainName(std::string_view name) {
  // The prefix goes first, so that "Base+<Name>k__BackingField" also reduces to "Name". The result
  // is a view into the argument and lives no longer than it.
  size_t plus = name.rfind('+');
  if (plus != std::string_view::npos) name.remove_prefix(plus + 1);
  constexpr std::string_view kSuffix = ">k__BackingField";
  // Requires at least one character between the brackets. "<Name>k__BackingField" has 21
  // characters and the suffix 16, which leaves 21 - 16 - 1 = 4 for "Name".
  if (name.size() > kSuffix.size() + 1 && name.front() == '<' && name.ends_with(kSuffix)) {
    return name.substr(1, name.size() - kSuffix.size() - 1);
  }
  return name;
}

std::string_view LastSegment(std::string_view className) {
  size_t dot = className.rfind('.');
  return dot == std::string_view::npos ? className : className.substr(dot + 1);
}

}  // namespace

// Gives one entry per member, in member order and with nulls kept, because Record indexes it
// alongside the values. The pointers lead into type.fields, so the description must outlive the
// result.
std::vector<const FieldDesc*> MemberFields(const ClassInfo& cls, const TypeDesc& type) {
  std::vector<const FieldDesc*> fields;
  fields.reserve(cls.memberNames.size());
  for (const std::string& member : cls.memberNames) {
    const FieldDesc* match = nullptr;
    for (const FieldDesc& f : type.fields) {
      if (f.nrbfName == member) {
        match = &f;
        break;
      }
    }
    // Tried only after no field matched exactly, so an exact name wins over an earlier field that
    // merely shares the plain name.
    if (!match) {
      for (const FieldDesc& f : type.fields) {
        if (PlainName(f.nrbfName) == PlainName(member)) {
          match = &f;
          break;
        }
      }
    }
    fields.push_back(match);
  }
  return fields;
}

bool RootClassMatches(std::string_view className, const TypeDesc& type) {
  // The namespace may differ: "Old.Slot" is accepted for "Game.Slot", as both end in "Slot".
  return className == type.nrbfClass || LastSegment(className) == LastSegment(type.nrbfClass);
}

}  // namespace internal

}  // namespace engine::nrbf
