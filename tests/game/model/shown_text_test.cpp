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

}  // namespace
}  // namespace GameData::Scripts::Model
