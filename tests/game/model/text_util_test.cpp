#include "game/model/text_util.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"

namespace NoltFramework::Util {
namespace {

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
  EXPECT_EQ(TextUtil::SetTextColor("x", static_cast<TextUtil::TextColor>(7)), "x");
}

TEST(TextUtilTest, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"  a b \n", "a b"},
      {"\xE3\x80\x80\xE3\x80\x80正文\xE3\x80\x80", "正文"},  // ideographic spaces
      {"\xC2\xA0\t x", "x"},                                  // no-break space
      {" \r\n\t ", ""},
      {"中 间", "中 间"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtil::Trim(c.text), c.expected) << c.text;
}

TEST(TextUtilTest, ParseInt32AcceptsSignedDecimalsThatFit) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  };
  const Case cases[] = {
      {"2", 2},          {" -3 ", -3},       {"+5", 5},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
      {"", std::nullopt}, {"1.5", std::nullopt}, {"+-3", std::nullopt},
      {"3x", std::nullopt}, {"abc", std::nullopt}, {"- 3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtil::ParseInt32(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextUtilTest, CountsAndCutsInUtf16Units) {
  const std::string mixed = "a中\xF0\x9F\x98\x80" "b";  // a, 中, 😀 (a surrogate pair), b
  EXPECT_EQ(TextUtil::Utf16Length(""), 0u);
  EXPECT_EQ(TextUtil::Utf16Length("abc"), 3u);
  EXPECT_EQ(TextUtil::Utf16Length("危险"), 2u);
  EXPECT_EQ(TextUtil::Utf16Length(mixed), 5u);
  EXPECT_EQ(TextUtil::Utf16Length("a\xFF" "b"), 3u);  // a malformed byte counts as one unit

  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 0, 2), "a中");
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 1), "中\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 2, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 3, 1), "\xF0\x9F\x98\x80");  // inside the pair: the whole character
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 4, 100), "b");
  EXPECT_EQ(TextUtil::Utf16Substring(mixed, 5), "");
}

class TextUtilFadeTest : public ::testing::Test {
 protected:
  void Advance(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) runtime.Frame(1.0f / 60);
  }

  engine::Runtime runtime;
  engine::Text* text = runtime.GetWorld().CreateObject("txt")->AddComponent<engine::Text>();
};

TEST_F(TextUtilFadeTest, ShowAndHideFadeAlphaThenCallBack) {
  text->SetAlpha(0);
  int done = 0;
  TextUtil::DurationColorShow(text, 0.5f, [&] { ++done; });
  Advance(0.25f);
  EXPECT_GT(text->Alpha(), 0.0f);
  EXPECT_EQ(done, 0);
  Advance(0.5f);
  EXPECT_FLOAT_EQ(text->Alpha(), 1.0f);
  EXPECT_EQ(done, 1);

  TextUtil::DurationColorHide(text, 0.5f, [&] { ++done; });
  Advance(1);
  EXPECT_FLOAT_EQ(text->Alpha(), 0.0f);
  EXPECT_EQ(done, 2);
}

TEST_F(TextUtilFadeTest, BlingRepeatsUntilKilled) {
  text->SetAlpha(0);
  engine::Sequence blink = TextUtil::TextBling(text);
  Advance(1.05f);
  EXPECT_GT(text->Alpha(), 0.9f);
  Advance(1);
  EXPECT_LT(text->Alpha(), 0.1f);
  Advance(1);
  EXPECT_GT(text->Alpha(), 0.9f);
  EXPECT_TRUE(blink.IsActive());
  blink.Kill();
  EXPECT_FALSE(blink.IsActive());
}

TEST_F(TextUtilFadeTest, NoControlLogsAndNeverCallsBack) {
  engine::LogCapture log;
  bool called = false;
  EXPECT_FALSE(TextUtil::DurationColorShow(nullptr, 1, [&] { called = true; }).IsActive());
  EXPECT_FALSE(TextUtil::TextBling(nullptr).IsActive());
  Advance(2);
  EXPECT_FALSE(called);
  EXPECT_EQ(log.Count("no text control"), 2);
}

}  // namespace
}  // namespace NoltFramework::Util
