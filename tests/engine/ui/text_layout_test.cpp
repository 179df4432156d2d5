/*
 * Checks how LayOutText breaks text into lines, shortens it and caps it, using a fake font whose
 * widths are easy to add up by hand. The tables of cases go through Check, which lays out each
 * text, compares the lines as strings and then tests the glyph positions behind them. Widths are
 * in pixels: a box of 40 holds four Chinese characters or eight Latin ones, and a height of 24
 * holds two lines. Other tests read the layout directly for colours, the cut flag and the limits.
 */
#include "engine/ui/text_layout.h"

#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};

// A font where a Chinese character (and the full-width punctuation, the dash and the ellipsis)
// is 10 pixels wide, everything else 5, and lines are 12 pixels apart.
class FakeMetrics : public FontMetrics {
 public:
  int Advance(char32_t c) override {
    // Tested first, so that a character chosen as huge gets this width whatever its code. The
    // initial 0 matches no character in the tests' texts.
    if (c == huge) return INT_MAX;
    // 0x2000 lies below the dash, the ellipsis and the curly quotes, so these count 10 even in
    // Latin text: "ab —" is 15 + 10 = 25.
    return c >= 0x2000 ? 10 : 5;
  }
  int LineSkip() override { return 12; }
  char32_t huge = 0;  // a character the font claims is INT_MAX pixels wide
};

// One row of a table: the text, the box width, and the lines expected from it. A width of 0 turns
// wrapping off, so only line feeds break the text.
struct LayoutCase {
  const char* label;
  const char* text;
  int width;
  std::vector<std::string> lines;
};

class TextLayoutTest : public ::testing::Test {
 protected:
  TextLayout Lay(const std::string& text, TextLayoutOptions options) {
    return LayOutText({{text, kWhite}}, metrics, options);
  }
  std::vector<std::string> Lines(const TextLayout& layout) {
    std::vector<std::string> out;
    for (size_t n = 0; n < layout.lines.size(); ++n) out.push_back(layout.LineText(n));
    return out;
  }
  void Check(const std::vector<LayoutCase>& cases, TextOverflow overflow = TextOverflow::Overflow, int height = 0) {
    for (const LayoutCase& c : cases) {
      const TextLayout layout = Lay(c.text, {c.width, height, c.width > 0, overflow});
      EXPECT_EQ(Lines(layout), c.lines) << c.label;
      for (const LaidLine& line : layout.lines) {
        // A line of a single glyph is let off the width check, because it cannot be broken any
        // further.
        if (c.width > 0 && line.count > 1) {
          EXPECT_LE(line.width, c.width) << c.label;
        }
        // A line's first and count index the layout's shared glyph list. The comparison starts at
        // the second glyph, so lines of one glyph or none skip it.
        for (size_t k = line.first + 1; k < line.first + line.count; ++k) {
          EXPECT_GT(layout.glyphs[k].x, layout.glyphs[k - 1].x) << c.label << ": pens move right";
        }
      }
    }
  }

  FakeMetrics metrics;
};

TEST_F(TextLayoutTest, ChineseLinesKeepPunctuationWithItsCharactersAndNoCharacterAloneAtTheEnd) {
  // The rules act together. At 80, eight of the nine characters in the 什么。 case fit, but the full
  // stop may not start a line, so 么 goes down with it, and 什 follows so that 么 is not alone. At
  // 30, 四 stays alone, since bringing 三。」 down to it would make 40. A last line without a
  // sentence's end may still be growing, so nothing is pulled down to it.
  Check({
      {"fills lines", "一二三四五六七", 40, {"一二三四", "五六七"}},
      {"a lone last character takes one from the line before", "一二三四五。", 40, {"一二三", "四五。"}},
      {"so does a paragraph's before a line feed", "一二三四五\n六", 40, {"一二三", "四五", "六"}},
      {"a text still being typed keeps its lines", "一二三四五", 40, {"一二三四", "五"}},
      {"even at a comma", "一二三四五，", 40, {"一二三四", "五，"}},
      {"the lone character keeps its full stop", "我不知道这是什么。", 80, {"我不知道这是", "什么。"}},
      {"and so does a line broken off with a dash", "你给我写过信你说——", 80, {"你给我写过信", "你说——"}},
      {"a closing quote never starts a line", "他说“走”。好的", 40, {"他说", "“走”。", "好的"}},
      {"nor the signature's dash after a line feed moves", "日志。\n——记录人：营", 80, {"日志。", "——记录人：营"}},
      {"a comma never starts a line", "一二三，四五六", 30, {"一二", "三，四", "五六"}},
      {"full stop and closing quote stay together", "一二三四。」五六七", 40, {"一二三", "四。」五", "六七"}},
      {"an opening quote never ends a line", "一二「三四」五", 30, {"一二", "「三", "四」五"}},
      {"the doubled dash is not split and does not start a line", "他说——走吧", 30, {"他", "说——", "走吧"}},
      {"neither is the doubled ellipsis", "一二三四……", 40, {"一二", "三四……"}},
      {"a lone character stays when pulling would overflow", "一二三。」四", 30, {"一二", "三。」", "四"}},
      {"a paragraph of one character is left alone", "一\n二三", 40, {"一", "二三"}},
      {"line feeds start paragraphs and empty lines", "一\n\n二", 0, {"一", "", "二"}},
  });
}

