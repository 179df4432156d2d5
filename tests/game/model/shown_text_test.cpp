// The marks the views add to the story's words, by the language the words are in: Chinese
// punctuation in the source language, the Latin forms in a translation.
#include "game/model/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "game/model/string_table.h"

namespace GameData::Scripts::Model {
namespace {

Dialog Said(const std::string& name, DialogType type, const std::string& words) {
  Dialog dialog;
  dialog.Name = name;
  dialog.DialogType = type;
  dialog.SetContent(words);
  return dialog;
}

TEST(ShownTextTest, TheSpeakerAndTheBookAreMarkedAsTheirLanguageWritesThem) {
  const Typography& chinese = TypographyOf(kSourceLanguage);
  const Typography& latin = TypographyOf("en");
  EXPECT_EQ(&TypographyOf("pt-BR"), &latin) << "every other language sets Latin marks";
  struct Case {
    Dialog dialog;
    const Typography* typography;
    const char* shown;
  };
  const Case cases[] = {
      {Said("危澜", DialogType::Dialogue, "到了。"), &chinese, "<color=#898989>危澜：</color>到了。"},
      {Said("危澜", DialogType::Action, "抬手。"), &chinese,
       "<color=#898989>危澜：</color><color=#00B4FFFF>抬手。</color>"},
      {Said("Wei Lan", DialogType::Dialogue, "Here we are."), &latin, "<color=#898989>Wei Lan: </color>Here we are."},
      {Said("Wei Lan", DialogType::Action, "lifts a hand."), &latin,
       "<color=#898989>Wei Lan: </color><color=#00B4FFFF>lifts a hand.</color>"},
      {Said("Lin Qi", DialogType::Psychological, "(Too quiet.)"), &latin,
       "<color=#898989>Lin Qi: </color><color=#00FF00FF>(Too quiet.)</color>"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineText(c.dialog, *c.typography), c.shown) << c.shown;

  Book book;
  book.BookName = "林栖手记";
  EXPECT_EQ(BookTitle(book, chinese), "——《林栖手记》");
  book.BookName = "Lin Qi's Notebook";
  EXPECT_EQ(BookTitle(book, latin), "— Lin Qi's Notebook");
  EXPECT_EQ(SpeakerLabel("Wei Lan", latin), "Wei Lan: ");
  EXPECT_EQ(SpeakerLabel("危澜", chinese), "危澜：");
}

/// A Latin character types in a quarter of a Chinese one's time, so a date card such as
/// "霜降前三日　黄昏" (8 characters) and "Three days before First Frost, dusk" (35) type in about as
/// long; the dashes, ellipses and quotation marks Chinese sets full width count whole; a line feed
/// is free and shows nothing.
TEST(ShownTextTest, LatinTextTypesInAQuarterOfAChineseCharactersTime) {
  struct Case {
    const char* plain;
    double length;
  };
  const Case lengths[] = {
      {"", 0}, {"到了。", 3}, {"Here we are.", 3}, {"a\nb", 0.5}, {"……", 2}, {"霜降前三日　黄昏", 8},
      {"Three days before First Frost, dusk", 8.75},
  };
  for (const Case& c : lengths) EXPECT_DOUBLE_EQ(TypingLength(c.plain), c.length) << c.plain;

  struct Typed {
    const char* plain;
    double length;
    size_t shown;
  };
  const Typed typed[] = {
      {"霜降", 0.99, 0}, {"霜降", 1, 1},    {"霜降", 2, 2},       {"Here", 0.75, 3}, {"Here", 1, 4},
      {"ab\ncd", 0.5, 2}, {"ab\ncd", 0.75, 3}, {"ab\ncd", 10, 4}, {"", 1, 0},        {"a霜", 1, 1},
  };
  for (const Typed& t : typed) {
    EXPECT_EQ(TypedCharacters(t.plain, t.length), t.shown) << t.plain << " after " << t.length;
  }
}

}  // namespace
}  // namespace GameData::Scripts::Model
