#pragma once
// The byte level of [MS-NRBF] shared by the two readers (the document parser and the one-pass
// record decoder): record numbers, the limits on hostile input, and a cursor that checks every
// length against what is left before it reads or allocates. Internal to engine/record/nrbf.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record/nrbf/nrbf_value.h"

namespace engine::nrbf::internal {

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

/// Smallest encoding of one primitive value, for checking counts against the bytes left.
inline size_t MinPrimitiveSize(PrimitiveType t) {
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

/// Whether the primitive is a signed integer (its bits are sign-extended when read).
inline bool IsSignedPrimitive(PrimitiveType t) {
  return t == PrimitiveType::SByte || t == PrimitiveType::Int16 || t == PrimitiveType::Int32 ||
         t == PrimitiveType::Int64 || t == PrimitiveType::TimeSpan || t == PrimitiveType::DateTime;
}

/// Fills dst with up to n further bytes of a streamed payload and gives how many (0: it cannot).
using ByteRefill = std::function<size_t(uint8_t* dst, size_t n)>;

/// A read position in a payload. Every read checks the bytes left first; a failed read records
/// the first reason ("nrbf: offset 12: …") and returns false.
///
/// The payload is either whole in memory, or streamed: then only a window of it is held, which
/// Need slides on and refills, so what a read looks at (data_ from pos_, a span from TextSpan)
/// stays valid until the next Need. Counts and lengths are checked against the whole payload's
/// declared size either way.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data), size_(data.size()) {}
  /// Streamed: size bytes in all, read in by refill into a window of at least `window` bytes.
  static constexpr size_t kWindow = size_t{256} << 10;
  ByteReader(uint64_t size, ByteRefill refill, size_t window = kWindow)
      : size_(size), window_(std::max<size_t>(window, 1)), refill_(std::move(refill)) {}

  bool Fail(size_t at, const std::string& why);
  const std::string& Error() const { return error_; }
  std::string TakeError() { return std::move(error_); }

  /// Offset in the whole payload.
  size_t Pos() const { return base_ + pos_; }
  size_t Left() const { return size_ - Pos(); }
  size_t Size() const { return size_; }
  /// The window's bytes at [offset, offset + length), already checked to be inside it.
  std::string_view Bytes(size_t offset, size_t length) const {
    return {reinterpret_cast<const char*>(data_.data() + offset), length};
  }

  /// Whether n more bytes are there; when streaming, brings them into the window.
  bool Need(size_t n, const char* what) { return n <= data_.size() - pos_ || Refill(n) || NeedFailed(n, what); }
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
  /// A count that must not be negative and whose items, each at least minEach bytes, must fit.
  bool Count(int32_t& out, size_t minEach, const char* what);
  /// A LengthPrefixedString (a 7-bit encoded length of up to five bytes, then UTF-8): where its
  /// bytes are in the window. `what` is a noun without article ("string", "class name").
  bool TextSpan(size_t& offset, size_t& length, std::string_view what);
  bool Text(std::string& out, std::string_view what);
  /// A primitive type code that can carry a value.
  bool PrimitiveCode(PrimitiveType& out);
  /// A primitive value: its bits (signed values sign-extended), or for Char and Decimal its text.
  bool Primitive(PrimitiveType t, uint64_t& bits, std::string& text) {
    if (t == PrimitiveType::Decimal || t == PrimitiveType::Char) return TextPrimitive(t, bits, text);
    const size_t size = MinPrimitiveSize(t);
    if (!Need(size, "a primitive value")) return false;
    bits = TakeLittleEndian(size);
    if (IsSignedPrimitive(t) && size < 8) {
      const uint64_t sign = uint64_t{1} << (8 * size - 1);
      bits = (bits ^ sign) - sign;
    }
    return true;
  }

 protected:
  std::span<const uint8_t> data_;  ///< the payload, or when streaming the window
  size_t pos_ = 0;                 ///< in data_

 private:
  /// The n (1, 2, 4 or 8) bytes at pos_ as a little-endian number; one load each on a
  /// little-endian machine.
  uint64_t TakeLittleEndian(size_t n) {
    switch (n) {
      case 1: return Take<uint8_t>();
      case 2: return Take<uint16_t>();
      case 4: return Take<uint32_t>();
      default: return Take<uint64_t>();
    }
  }
  template <class U>
  uint64_t Take() {
    U v;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, data_.data() + pos_, sizeof(U));
    } else {
      v = 0;
      for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(U{data_[pos_ + i]} << (8 * i));
    }
    pos_ += sizeof(U);
    return v;
  }
  bool NeedFailed(size_t n, const char* what);
  /// Slides the window to pos_ and fills it with at least n bytes; false when not streaming, past
  /// the declared end, or when the source gives out.
  bool Refill(size_t n);
  bool TextPrimitive(PrimitiveType t, uint64_t& bits, std::string& text);

  size_t size_;
  size_t window_ = 0;  ///< the least the window holds
  size_t base_ = 0;    ///< payload offset of data_'s first byte
  ByteRefill refill_;
  std::vector<uint8_t> buffer_;
  std::string error_;
};

}  // namespace engine::nrbf::internal
