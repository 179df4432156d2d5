/*
 * Rewrites and measures UTF-8 text without keeping any state. Colour work is plain byte search and
 * concatenation, while trimming and the UTF-16 functions step through the text one decoded
 * character at a time, so that they cut only between characters. ParseInt32 builds on Trim and
 * therefore accepts the same white space around a number.
 */
#include "game/model/text_util.h"

#include <array>
#include <charconv>
#include <utility>

#include "engine/core/utf8.h"

namespace NoltFramework::Util {
namespace {

// Continues after the inserted text, so a replacement is never searched again. The text searched
// for must not be empty: it would match at every position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

using engine::utf8::DecodeAt;
using engine::utf8::Decoded;
using engine::utf8::Utf16Units;

bool IsWhiteSpace(char32_t cp) {
  if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680) return true;
  // Stops at U+200A, so the zero-width space U+200B is not trimmed.
  if (cp >= 0x2000 && cp <= 0x200A) return true;
  return cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::string TextUtil::ReplaceTextColor(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kMarkers = {{
      {"$red$", ColorRed},
      {"$green$", ColorGreen},
      {"$blue$", ColorBlue},
      {"$yellow$", ColorYellow},
      {"$gray", ColorGray},
      {"$end$", ColorEnd},
  }};
  std::string result(text);
  // The order decides when two markers share a "$": in "$green$red$" the red marker is replaced
  // first, which leaves "$green" as plain text.
  for (const auto& [marker, tag] : kMarkers) ReplaceAll(result, marker, tag);
  return result;
}

std::string TextUtil::SetTextColor(std::string_view text, TextColor color) {
  const char* tag = nullptr;
  switch (color) {
    case TextColor::Red: tag = ColorRed; break;
    case TextColor::Green: tag = ColorGreen; break;
    case TextColor::Blue: tag = ColorBlue; break;
    case TextColor::Yellow: tag = ColorYellow; break;
    case TextColor::Gray: tag = ColorGray; break;
  }
  if (!tag) return std::string(text);
  return tag + std::string(text) + ColorEnd;
}

std::string TextUtil::Trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    Decoded d = DecodeAt(text, begin);
    if (!IsWhiteSpace(d.codePoint)) break;
    begin += d.bytes;
  }
  // The end, found from the back: a byte that is not a continuation byte always starts a
  // character of the forward decoding (a character takes only continuation bytes after its
  // first), so the last character is the one decoded from the last such byte, when it reaches
  // the end; otherwise the text ends in malformed bytes, which are not white space.
  size_t end = text.size();
  // Bounded by begin, so a text of white space only, where begin has already reached the end,
  // gives an empty result.
  while (end > begin) {
    // For "a" followed by U+3000 (bytes 61 E3 80 80), start steps back from 3 to 1, three bytes
    // are decoded, and end drops from 4 to 1.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    Decoded d = DecodeAt(text, start);
    if (start + d.bytes != end || !IsWhiteSpace(d.codePoint)) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

std::optional<int32_t> TextUtil::ParseInt32(std::string_view text) {
  std::string trimmed = Trim(text);
  std::string_view digits = trimmed;
  bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  // from_chars takes a "-" but no "+", so the plus is removed by hand; asking for a digit after it
  // rejects "+-5".
  if (digits.empty() || (plus && (digits.front() < '0' || digits.front() > '9'))) return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Requiring the whole text to be consumed turns down "12a", where from_chars alone would report
  // 12.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

size_t TextUtil::Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t at = 0; at < text.size();) {
    Decoded d = DecodeAt(text, at);
    units += Utf16Units(d.codePoint);
    at += d.bytes;
  }
  return units;
}

std::string TextUtil::Utf16Substring(std::string_view text, size_t start, size_t count) {
  // Keeps start + count from wrapping around when count is npos, the default.
  size_t stop = count > SIZE_MAX - start ? SIZE_MAX : start + count;
  std::string result;
  size_t unit = 0;
  for (size_t at = 0; at < text.size() && unit < stop;) {
    Decoded d = DecodeAt(text, at);
    size_t units = Utf16Units(d.codePoint);
    // Tests where the character ends, not where it begins: in "a😀b" with start 2 and count 1, the
    // emoji covers units 1 to 3, so it is taken whole.
    if (unit + units > start) result.append(text.substr(at, d.bytes));
    unit += units;
    at += d.bytes;
  }
  return result;
}

}  // namespace NoltFramework::Util