// Typed out a character at a time, a sentence's characters only ever move down a line (pushed by
// the punctuation that follows them), never down and back up.
TEST_F(TextLayoutTest, TypingNeverMovesACharacterBackUp) {
  const std::u32string sentence = U"一二三四五六七八九十，一二三四五六七八九，十一二三四五六七八九十一。";
  // Holds the line each character was last seen on. The sentence has no spaces or line feeds that
  // could be dropped, so glyph k is the same character in every prefix.
  std::vector<size_t> lineOf;
  for (size_t typed = 1; typed <= sentence.size(); ++typed) {
    std::string text;
    for (size_t i = 0; i < typed; ++i) utf8::Append(text, sentence[i]);
    const TextLayout layout = Lay(text, {40, 0, true, TextOverflow::Overflow});
    for (size_t n = 0; n < layout.lines.size(); ++n) {
      for (size_t k = layout.lines[n].first; k < layout.lines[n].first + layout.lines[n].count; ++k) {
        // Glyphs are visited in order, so an index past the end is the newly typed one. Known
        // characters may stay or go down: the comma after the second 九 pushes that 九 from the
        // fifth line to the sixth. Storing the new line makes the next step compare with it.
        if (k < lineOf.size()) {
          EXPECT_GE(n, lineOf[k]) << "character " << k << " after " << typed << " typed";
          lineOf[k] = n;
        } else {
          lineOf.push_back(n);
        }
      }
    }
  }
}

TEST_F(TextLayoutTest, LatinWordsWrapAtSpacesAndBreakOnlyWhenLongerThanTheLine) {
  // Spaces count 5 like letters, so "hello world" fills 55 exactly. With Chinese before it,
  // English needs 20 + 35 = 55 and stays on the line at 60 but moves down whole at 50.
  Check({
      {"wraps at the space", "hello world again", 55, {"hello world", "again"}},
      {"no word is broken", "aa bbbbbbb cc", 40, {"aa", "bbbbbbb", "cc"}},
      {"punctuation stays with its word", "one two, three.", 40, {"one two,", "three."}},
      {"spaces at a wrap are dropped", "ab   cd", 20, {"ab", "cd"}},
      {"leading spaces of a paragraph stay", "  ab", 40, {"  ab"}},
      {"a word longer than the line breaks, without a hyphen", "abcdefghijkl", 20, {"abcd", "efgh", "ijkl"}},
      {"a lone last word is fine", "hello world", 25, {"hello", "world"}},
      {"Chinese then a word that fits", "中文English", 60, {"中文English"}},
      {"Chinese then a word that does not", "中文English", 50, {"中文", "English"}},
      {"a word then Chinese", "Go看看吧。", 30, {"Go看", "看吧。"}},
      {"a comma after a word before Chinese", "Hello，世界好", 40, {"Hello，", "世界好"}},
      {"a hyphen is part of its word", "a paper-like glow", 50, {"a", "paper-like", "glow"}},
      {"an apostrophe too", "we didn't stop", 40, {"we", "didn't", "stop"}},
      {"a spaced dash wraps at its spaces", "ab — cd", 25, {"ab —", "cd"}},
      {"an ellipsis stays with the word it opens", "ab …cd", 25, {"ab", "…cd"}},
      {"curly quotes stay with their words", "he said “no way”", 50, {"he said", "“no way”"}},
      {"a line may break after a dash a word touches", "east—the last", 40, {"east—", "the last"}},
      {"tabs are spaces, returns go", "a\tb\r\nc", 0, {"a b", "c"}},
      {"malformed bytes are replacement characters", "a\xC0\x8A" "b", 0, {"a\uFFFD\uFFFDb"}},
      {"nothing", "", 100, {}},
  });
  // A word in two colours is still one word.
  TextLayout twoColours = LayOutText({{"ab", kRed}, {"cd ef", kWhite}}, metrics, {30, 0, true, TextOverflow::Overflow});
  EXPECT_EQ(Lines(twoColours), (std::vector<std::string>{"abcd", "ef"}));
  // A glyph stores an index into the layout's colors, not a colour. Glyphs 1 and 2 are b and c, on
  // either side of the change inside one word.
  EXPECT_EQ(twoColours.colors[twoColours.glyphs[1].color], kRed);
  EXPECT_EQ(twoColours.colors[twoColours.glyphs[2].color], kWhite);

}

