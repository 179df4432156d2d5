#include "engine/record/nrbf/nrbf_reader.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine::nrbf {

namespace {

// Record numbers of the format.
enum Rec : uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kLibrary = 12,
  kNullMultiple256 = 13,
  kNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
  kMethodCall = 21,
  kMethodReturn = 22,
};

// Array items that null runs may stand for, beyond what the bytes themselves pay for: a run of
// nulls is five bytes for any count, so items are budgeted per input rather than per byte.
constexpr size_t kBaseItemBudget = size_t{1} << 20;
constexpr size_t kItemBudgetPerByte = 8;

// Smallest encoding of one primitive value, for checking counts against the bytes left.
size_t MinPrimitiveSize(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return 8;
    default: return 1;
  }
}

bool IsSignedPrimitive(PrimitiveType t) {
  return t == PrimitiveType::SByte || t == PrimitiveType::Int16 || t == PrimitiveType::Int32 ||
         t == PrimitiveType::Int64 || t == PrimitiveType::TimeSpan || t == PrimitiveType::DateTime;
}

class Parser {
 public:
  explicit Parser(std::span<const uint8_t> data)
      : data_(data), itemBudget_(kBaseItemBudget + kItemBudgetPerByte * data.size()) {}

  std::optional<Document> Run(std::string& error) {
    bool ok = ReadStream();
    if (!ok) {
      error = std::move(error_);
      return std::nullopt;
    }
    return std::move(doc_);
  }

 private:
  enum class Context { TopLevel, Member, Item };
  enum class Got { Value, NullRun, End };

  bool Fail(size_t at, const std::string& why) {
    if (error_.empty()) error_ = "nrbf: offset " + std::to_string(at) + ": " + why;
    return false;
  }

  size_t Left() const { return data_.size() - pos_; }

  bool Need(size_t n, const char* what) {
    if (n <= Left()) return true;
    return Fail(pos_, std::string("the stream ends inside ") + what + " (needs " + std::to_string(n) +
                          " bytes, " + std::to_string(Left()) + " left)");
  }

  uint64_t TakeLittleEndian(size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t{data_[pos_ + i]} << (8 * i);
    pos_ += n;
    return v;
  }

  bool U8(uint8_t& out, const char* what) {
    if (!Need(1, what)) return false;
    out = data_[pos_++];
    return true;
  }

