/*
 * Implements the parts of ByteReader that are more than a few lines: sliding the window of a
 * streamed payload, and decoding counts, length-prefixed strings and text-like primitives. Reads
 * go through Need, which calls Refill only when the window is short of bytes. Refill moves the
 * unread bytes to the front, so positions in data_ do not survive a Need, while Pos() does.
 */
#include "engine/record/nrbf/nrbf_bytes.h"

namespace engine::nrbf::internal {

// Only the first reason is kept, so a caller that fails in turn cannot hide the original cause.
bool ByteReader::Fail(size_t at, const std::string& why) {
  if (error_.empty()) error_ = "nrbf: offset " + std::to_string(at) + ": " + why;
  return false;
}

bool ByteReader::NeedFailed(size_t n, const char* what) {
  return Fail(Pos(), std::string("the stream ends inside ") + what + " (needs " + std::to_string(n) + " bytes, " +
                        std::to_string(Left()) + " left)");
}

bool ByteReader::Refill(size_t n) {
  // Refusing n beyond the declared end also bounds the buffer, which may grow to n below.
  if (!refill_ || n > Left()) return false;
  const size_t unread = data_.size() - pos_;
  const size_t capacity = std::max(window_, n);
  if (buffer_.size() < capacity) {
    // data_ may view buffer_ itself, so the unread bytes are copied out before the old buffer is
    // replaced.
    std::vector<uint8_t> grown(capacity);
    std::copy(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.end(), grown.begin());
    buffer_ = std::move(grown);
  } else {
    std::copy(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.end(), buffer_.begin());
  }
  // Moves the base by what was consumed, leaving Pos() unchanged: with pos_ at 100 and base_ at 0,
  // they become 0 and 100.
  base_ += pos_;
  pos_ = 0;
  // As much as the window holds and the payload has, at least n.
  const size_t want = std::min<size_t>(buffer_.size(), size_ - base_);
  size_t filled = unread;
  while (filled < want) {
    // The source may hand over less than asked, so it is called until the window is full or it
    // gives 0.
    const size_t got = refill_(buffer_.data() + filled, want - filled);
    if (got == 0) break;
    filled += got;
  }
  data_ = std::span<const uint8_t>(buffer_.data(), filled);
  if (filled < n) {
    refill_ = nullptr;  // the source gave out before its declared end: nothing more will come
    return false;
  }
  return true;
}

bool ByteReader::Count(int32_t& out, size_t minEach, const char* what) {
  size_t at = Pos();
  if (!I32(out, what)) return false;
  if (out < 0) return Fail(at, std::string(what) + " " + std::to_string(out) + " is negative");
  // With minEach 4, a count of 1000 needs 4000 bytes left. A minEach of 0 switches this bound off,
  // as null runs require.
  if (static_cast<size_t>(out) * minEach > Left()) {
    return Fail(at, std::string(what) + " " + std::to_string(out) + " exceeds the " + std::to_string(Left()) +
                        " bytes left");
  }
  return true;
}

bool ByteReader::TextSpan(size_t& offset, size_t& length, std::string_view what) {
  size_t at = Pos();
  uint64_t n = 0;
  for (int i = 0;; ++i) {
    if (Left() == 0 || !Need(1, "")) return Fail(Pos(), "the stream ends inside the length of a " + std::string(what));
    uint8_t b = data_[pos_++];
    // Seven bits per byte, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
    n |= uint64_t{b & 0x7Fu} << (7 * i);
    if (!(b & 0x80)) break;
    if (i == 4) return Fail(at, "the length of a " + std::string(what) + " runs past five bytes");
  }
  // Five bytes can carry 35 bits, more than a length may use.
  if (n > static_cast<uint64_t>(INT32_MAX)) {
    return Fail(at, std::string(what) + " length " + std::to_string(n) + " is out of range");
  }
  if (n > Left()) {
    return Fail(at, std::string(what) + " length " + std::to_string(n) + " exceeds the " + std::to_string(Left()) +
                        " bytes left");
  }
  // Must come before offset is taken, since it may slide the window and change pos_.
  if (!Need(static_cast<size_t>(n), "a string")) return false;
  offset = pos_;
  length = static_cast<size_t>(n);
  pos_ += length;
  return true;
}

bool ByteReader::Text(std::string& out, std::string_view what) {
  size_t offset, length;
  if (!TextSpan(offset, length, what)) return false;
  out.assign(Bytes(offset, length));
  return true;
}

bool ByteReader::PrimitiveCode(PrimitiveType& out) {
  size_t at = Pos();
  uint8_t code;
  if (!U8(code, "a primitive type")) return false;
  if (!IsValuePrimitive(code)) return Fail(at, "primitive type " + std::to_string(code) + " cannot carry a value");
  out = static_cast<PrimitiveType>(code);
  return true;
}

bool ByteReader::TextPrimitive(PrimitiveType t, uint64_t& bits, std::string& text) {
  bits = 0;
  if (t == PrimitiveType::Decimal) return Text(text, "decimal");
  size_t at = Pos();
  if (!Need(1, "a char")) return false;
  // Only peeked at, so the n bytes needed and copied below include this one. A Char has no length
  // prefix; its lead byte tells the size, e.g. 0xE2 means three bytes.
  const uint8_t lead = data_[pos_];
  size_t n = lead < 0x80              ? 1
             : (lead & 0xE0) == 0xC0 ? 2
             : (lead & 0xF0) == 0xE0 ? 3
             : (lead & 0xF8) == 0xF0 ? 4
                                     : 0;
  if (n == 0) return Fail(at, "a char starts with the invalid UTF-8 byte " + std::to_string(lead));
  if (!Need(n, "a char")) return false;
  text.assign(Bytes(pos_, n));
  pos_ += n;
  return true;
}

}  // namespace engine::nrbf::internal
