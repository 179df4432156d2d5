/*
 * Table-driven checks of the UTF-8 text helpers: colour markers and tags, trimming, strict integer
 * parsing, and lengths and cuts counted in UTF-16 units. Many inputs are spelled as raw bytes,
 * because malformed text has to come through unharmed. A failing row prints its text.
 */
#include "game/model/text_util.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>


namespace NoltFramework::Util {
namespace {

// Markers are replaced one by one without pairing, so two openings in a row give two open tags and
// no closing one.
TEST(TextUtilTest, ReplaceTextColorReplacesEveryMarkerInOrder) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"$red$危$end$险", "<color=#FF0000FF>危</color>险"},
      {"$gray$x", "<color=#898989>$x"},  // the gray marker has no closing "$"
      {"$green$a$end$$blue$b$end$$yellow$c$end$",
       "<color=#00FF00FF>a</color><color=#00B4FFFF>b</color><color=#FFFF00FF>c</color>"},
      {"$red$$red$", "<color=#FF0000FF><color=#FF0000FF>"},
      {"no markers $ here", "no markers $ here"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtil::ReplaceTextColor(c.text), c.expected) << c.text;
}

TEST(TextUtilTest, SetTextColorWrapsKnownColoursOnly) {
  EXPECT_EQ(TextUtil::SetTextColor("x", TextUtil::TextColor::Gray), "<color=#898989>x</color>");
  EXPECT_EQ(TextUtil::SetTextColor("x", TextUtil::TextColor::Blue), "<color=#00B4FFFF>x</color>");
  // A colour value without a tag returns the text bare.
  EXPECT_EQ(TextUtil::SetTextColor("x", static_cast<TextUtil::TextColor>(7)), "x");
}

TEST(TextUtilTest, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Trimming must go by whole characters. In the row with E3 E3 80 80 the last three bytes form
  // the space and the first E3 stays.
  const Case cases[] = {
      {"  a b \n", "a b"},
      {"\xE3\x80\x80\xE3\x80\x80正文\xE3\x80\x80", "正文"},  // ideographic spaces
      {"\xC2\xA0\t x", "x"},                                  // no-break space
      {" \r\n\t ", ""},
      {"中 间", "中 间"},
      // Malformed bytes are not white space, whichever end they stand at.
      {"x\x80\x80\x80\x80 ", "x\x80\x80\x80\x80"},  // stray continuation bytes
      {" \xE3\x80 \xE3", "\xE3\x80 \xE3"},              // cut-off characters
      {"a\xE3\xE3\x80\x80", "a\xE3"},                  // a lead byte, then an ideographic space
      {"\xF0\x9F\x98\x80\xC2\xA0", "\xF0\x9F\x98\x80"},  // four bytes, then a no-break space
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtil::Trim(c.text), c.expected) << c.text;
}

TEST(TextUtilTest, ParseInt32AcceptsSignedDecimalsThatFit) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  };
  // Blanks may surround the number but not part the sign from its digits. 2147483648 is one past
  // the maximum and gives no value instead of wrapping round.
  const Case cases[] = {
      {"2", 2},          {" -3 ", -3},       {"+5", 5},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
      {"", std::nullopt}, {"1.5", std::nullopt}, {"+-3", std::nullopt},
      {"3x", std::nullopt}, {"abc", std::nullopt}, {"- 3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtil::ParseInt32(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextUtilTest, CountsAndCutsInUtf16Units) {
  // The literal is split before b because b is a hex digit and would otherwise be read into the
  // escape.
  const std::string mixed = "a中\xF0\x9F\x98\x80" "b";  // a, 中, 😀 (a surrogate pair), b
  EXPECT_EQ(TextUtil::Utf16Length(""), 0u);
  EXPECT_EQ(TextUtil::Utf16Length("abc"), 3u);
  EXPECT_EQ(TextUtil::Utf16Length("危险"), 2u);
  EXPECT_EQ(TextUtil::Utf16Length(mixed), 5u);
  EXPECT_EQ(TextUtil::Utf16Length("a\xFF" "b"), 3u);  // a malformed byte counts as one unit
  EXPECT_EQ(TextUtil::Utf16Length("\xC0\xAF"), 2u) << "an overlong form is two malformed bytes, as the renderer reads it";

  // In units, a is at 0, 中 at 1, the pair at 2 and 3, and b at 4, so the length is 5.
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 0, 2), "a中");
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 1), "中\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 2, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 3, 1), "\xF0\x9F\x98\x80");  // inside the pair: the whole character
  // A count beyond the end is cut to what is left, and a start equal to the length gives an empty
  // text.
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 4, 100), "b");
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 5), "");
}

}  // namespace
}  // namespace NoltFramework::Util
