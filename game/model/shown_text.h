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

/// The dialogue box's text: the speaker and "：" in grey, then the line, green for an inner
/// thought and blue for an action (colour tags included).
std::string LineText(const Dialog& dialog);
/// The narration box's text: trimmed, without stray spaces.
std::string NarrationText(const Narrator& narrator);
/// The book page's text: trimmed, without stray spaces.
std::string BookText(const Book& book);
/// The book's title under its page, signed with the book's own dash: "——《name》".
std::string BookTitle(const Book& book);
/// A chapter's card at its start: the interface's "card.chapter" ("第三章": its "{1}" is the number
/// in digits, "{2}" in Chinese numerals up to 99) and the title, on a line of their own.
std::string ChapterCardText(int32_t number, const std::string& title);
/// The card of the ending reached: the interface's "card.ending" ("结局") and its name.
std::string EndingCardText(const std::string& name);
/// The characters a text control shows of text: its colour tags taken out (a tag the control
/// would not read stays, as it would show).
std::string PlainText(std::string_view text);

/// text without the ASCII spaces that stand beside a CJK character (the nearest character before
/// or after the run of spaces is at U+2E80 or above: ideographs, kana, full-width forms).
std::string WithoutStraySpaces(std::string_view text);

}  // namespace GameData::Scripts::Model