TEST_F(TextLayoutTest, EllipsisKeepsWhatFitsTheBox) {
  // The dots are 10 wide and must fit the box as well, so 八 gives way to them: 30 + 10 = 40. Text
  // that fills both lines exactly stays whole and is not marked as cut.
  Check({{"two lines, the second cut", "一二三四五六七八九十", 40, {"一二三四", "五六七…"}},
         {"exactly two lines are not cut", "一二三四五六七八", 40, {"一二三四", "五六七八"}},
         {"words on", "ab cd efgh ij", 30, {"ab cd", "efgh…"}}},
        TextOverflow::Ellipsis, 24);
  TextLayout cut = Lay("一二三四五六七八九十", {40, 24, true, TextOverflow::Ellipsis});
  EXPECT_TRUE(cut.cut);
  EXPECT_EQ(cut.width, 40);
  EXPECT_FALSE(Lay("一二三四五六七八", {40, 24, true, TextOverflow::Ellipsis}).cut);

  // "abc de" fills the 30 pixels, so letters must go to make room. "abc " and the dots would also
  // come to 30, yet the space is dropped too.
  EXPECT_EQ(Lines(Lay("abc de fgh", {30, 12, true, TextOverflow::Ellipsis})), std::vector<std::string>{"abc…"})
      << "no space before the dots";

  // Without wrapping the one line is cut at the box's width; a box lower than a line keeps one.
  EXPECT_EQ(Lines(Lay("一二三四五六", {40, 5, false, TextOverflow::Ellipsis})), std::vector<std::string>{"一二三…"});
  // A label from a save file: thousands of lines, one shown.
  std::string many;
  for (int i = 0; i < 30000; ++i) many += "场景\n";
  TextLayout label = Lay(many, {200, 12, false, TextOverflow::Ellipsis});
  // The first line has plenty of room in 200 pixels; its dots stand for the lines left out below
  // it.
  EXPECT_EQ(Lines(label), std::vector<std::string>{"场景…"});

  // The dots take the colour of the character before them.
  TextLayout coloured = LayOutText({{"一二", kWhite}, {"三四五", kRed}}, metrics, {30, 12, true, TextOverflow::Ellipsis});
  ASSERT_EQ(coloured.glyphs.size(), 3u);
  EXPECT_EQ(coloured.glyphs[2].codePoint, kEllipsis);
  EXPECT_EQ(coloured.colors[coloured.glyphs[2].color], kWhite);
}

TEST_F(TextLayoutTest, AnyTextLaysOutWithinTheCaps) {
  std::string line;
  for (int i = 0; i < 400000; ++i) line += "一";
  // At 10 pixels each, the characters would need 4,000,000. The line stops at the cap and reports
  // the cut, although overflow is allowed and the box sets no limit.
  TextLayout wide = Lay(line, {0, 0, false, TextOverflow::Overflow});
  ASSERT_EQ(wide.lines.size(), 1u);
  EXPECT_TRUE(wide.cut);
  EXPECT_LE(wide.width, kMaxLineWidth);
  EXPECT_EQ(wide.glyphs.size(), static_cast<size_t>(kMaxLineWidth / 10));

  // Two characters fit on a line, so the text would need 200,000 lines. The line cap ends it, with
  // each kept line full.
  TextLayout wrapped = Lay(line, {20, 0, true, TextOverflow::Overflow});
  EXPECT_EQ(wrapped.lines.size(), kMaxLines);
  EXPECT_EQ(wrapped.glyphs.size(), 2 * kMaxLines);
  EXPECT_TRUE(wrapped.cut);

  // A font that claims absurd advances neither overflows nor places anything past the caps.
  metrics.huge = U'巨';
  // Adding two advances of INT_MAX would overflow an int, so the width has to be limited before it
  // is summed.
  TextLayout absurd = Lay("巨巨巨", {0, 0, false, TextOverflow::Overflow});
  EXPECT_LE(absurd.width, kMaxLineWidth);
  // With a box of INT_MAX the wrapping width holds nothing back, which leaves the cap alone to
  // bound the pen positions.
  TextLayout absurdWrapped = Lay("巨巨", {INT_MAX, 0, true, TextOverflow::Overflow});
  for (const PlacedGlyph& g : absurdWrapped.glyphs) EXPECT_LE(g.x, kMaxLineWidth);
}

}  // namespace
}  // namespace engine
