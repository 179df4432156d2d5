/*
 * Turns a byte stream into a Document in one forward pass, as a recursive descent over records.
 * ReadStream takes the header and then loops over ReadRecord, which hands classes and arrays to
 * ReadClass and ReadArray; these call ReadRecord again for the values inside them. The steps share
 * one cursor, one item budget and the class layouts seen so far, and the first failing step ends
 * the parse. Object ids and references are only collected on the way, because a reference may
 * point forward, and are compared after the message end.
 */
#include "engine/record/nrbf/nrbf_reader.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/record/nrbf/nrbf_bytes.h"

namespace engine::nrbf {

namespace {

using namespace internal;

// Good for a single Run, since the finished document is moved out of it. The inherited ByteReader
// supplies the cursor pos_, the input data_ and the checked reads, which return false on failure.
class Parser : ByteReader {
 public:
  // The budget grows in step with the input size because a null run can claim billions of array
  // slots with a handful of bytes, so the bytes left alone cannot bound an array of records.
  explicit Parser(std::span<const uint8_t> data)
      : ByteReader(data), itemBudget_(kBaseItemBudget + kItemBudgetPerByte * data.size()) {}

  std::optional<Document> Run(std::string& error) {
    bool ok = ReadStream();
    if (!ok) {
      error = TakeError();
      return std::nullopt;
    }
    return std::move(doc_);
  }

 private:
  // Where a record stands decides what may appear there: member values and nulls need Member or
  // Item, null runs need Item, and the message end needs TopLevel.
  enum class Context { TopLevel, Member, Item };
  // Tells the caller of ReadRecord which output to use: Value fills `out`, NullRun fills only
  // `run`, and End fills neither.
  enum class Got { Value, NullRun, End };

  bool ReadPrimitive(PrimitiveType t, Value& out) {
    uint64_t bits;
    std::string text;
    if (!Primitive(t, bits, text)) return false;
    // Char and Decimal values are kept as text; the other primitives travel as raw bits tagged
    // with their type.
    out = t == PrimitiveType::Char || t == PrimitiveType::Decimal ? Value::TextPrimitive(t, std::move(text))
                                                                   : Value::Primitive(t, bits);
    return true;
  }

  // A library must be defined before its first use, unlike an object, so this can be checked on
  // the spot.
  bool LibraryKnown(int32_t id, size_t at, const std::string& user) {
    if (doc_.libraries.count(id)) return true;
    return Fail(at, user + " names library " + std::to_string(id) + ", which the stream has not defined");
  }

  // The additional information that follows a binary type.
  bool ReadTypeInfo(TypeInfo& type, const std::string& user) {
    switch (type.binary) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: return PrimitiveCode(type.primitive);
      case BinaryType::SystemClass: return Text(type.className, "class name");
      case BinaryType::Class: {
        if (!Text(type.className, "class name")) return false;
        // Taken after the class name, so that a failure points at the library id itself.
        size_t at = pos_;
        return I32(type.libraryId, "a library id") && LibraryKnown(type.libraryId, at, user);
      }
      // The remaining binary types are complete with their code and add no bytes here.
      default: return true;
    }
  }

  bool BinaryTypeCode(TypeInfo& type) {
    size_t at = pos_;
    uint8_t code;
    if (!U8(code, "a binary type")) return false;
    // Only 0 to 7 are accepted, so the cast below yields a code that the later switches and
    // comparisons can rely on.
    if (code > 7) return Fail(at, "unknown binary type " + std::to_string(code));
    type.binary = static_cast<BinaryType>(code);
    return true;
  }

  // Reads the id of an object whose record starts at `at`. Ids are checked for duplicates, and
  // references against them, once the whole stream is read.
  bool ObjectId(int32_t& id, size_t at) {
    if (!I32(id, "an object id")) return false;
    // The id is recorded before the body of its object is read, so an object nested inside has
    // already been preceded by its parent in defined_.
    defined_.emplace_back(id, at);
    return true;
  }

  // A binary search, valid only after CheckIds has sorted defined_. Offset 0 makes the probe the
  // smallest pair with this id, so the search lands on its first entry if there is one.
  bool Defined(int32_t id) const {
    auto it = std::lower_bound(defined_.begin(), defined_.end(), std::pair<int32_t, size_t>{id, 0});
    return it != defined_.end() && it->first == id;
  }

  bool CheckIds() {
    // Sorting by id and then offset makes duplicates neighbours and blames the later one: (3,40),
    // (1,17), (3,90) becomes (1,17), (3,40), (3,90), and the failure is reported at offset 90.
    std::sort(defined_.begin(), defined_.end());
    for (size_t i = 1; i < defined_.size(); ++i) {
      if (defined_[i].first == defined_[i - 1].first) {
        return Fail(defined_[i].second, "object id " + std::to_string(defined_[i].first) + " appears twice");
      }
    }
    for (const auto& [id, at] : references_) {
      if (!Defined(id)) {
        return Fail(at, "reference to object " + std::to_string(id) + ", which the stream never defines");
      }
    }
    return true;
  }

