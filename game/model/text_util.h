#pragma once
// Story text helpers: the authors' colour markers and the text controls' rich-text colour tags,
// white-space trimming as the story data expects it, decimal amounts, and counting in UTF-16
// code units (the unit in which the game counts characters, for typing and text lengths). The
// fades of text controls are game/ui/text_fades.h, so the model needs no UI.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace NoltFramework::Util {

class TextUtil {
 public:
  enum class TextColor : int32_t { Red = 0, Green = 1, Blue = 2, Yellow = 3, Gray = 4 };

  static constexpr const char* ColorRed = "<color=#FF0000FF>";
  static constexpr const char* ColorGreen = "<color=#00FF00FF>";
  static constexpr const char* ColorBlue = "<color=#00B4FFFF>";
  static constexpr const char* ColorYellow = "<color=#FFFF00FF>";
  static constexpr const char* ColorGray = "<color=#898989>";
  static constexpr const char* ColorEnd = "</color>";

  /// Replaces every "$red$", "$green$", "$blue$", "$yellow$", "$gray" (no closing "$") and "$end$"
  /// marker, in that order, by its colour tag.
  static std::string ReplaceTextColor(std::string_view text);
  /// The text wrapped in one colour tag and "</color>"; unchanged for a value that names no colour.
  static std::string SetTextColor(std::string_view text, TextColor color);

  /// The text without leading and trailing white space: the Unicode White_Space characters, so the
  /// ideographic space U+3000 and the no-break space count as well as ASCII spaces and line ends.
  static std::string Trim(std::string_view text);
  /// A signed decimal 32-bit integer, white space allowed around it ("  -3 " → -3); nullopt for
  /// empty text, other characters or a value out of range.
  static std::optional<int32_t> ParseInt32(std::string_view text);

  /// Number of UTF-16 code units the UTF-8 text takes (a character beyond U+FFFF counts 2).
  /// Malformed bytes count one unit each, as their replacement character would.
  static size_t Utf16Length(std::string_view text);
  /// The UTF-8 text of the UTF-16 units [start, start + count) of text, clamped to its length. A
  /// boundary that falls inside a surrogate pair includes the whole character.
  static std::string Utf16Substring(std::string_view text, size_t start, size_t count = std::string_view::npos);
};

}  // namespace NoltFramework::Util