  bool I32(int32_t& out, const char* what) {
    if (!Need(4, what)) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(TakeLittleEndian(4)));
    return true;
  }

  // A count that must not be negative and whose items, each at least minEach bytes, must fit.
  bool Count(int32_t& out, size_t minEach, const char* what) {
    size_t at = pos_;
    if (!I32(out, what)) return false;
    if (out < 0) return Fail(at, std::string(what) + " " + std::to_string(out) + " is negative");
    if (static_cast<size_t>(out) * minEach > Left()) {
      return Fail(at, std::string(what) + " " + std::to_string(out) + " exceeds the " + std::to_string(Left()) +
                          " bytes left");
    }
    return true;
  }

  // LengthPrefixedString: a 7-bit encoded length of up to five bytes, then UTF-8. `what` is a
  // noun without article ("string", "class name").
  bool Text(std::string& out, std::string_view what) {
    size_t at = pos_;
    uint64_t length = 0;
    for (int i = 0;; ++i) {
      if (Left() == 0) return Fail(pos_, "the stream ends inside the length of a " + std::string(what));
      uint8_t b = data_[pos_++];
      length |= uint64_t{b & 0x7Fu} << (7 * i);
      if (!(b & 0x80)) break;
      if (i == 4) return Fail(at, "the length of a " + std::string(what) + " runs past five bytes");
    }
    if (length > static_cast<uint64_t>(INT32_MAX)) {
      return Fail(at, std::string(what) + " length " + std::to_string(length) + " is out of range");
    }
    if (length > Left()) {
      return Fail(at, std::string(what) + " length " + std::to_string(length) + " exceeds the " +
                          std::to_string(Left()) + " bytes left");
    }
    out.assign(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return true;
  }

  bool PrimitiveCode(PrimitiveType& out) {
    size_t at = pos_;
    uint8_t code;
    if (!U8(code, "a primitive type")) return false;
    if (!IsValuePrimitive(code)) return Fail(at, "primitive type " + std::to_string(code) + " cannot carry a value");
    out = static_cast<PrimitiveType>(code);
    return true;
  }

  bool ReadPrimitive(PrimitiveType t, Value& out) {
    if (t == PrimitiveType::Decimal) {
      std::string text;
      if (!Text(text, "decimal")) return false;
      out = Value::TextPrimitive(t, std::move(text));
      return true;
    }
    if (t == PrimitiveType::Char) {
      size_t at = pos_;
      uint8_t lead;
      if (!U8(lead, "a char")) return false;
      size_t n = lead < 0x80              ? 1
                 : (lead & 0xE0) == 0xC0 ? 2
                 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4
                                         : 0;
      if (n == 0) return Fail(at, "a char starts with the invalid UTF-8 byte " + std::to_string(lead));
      pos_ = at;
      if (!Need(n, "a char")) return false;
      out = Value::TextPrimitive(t, std::string(reinterpret_cast<const char*>(data_.data() + pos_), n));
      pos_ += n;
      return true;
    }
    size_t size = MinPrimitiveSize(t);
    if (!Need(size, "a primitive value")) return false;
    uint64_t bits = TakeLittleEndian(size);
    if (IsSignedPrimitive(t) && size < 8) {
      uint64_t sign = uint64_t{1} << (8 * size - 1);
      bits = (bits ^ sign) - sign;
    }
    out = Value::Primitive(t, bits);
    return true;
  }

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
        size_t at = pos_;
        return I32(type.libraryId, "a library id") && LibraryKnown(type.libraryId, at, user);
      }
      default: return true;
    }
  }

  bool BinaryTypeCode(TypeInfo& type) {
    size_t at = pos_;
    uint8_t code;
    if (!U8(code, "a binary type")) return false;
    if (code > 7) return Fail(at, "unknown binary type " + std::to_string(code));
    type.binary = static_cast<BinaryType>(code);
    return true;
  }

  // Reads the id of an object whose record starts at `at`. Ids are checked for duplicates, and
  // references against them, once the whole stream is read.
  bool ObjectId(int32_t& id, size_t at) {
    if (!I32(id, "an object id")) return false;
    defined_.emplace_back(id, at);
    return true;
  }

  bool Defined(int32_t id) const {
    auto it = std::lower_bound(defined_.begin(), defined_.end(), std::pair<int32_t, size_t>{id, 0});
    return it != defined_.end() && it->first == id;
  }

  bool CheckIds() {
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
      return Fail(9, "format version " + std::to_string(h.majorVersion) + "." + std::to_string(h.minorVersion) +
                         " is not 1.0");
    }
    for (;;) {
      Value v;
      Got got;
      int64_t run = 0;
      if (!ReadRecord(Context::TopLevel, 0, v, got, run)) return false;
      if (got == Got::End) break;
      doc_.records.push_back(std::move(v));
    }
    if (!CheckIds()) return false;
    if (!Defined(h.rootId)) return Fail(1, "the root object " + std::to_string(h.rootId) + " is not in the stream");
    return true;
  }

  // One record (skipping any libraries before it). In an array, a null run comes back as a count.
  bool ReadRecord(Context ctx, int depth, Value& out, Got& got, int64_t& run) {
    if (depth > kMaxRecordDepth) {
      return Fail(pos_, "records nest deeper than " + std::to_string(kMaxRecordDepth) + " levels");
    }
    got = Got::Value;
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
          if (!inObject) break;
          PrimitiveType t;
          return PrimitiveCode(t) && ReadPrimitive(t, out);
        }
        case kMemberReference: {
          if (!inObject) break;
          int32_t id;
          if (!I32(id, "a reference")) return false;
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
      metadata_.emplace(id, cls);
    }
    const size_t count = cls->memberNames.size();
    if (count > Left()) {
      return Fail(pos_, "class " + cls->name + " has " + std::to_string(count) + " members but only " +
                            std::to_string(Left()) + " bytes are left");
    }
    std::vector<Value> members(count);
    for (size_t i = 0; i < count; ++i) {
      if (!cls->memberTypes.empty() && cls->memberTypes[i].binary == BinaryType::Primitive) {
        if (!ReadPrimitive(cls->memberTypes[i].primitive, members[i])) return false;
        continue;
      }
      Got got;
      int64_t run = 0;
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
    bool offsets = a.shape == ArrayShape::SingleOffset || a.shape == ArrayShape::JaggedOffset ||
                   a.shape == ArrayShape::RectangularOffset;
    size_t total = 1;
    a.lengths.resize(rank);
    for (int32_t& n : a.lengths) {
      at = pos_;
      if (!I32(n, "an array length")) return false;
      if (n < 0) return Fail(at, "array length " + std::to_string(n) + " is negative");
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
    itemBudget_ -= count;
    a.items.reserve(std::min(count, Left()));
    while (a.items.size() < count) {
      size_t itemAt = pos_;
      Value v;
      Got got;
      int64_t run = 0;
      if (!ReadRecord(Context::Item, depth + 1, v, got, run)) return false;
      if (got == Got::NullRun) {
        size_t remaining = count - a.items.size();
        if (static_cast<uint64_t>(run) > remaining) {
          return Fail(itemAt, "a run of " + std::to_string(run) + " nulls overruns the " + std::to_string(remaining) +
                                  " items left in the array");
        }
        a.items.resize(a.items.size() + static_cast<size_t>(run));
      } else {
        a.items.push_back(std::move(v));
      }
    }
    return true;
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  size_t itemBudget_;
  std::string error_;
  Document doc_;
  std::unordered_map<int32_t, std::shared_ptr<const ClassInfo>> metadata_;  // by the id of the full record
  std::vector<std::pair<int32_t, size_t>> defined_;  // id, offset of its record
  std::vector<std::pair<int32_t, size_t>> references_;
};

}  // namespace

std::optional<Document> Parse(std::span<const uint8_t> bytes, std::string& error) {
  return Parser(bytes).Run(error);
}

std::optional<Document> Read(std::span<const uint8_t> bytes, std::string* error) {
  std::string why;
  std::optional<Document> doc = Parse(bytes, why);
  if (!doc) {
    Log::Error(why);
    if (error) *error = why;
  }
  return doc;
}

}  // namespace engine::nrbf
