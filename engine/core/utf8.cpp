/*
 * Stateless conversion between UTF-8 bytes and code points: the lead byte fixes the sequence
 * length, continuation bytes carry six bits each, and both directions substitute kReplacement for
 * surrogates and values past U+10FFFF.
 */
#include "engine/core/utf8.h"

namespace engine::utf8 {

Decoded DecodeAt(std::string_view s, size_t at) {
  constexpr Decoded kBad{kReplacement, 1};
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return kBad;
  }
  if (at + length > s.size()) return kBad;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return kBad;
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms show only once the value is assembled: C0 80 yields cp 0, below the two-byte
  // minimum 0x80, and is refused.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBad;
  return {cp, length};
}

void Append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  auto put = [&](char32_t v) { out.push_back(static_cast<char>(v)); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    // U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

size_t Count(std::string_view s) {
  size_t count = 0;
  // Each decode advances at least one byte, so the loop ends even on malformed input.
  for (size_t at = 0; at < s.size(); at += DecodeAt(s, at).bytes) ++count;
  return count;
}

}  // namespace engine::utf8
