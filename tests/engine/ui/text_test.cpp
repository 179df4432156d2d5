/*
 * Checks how a Text control turns its string into coloured runs and how its fields load from JSON.
 * The fixture makes one control in a fresh runtime, and the tests set its fields or text and then
 * ask for Runs() or VisibleText(). The parse must follow later changes to the text, the colour and
 * the rich text switch, so several checks ask again after changing just one of them.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/record/json_codec.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

constexpr Color kBase{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
// 0x89 is 137, so each channel is 137 / 255, about 0.537.
constexpr Color kGray{0x89 / 255.0f, 0x89 / 255.0f, 0x89 / 255.0f, 1};

struct RunsCase {
  const char* label;
  const char* text;
  std::vector<TextRun> runs;
};

class TextTest : public ::testing::Test {
 protected:
  Runtime runtime;
  // Members are initialised in declaration order, so runtime must stay above this line: the
  // control is created in its world.
  Text* text = runtime.GetWorld().CreateObject("txt")->AddComponent<Text>();
};

TEST_F(TextTest, RichTextRuns) {
  // Malformed or unknown tags stay in the output as literal text in the base colour, while a
  // well-formed pair inside an unclosed one still applies.
  const std::vector<RunsCase> cases = {
      {"empty", "", {}},
      {"plain", "风起了", {{"风起了", kBase}}},
      {"one tag", "<color=#FF0000>危</color>险", {{"危", kRed}, {"险", kBase}}},
      {"lower-case digits", "<color=#ff0000>a</color>", {{"a", kRed}}},
      {"nested",
       "a<color=#FF0000>b<color=#00FF00>c</color>d</color>e",
       {{"a", kBase}, {"b", kRed}, {"c", kGreen}, {"d", kRed}, {"e", kBase}}},
      {"8-digit colour", "<color=#00FF0080>x</color>", {{"x", {0, 1, 0, 128 / 255.0f}}}},
      {"speaker prefix",
       "<color=#898989>李：</color><color=#00B4FFFF>走</color>",
       {{"李：", kGray}, {"走", {0, 0xB4 / 255.0f, 1, 1}}}},
      {"unclosed", "<color=#FF0000>x", {{"<color=#FF0000>x", kBase}}},
      {"stray close", "x</color>y", {{"x</color>y", kBase}}},
      {"unclosed outer, closed inner",
       "<color=#FF0000>a<color=#00FF00>b</color>",
       {{"<color=#FF0000>a", kBase}, {"b", kGreen}}},
      {"unknown tag", "<b>粗</b>", {{"<b>粗</b>", kBase}}},
      {"short colour", "<color=#F00>x</color>", {{"<color=#F00>x</color>", kBase}}},
      {"bad digit", "<color=#FF00G0>x</color>", {{"<color=#FF00G0>x</color>", kBase}}},
      {"no closing bracket", "<color=#FF0000 x</color>", {{"<color=#FF0000 x</color>", kBase}}},
      {"lone bracket", "a < b", {{"a < b", kBase}}},
  };
  for (const RunsCase& c : cases) {
    text->SetText(c.text);  // one control for every case: a stale parse would show
    EXPECT_EQ(text->Runs(), c.runs) << c.label;
  }
  text->SetText("<color=#FF0000>危</color>险");
  EXPECT_EQ(text->VisibleText(), "危险");
}

TEST_F(TextTest, RunsFollowTheControlColourAndTheRichTextSwitch) {
  text->SetText("<color=#FF000080>a</color>b");
  text->color = {0, 0, 1, 0.5f};
  // A tag replaces the control's red, green and blue but multiplies its alpha: 0x80 is 128, so 128
  // / 255 × 0.5 gives about 0.25. The untagged "b" takes the control's colour whole.
  EXPECT_EQ(text->Runs(), (std::vector<TextRun>{{"a", {1, 0, 0, 0.5f * 128 / 255.0f}}, {"b", {0, 0, 1, 0.5f}}}));

  text->richText = false;
  EXPECT_EQ(text->Runs(), (std::vector<TextRun>{{"<color=#FF000080>a</color>b", {0, 0, 1, 0.5f}}}));
  text->richText = true;
  EXPECT_EQ(text->VisibleText(), "ab");
}

TEST_F(TextTest, FieldsReadFromAFileDescription) {
  auto j = nlohmann::ordered_json::parse(
      R"({"color": {"r": 0, "g": 0, "b": 0, "a": 1}, "raycastTarget": false, "text": "<color=#FF0000>x</color>",
          "fontSize": 40, "alignment": "MiddleCenter", "wrapping": false, "overflow": "Ellipsis"})");
  text->Runs();  // a parse made before the file sets the text must not survive it
  // dynamic_cast to void* gives the address of the complete object, which can differ from the
  // Text* when a class has several bases.
  ASSERT_TRUE(rec::FromJson(Text::Describe(), j, dynamic_cast<void*>(text)));
  EXPECT_EQ(text->Runs(), (std::vector<TextRun>{{"x", kRed}}));
  EXPECT_EQ(text->fontSize, 40);
  EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
  EXPECT_FALSE(text->wrapping);
  EXPECT_EQ(text->overflow, TextOverflow::Ellipsis);
  EXPECT_FALSE(text->raycastTarget);
  EXPECT_EQ(text->color, Color::Black());
  // Writing back gives the source string with its tags, not the visible "x".
  EXPECT_EQ(rec::ToJson(Text::Describe(), dynamic_cast<const void*>(text))["text"], "<color=#FF0000>x</color>");
}

}  // namespace
}  // namespace engine
