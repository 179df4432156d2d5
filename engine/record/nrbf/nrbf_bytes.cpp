#include "engine/record/nrbf/nrbf_bytes.h"

namespace engine::nrbf::internal {

bool ByteReader::Fail(size_t at, const std::string& why) {
  if (error_.empty()) error_ = "nrbf: offset " + std::to_string(at) + ": " + why;
  return false;
}

bool ByteReader::NeedFailed(size_t n, const char* what) {
  return Fail(pos_, std::string("the stream ends inside ") + what + " (needs " + std::to_string(n) + " bytes, " +
                        std::to_string(Left()) + " left)");
}

bool ByteReader::Count(int32_t& out, size_t minEach, const char* what) {
  size_t at = pos_;
  if (!I32(out, what)) return false;
  if (out < 0) return Fail(at, std::string(what) + " " + std::to_string(out) + " is negative");
  if (static_cast<size_t>(out) * minEach > Left()) {
    return Fail(at, std::string(what) + " " + std::to_string(out) + " exceeds the " + std::to_string(Left()) +
                        " bytes left");
  }
  return true;
}

bool ByteReader::TextSpan(size_t& offset, size_t& length, std::string_view what) {
  size_t at = pos_;
  uint64_t n = 0;
  for (int i = 0;; ++i) {
    if (Left() == 0) return Fail(pos_, "the stream ends inside the length of a " + std::string(what));
    uint8_t b = data_[pos_++];
    n |= uint64_t{b & 0x7Fu} << (7 * i);
    if (!(b & 0x80)) break;
    if (i == 4) return Fail(at, "the length of a " + std::string(what) + " runs past five bytes");
  }
  if (n > static_cast<uint64_t>(INT32_MAX)) {
    return Fail(at, std::string(what) + " length " + std::to_string(n) + " is out of range");
  }
  if (n > Left()) {
    return Fail(at, std::string(what) + " length " + std::to_string(n) + " exceeds the " + std::to_string(Left()) +
                        " bytes left");
  }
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
  size_t at = pos_;
  uint8_t code;
  if (!U8(code, "a primitive type")) return false;
  if (!IsValuePrimitive(code)) return Fail(at, "primitive type " + std::to_string(code) + " cannot carry a value");
  out = static_cast<PrimitiveType>(code);
  return true;
}

bool ByteReader::TextPrimitive(PrimitiveType t, uint64_t& bits, std::string& text) {
  bits = 0;
  if (t == PrimitiveType::Decimal) return Text(text, "decimal");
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
  text.assign(Bytes(pos_, n));
  pos_ += n;
  return true;
}

}  // namespace engine::nrbf::internal
