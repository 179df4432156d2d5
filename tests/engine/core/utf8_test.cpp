/*
 * Checks the UTF-8 decoder and encoder against a table of byte strings and the code points each
 * must give. A malformed byte costs one replacement character and one byte of progress, so
 * decoding resumes at the very next byte.
 */
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::utf8 {
namespace {

/// The code points of s, decoded from its first byte to its last.
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t at = 0; at < s.size();) {
    Decoded d = DecodeAt(s, at);
    // The loop moves on only by d.bytes, so a zero would hold it on the same byte.
    EXPECT_GE(d.bytes, 1u);
    out.push_back(d.codePoint);
    at += d.bytes;
  }
  return out;
}

TEST(Utf8Test, DecodesWellFormedTextAndReplacesEachMalformedByte) {
  constexpr char32_t R = kReplacement;
  // Some literals are split before "a" because a hex escape takes in every hex digit that follows
  // it.
  const struct {
    const char* name;
    std::string text;
    std::vector<char32_t> codePoints;
  } cases[] = {
      {"one to four bytes", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {U'a', 0xE9, 0x4E2D, 0x1F600}},
      {"stray continuation", "\x80" "a", {R, U'a'}},
      {"lead without continuation", "\xE4" "a", {R, U'a'}},
      {"cut off at the end", "a\xE4\xB8", {U'a', R, R}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"invalid lead", "\xFF", {R}},
  };
  for (const auto& c : cases) EXPECT_EQ(CodePoints(c.text), c.codePoints) << c.name;
  // Encoding gives back the bytes of well-formed text; what cannot be encoded becomes U+FFFD.
  std::string encoded;
  for (char32_t cp : {U'a', char32_t{0xE9}, char32_t{0x4E2D}, char32_t{0x1F600}}) Append(encoded, cp);
  EXPECT_EQ(encoded, cases[0].text);
  std::string bad;
  Append(bad, 0xD800);
  Append(bad, 0x110000);
  EXPECT_EQ(CodePoints(bad), (std::vector<char32_t>{R, R}));
  // U+FFFF is the last code point that fits one UTF-16 unit; U+10000 is the first to need a
  // surrogate pair.
  EXPECT_EQ(Utf16Units(0xFFFF), 1u);
  EXPECT_EQ(Utf16Units(0x10000), 2u);
}

}  // namespace
}  // namespace engine::utf8