  bool ReadStream() {
    if (data_.empty()) return Fail(0, "the stream is empty");
    if (data_[0] != kHeader) {
      return Fail(0, "not a binary object stream: expected the header record (type 0), found type " +
                         std::to_string(data_[0]));
    }
    pos_ = 1;
    Header& h = doc_.header;
    if (!I32(h.rootId, "the stream header") || !I32(h.headerId, "the stream header") ||
        !I32(h.majorVersion, "the stream header") || !I32(h.minorVersion, "the stream header")) {
      return false;
    }
    if (h.majorVersion != 1 || h.minorVersion != 0) {
      // Offset 9 is where the major version starts: one type byte, then two four-byte ids. The
      // root id checked at the end starts at offset 1.
      return Fail(9, "format version " + std::to_string(h.majorVersion) + "." + std::to_string(h.minorVersion) +
                         " is not 1.0");
    }
    // Ends only at a message end record or a failure; running out of bytes first is a failure
    // inside ReadRecord.
    for (;;) {
      Value v;
      Got got;
      int64_t run = 0;
      if (!ReadRecord(Context::TopLevel, 0, v, got, run)) return false;
      if (got == Got::End) break;
      doc_.records.push_back(std::move(v));
    }
    // Must come before the root check, which searches the sorted ids.
    if (!CheckIds()) return false;
    if (!Defined(h.rootId)) return Fail(1, "the root object " + std::to_string(h.rootId) + " is not in the stream");
    return true;
  }

  // One record (skipping any libraries before it). In an array, a null run comes back as a count.
  bool ReadRecord(Context ctx, int depth, Value& out, Got& got, int64_t& run) {
    // Bounds the recursion and so the stack. Top-level records have depth 0 and each nesting adds
    // one, so depth 64 still passes and 65 fails.
    if (depth > kMaxRecordDepth) {
      return Fail(pos_, "records nest deeper than " + std::to_string(kMaxRecordDepth) + " levels");
    }
    got = Got::Value;
    // Repeats only after a library record. Libraries may stand in front of any record, even a
    // member's value, and must not use up that member's or item's slot.
    for (;;) {
      size_t at = pos_;
      if (Left() == 0) return Fail(at, "the stream ends without a message end record");
      uint8_t type = data_[pos_++];
      if (type == kLibrary) {
        int32_t id;
        std::string name;
        if (!I32(id, "a library id") || !Text(name, "library name")) return false;
        if (!doc_.libraries.emplace(id, std::move(name)).second) {
          return Fail(at, "library id " + std::to_string(id) + " appears twice");
        }
        continue;
      }
      bool inObject = ctx != Context::TopLevel;
      switch (type) {
        case kClassWithId:
        case kSystemClassWithMembers:
        case kClassWithMembers:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes: return ReadClass(type, at, depth, out);
        case kObjectString: {
          int32_t id;
          std::string text;
          if (!ObjectId(id, at) || !Text(text, "string")) return false;
          out = Value::String(id, std::move(text));
          return true;
        }
        case kBinaryArray:
        case kArraySinglePrimitive:
        case kArraySingleObject:
        case kArraySingleString: return ReadArray(type, at, depth, out);
        case kMemberPrimitiveTyped: {
          // Each break in this switch leads to the shared failure below it, for records that make
          // sense only inside an object.
          if (!inObject) break;
          PrimitiveType t;
          return PrimitiveCode(t) && ReadPrimitive(t, out);
        }
        case kMemberReference: {
          if (!inObject) break;
          int32_t id;
          if (!I32(id, "a reference")) return false;
          // Stored unresolved with its own offset, as the target may come later in the stream.
          references_.emplace_back(id, at);
          out = Value::Reference(id);
          return true;
        }
        case kObjectNull:
          if (!inObject) break;
          out = Value::Null();
          return true;
        case kNullMultiple256:
        case kNullMultiple: {
          if (ctx != Context::Item) return Fail(at, "a run of nulls outside an array");
          if (type == kNullMultiple256) {
            uint8_t n;
            if (!U8(n, "a null count")) return false;
            run = n;
          } else {
            int32_t n;
            if (!Count(n, 0, "null count")) return false;
            run = n;
          }
          got = Got::NullRun;
          return true;
        }
        case kMessageEnd:
          if (inObject) return Fail(at, "the message end record appears inside an object");
          got = Got::End;
          return true;
        case kHeader: return Fail(at, "a second stream header");
        case kMethodCall:
        case kMethodReturn:
          return Fail(at, "record type " + std::to_string(type) + " (a method call or return) is not supported");
        default: return Fail(at, "unknown record type " + std::to_string(type));
      }
      return Fail(at, "record type " + std::to_string(type) + " (a member value) outside any object");
    }
  }

