#pragma once
// The texts the story shows, as every view shows them (the window and the terminal alike): a
// dialogue line with its speaker, a narration, a book's page and title.
//
// Chinese text sets no spaces, so the spaces an author types beside Chinese characters are
// stray and go; a space between two Latin words (a translation, a Latin name) stays.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/model/plot_data.h"

namespace GameData::Scripts::Model {

/// The marks the views set around the story's words, by the language the words are in: Chinese
/// punctuation in the source language, the Latin forms in any other.
struct Typography {
  std::string_view speakerMark;  ///< after a speaker's name before the line: "：" / ": "
  std::string_view entryGap;     ///< between a history entry's speaker or book and its words: "　" / ": "
  std::string_view bookOpen, bookClose;  ///< around a book's name: "《" "》" / nothing
  std::string_view signature;    ///< before the book's name signing its page: "——" / "— "
};
/// The typography of a language tag: the source language's for kSourceLanguage, else the Latin one.
const Typography& TypographyOf(std::string_view language);

/// The speaker's name as it stands before a line: "危澜：", "Wei Lan: ".
std::string SpeakerLabel(std::string_view name, const Typography& typography);
/// The dialogue box's text: the speaker's label in grey, then the line, green for an inner
/// thought and blue for an action (colour tags included).
std::string LineText(const Dialog& dialog, const Typography& typography);
/// The narration box's text: trimmed, without stray spaces.
std::string NarrationText(const Narrator& narrator);
/// The book page's text: trimmed, without stray spaces.
std::string BookText(const Book& book);
/// The book's title under its page, signed with a dash: "——《name》", "— name".
std::string BookTitle(const Book& book, const Typography& typography);
/// A chapter's card at its start: the interface's "card.chapter" ("第三章": its "{1}" is the number
/// in digits, "{2}" in Chinese numerals up to 99) and the title, on a line of their own.
std::string ChapterCardText(int32_t number, const std::string& title);
/// The card of the ending reached: the interface's "card.ending" ("结局") and its name.
std::string EndingCardText(const std::string& name);
/// Seconds a Chinese character takes to type on a book's page and on a card (a date, a chapter's
/// title, an ending's name).
inline constexpr double kBookCharSeconds = 0.01, kCardCharSeconds = 0.08;
/// The share of a Chinese character's typing time any other character takes (a Latin letter, a
/// space, a digit): a Latin word spells in about four letters what Chinese writes in one
/// character, so a page or a card types in about as long in either language.
inline constexpr double kLatinTypingShare = 0.25;
/// A character's typing time in Chinese characters: 1 for those Chinese text sets a full width
/// (at U+2E80 or above: ideographs, kana, full-width forms; and the general punctuation, U+2000 to
/// U+206F: dashes, ellipses, quotation marks), kLatinTypingShare for any other, none for a line
/// feed (no character shows).
double TypingShare(char32_t c);
/// The typing time of a plain text (no colour tags), in Chinese characters.
double TypingLength(std::string_view plain);
/// How many characters of a plain text show once typed for `length` Chinese characters' time:
/// those paid for whole, line feeds not counted (a layout places no character for them).
size_t TypedCharacters(std::string_view plain, double length);

/// The characters a text control shows of text: its colour tags taken out (a tag the control
/// would not read stays, as it would show).
std::string PlainText(std::string_view text);

/// text without the ASCII spaces that stand beside a CJK character (the nearest character before
/// or after the run of spaces is at U+2E80 or above: ideographs, kana, full-width forms).
std::string WithoutStraySpaces(std::string_view text);

}  // namespace GameData::Scripts::Model
