#pragma once
// The one UTF-8 decoder (and its encoder): the text renderer, the typewriter and every character
// count read text through it, so malformed bytes are counted the same way everywhere.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

/// One decoded character: its code point and how many bytes it took.
struct Decoded {
  char32_t codePoint;
  size_t bytes;
};

/// The replacement character malformed input decodes as.
inline constexpr char32_t kReplacement = 0xFFFD;

/// The character that starts at byte `at` of s (at < s.size()). Malformed input — a stray
/// continuation byte, a lead byte without its continuations (also at the end of s), an overlong
/// form, a surrogate or a value past U+10FFFF — decodes as U+FFFD over one byte, so decoding goes
/// on at the next byte.
Decoded DecodeAt(std::string_view s, size_t at);

/// Appends the UTF-8 bytes of a code point (U+FFFD for a surrogate or a value past U+10FFFF).
void Append(std::string& out, char32_t codePoint);

/// Number of characters of s as DecodeAt reads them.
size_t Count(std::string_view s);

/// Number of UTF-16 code units of a code point: 2 beyond U+FFFF, else 1.
inline size_t Utf16Units(char32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }

}  // namespace engine::utf8