  bool ReadClass(uint8_t type, size_t at, int depth, Value& out) {
    int32_t id;
    std::shared_ptr<const ClassInfo> cls;
    if (type == kClassWithId) {
      int32_t metadataId;
      if (!ObjectId(id, at) || !I32(metadataId, "a metadata id")) return false;
      // The class must already have been read, because its member layout is needed to make sense
      // of the very next bytes.
      auto it = metadata_.find(metadataId);
      if (it == metadata_.end()) {
        return Fail(at, "object " + std::to_string(id) + " reuses the class of object " + std::to_string(metadataId) +
                            ", which the stream has not defined");
      }
      cls = it->second;
    } else {
      auto info = std::make_shared<ClassInfo>();
      int32_t count;
      if (!ObjectId(id, at) || !Text(info->name, "class name") || !Count(count, 1, "member count")) return false;
      info->memberNames.resize(count);
      for (std::string& name : info->memberNames) {
        if (!Text(name, "member name")) return false;
      }
      // All the type codes come first and the extra information follows in the same order, hence
      // two loops. For a primitive, a string and a class member, that is three code bytes, then a
      // primitive code, then a class name with its library id.
      if (type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes) {
        if (!Need(count, "member types")) return false;
        info->memberTypes.resize(count);
        for (TypeInfo& t : info->memberTypes) {
          if (!BinaryTypeCode(t)) return false;
        }
        for (int i = 0; i < count; ++i) {
          if (!ReadTypeInfo(info->memberTypes[i], "member " + info->memberNames[i] + " of " + info->name)) return false;
        }
      }
      if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
        size_t libAt = pos_;
        if (!I32(info->libraryId, "a library id") || !LibraryKnown(info->libraryId, libAt, "class " + info->name)) {
          return false;
        }
      }
      cls = std::move(info);
      // Registered before the members are read, so that a nested object can already reuse this
      // class. A repeated id keeps the first class here and is rejected later by CheckIds.
      metadata_.emplace(id, cls);
    }
    const size_t count = cls->memberNames.size();
    // Every member takes at least one byte, so a larger count can never be filled. This matters
    // most for a reused class, where a nine-byte record could otherwise allocate a long member
    // list.
    if (count > Left()) {
      return Fail(pos_, "class " + cls->name + " has " + std::to_string(count) + " members but only " +
                            std::to_string(Left()) + " bytes are left");
    }
    std::vector<Value> members(count);
    for (size_t i = 0; i < count; ++i) {
      // A member declared primitive is stored bare, without a record type byte. Classes without
      // member types have every value read as a record.
      if (!cls->memberTypes.empty() && cls->memberTypes[i].binary == BinaryType::Primitive) {
        if (!ReadPrimitive(cls->memberTypes[i].primitive, members[i])) return false;
        continue;
      }
      Got got;
      int64_t run = 0;
      // `got` needs no check: in Member context null runs and the message end are failures, so
      // success means a value.
      if (!ReadRecord(Context::Member, depth + 1, members[i], got, run)) return false;
    }
    out = Value::MakeObject(id, std::move(cls), std::move(members));
    return true;
  }

  bool ReadArray(uint8_t type, size_t at, int depth, Value& out) {
    int32_t id;
    Array a;
    if (!ObjectId(id, at)) return false;
    if (type == kBinaryArray) {
      if (!ReadBinaryArrayHead(a)) return false;
    } else {
      int32_t length;
      size_t lengthAt = pos_;
      if (!I32(length, "an array length")) return false;
      if (length < 0) return Fail(lengthAt, "array length " + std::to_string(length) + " is negative");
      a.lengths = {length};
      if (type == kArraySinglePrimitive) {
        a.element.binary = BinaryType::Primitive;
        if (!PrimitiveCode(a.element.primitive)) return false;
      } else {
        a.element.binary = type == kArraySingleString ? BinaryType::String : BinaryType::Object;
      }
    }
    size_t count = 1;
    for (int32_t n : a.lengths) count *= static_cast<size_t>(n);  // the head checked the product
    if (!ReadItems(a, count, depth)) return false;
    out = Value::MakeArray(id, std::move(a));
    return true;
  }

  bool ReadBinaryArrayHead(Array& a) {
    size_t at = pos_;
    uint8_t shape;
    if (!U8(shape, "an array shape")) return false;
    if (shape > 5) return Fail(at, "unknown array shape " + std::to_string(shape));
    a.shape = static_cast<ArrayShape>(shape);
    int32_t rank;
    at = pos_;
    if (!I32(rank, "an array rank")) return false;
    if (rank < 1 || rank > 32) return Fail(at, "array rank " + std::to_string(rank) + " is not between 1 and 32");
    // Only these three shapes carry lower bounds, and those bytes must be consumed to reach the
    // element type behind them.
    bool offsets = a.shape == ArrayShape::SingleOffset || a.shape == ArrayShape::JaggedOffset ||
                   a.shape == ArrayShape::RectangularOffset;
    size_t total = 1;
    a.lengths.resize(rank);
    for (int32_t& n : a.lengths) {
      at = pos_;
      if (!I32(n, "an array length")) return false;
      if (n < 0) return Fail(at, "array length " + std::to_string(n) + " is negative");
      // Dividing instead of multiplying avoids overflow. With a budget of 1000 and a total of 40,
      // a length of 25 passes (1000 / 25 = 40) and 30 fails (1000 / 30 = 33). A zero length skips
      // the division and makes the total zero.
      if (n != 0 && total > itemBudget_ / static_cast<size_t>(n)) {
        return Fail(at, "array dimensions multiply past the " + std::to_string(itemBudget_) +
                            " items this input may hold");
      }
      total *= static_cast<size_t>(n);
    }
    if (offsets) {
      a.lowerBounds.resize(rank);
      for (int32_t& b : a.lowerBounds) {
        if (!I32(b, "an array lower bound")) return false;
      }
    }
    return BinaryTypeCode(a.element) && ReadTypeInfo(a.element, "an array");
  }

  bool ReadItems(Array& a, size_t count, int depth) {
    size_t at = pos_;
    if (a.element.binary == BinaryType::Primitive) {
      size_t size = MinPrimitiveSize(a.element.primitive);
      // Primitive items cost bytes, so the input left bounds them and the budget is not charged.
      // With a minimum of 4 bytes each and 22 bytes left, 5 items pass and 6 fail.
      if (count > Left() / size) {
        return Fail(at, "array of " + std::to_string(count) + " " + std::string(PrimitiveName(a.element.primitive)) +
                            " values exceeds the " + std::to_string(Left()) + " bytes left");
      }
      a.items.resize(count);
      for (Value& v : a.items) {
        if (!ReadPrimitive(a.element.primitive, v)) return false;
      }
      return true;
    }
    if (count > itemBudget_) {
      return Fail(at, "array of " + std::to_string(count) + " items exceeds the " + std::to_string(itemBudget_) +
                          " items this input may still hold");
    }
    // Charged before the items are read and never given back, so arrays nested in this one, and
    // those after it, share what remains.
    itemBudget_ -= count;
    // Reserves at most one slot per byte left; a longer array grows only once null runs really
    // arrive.
    a.items.reserve(std::min(count, Left()));
    while (a.items.size() < count) {
      size_t itemAt = pos_;
      Value v;
      Got got;
      int64_t run = 0;
      if (!ReadRecord(Context::Item, depth + 1, v, got, run)) return false;
      if (got == Got::NullRun) {
        size_t remaining = count - a.items.size();
        // Keeps the array at its declared length: with 4 of 10 items read, a run of 6 fits and 7
        // fails. A run of zero adds nothing, yet the loop still moves on because its record used
        // up bytes.
        if (static_cast<uint64_t>(run) > remaining) {
          return Fail(itemAt, "a run of " + std::to_string(run) + " nulls overruns the " + std::to_string(remaining) +
                                  " items left in the array");
        }
        // The new slots are default-constructed Values, which have to stand for null.
        a.items.resize(a.items.size() + static_cast<size_t>(run));
      } else {
        a.items.push_back(std::move(v));
      }
    }
    return true;
  }

  // Array slots still available to the whole stream, not to one array.
  size_t itemBudget_;
  Document doc_;
  std::unordered_map<int32_t, std::shared_ptr<const ClassInfo>> metadata_;  // by the id of the full record
  std::vector<std::pair<int32_t, size_t>> defined_;  // id, offset of its record
  // Id referred to, and the offset of the reference record for the error message.
  std::vector<std::pair<int32_t, size_t>> references_;
};

}  // namespace

std::optional<Document> Parse(std::span<const uint8_t> bytes, std::string& error) {
  return Parser(bytes).Run(error);
}

std::optional<Document> Read(std::span<const uint8_t> bytes, std::string* error) {
  std::string why;
  std::optional<Document> doc = Parse(bytes, why);
  // On success *error is left as it was.
  if (!doc) {
    Log::Error(why);
    if (error) *error = why;
  }
  return doc;
}

}  // namespace engine::nrbf
