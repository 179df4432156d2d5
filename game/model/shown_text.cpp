/*
 * Builds the strings the views display and works out how fast they type. The text builders join
 * story content with the typography of its language, and the book and narration ones also clean
 * out spaces. The typing functions share one cost per character, so the length of a text and the
 * characters shown after part of that length agree. They expect text whose colour tags have
 * already been taken out by PlainText.
 */
#include "game/model/shown_text.h"

#include <algorithm>

#include "engine/ui/text.h"
#include "engine/core/utf8.h"
#include "game/model/interface_text.h"
#include "game/model/string_table.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Model {

using NoltFramework::Util::TextUtil;

namespace {

/// The first character of the wide scripts: CJK radicals, ideographs, kana, full-width forms.
constexpr char32_t kFirstWide = 0x2E80;

}  // namespace

const Typography& TypographyOf(std::string_view language) {
  // Both tables are function-local statics, so the returned reference stays valid for the whole
  // run.
  static const Typography kChinese{"：", "　", "《", "》", "——"};
  static const Typography kLatin{": ", ": ", "", "", "— "};
  return language == kSourceLanguage ? kChinese : kLatin;
}

std::string SpeakerLabel(std::string_view name, const Typography& typography) {
  return std::string(name) + std::string(typography.speakerMark);
}

std::string LineText(const Dialog& dialog, const Typography& typography) {
  const std::string content = dialog.Content();
  std::string line = content;
  if (dialog.DialogType == DialogType::Psychological) {
    line = TextUtil::SetTextColor(content, TextUtil::TextColor::Green);
  } else if (dialog.DialogType == DialogType::Action) {
    line = TextUtil::SetTextColor(content, TextUtil::TextColor::Blue);
  }
  return TextUtil::SetTextColor(SpeakerLabel(dialog.Name, typography), TextUtil::TextColor::Gray) + line;
}

std::string NarrationText(const Narrator& narrator) { return WithoutStraySpaces(TextUtil::Trim(narrator.Content())); }

std::string BookText(const Book& book) { return WithoutStraySpaces(TextUtil::Trim(book.Content())); }

std::string BookTitle(const Book& book, const Typography& typography) {
  return std::string(typography.signature) + std::string(typography.bookOpen) + book.BookName +
         std::string(typography.bookClose);
}

namespace {

/// 1–99 in Chinese numerals ("三", "十二", "二十"); other numbers in digits.
std::string ChineseNumber(int32_t n) {
  // untranslated: the numerals are how Chinese writes a number, for the tables' "{2}"
  static const char* const kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  // The range test also keeps the kDigits lookups below within the table's ten entries.
  if (n < 1 || n > 99) return std::to_string(n);
  if (n < 10) return kDigits[n];
  // The tens digit is written from 20 up and a zero unit is left out: 12 gives "十二", 20 gives "二十"
  // and 35 gives "三十五".
  return std::string(n >= 20 ? kDigits[n / 10] : "") + "十" + (n % 10 ? kDigits[n % 10] : "");  // untranslated: a numeral
}

}  // namespace

std::string ChapterCardText(int32_t number, const std::string& title) {
  return UiText("card.chapter", {std::to_string(number), ChineseNumber(number)}) + "\n\n" + title;
}

std::string EndingCardText(const std::string& name) { return UiText("card.ending") + "\n\n" + name; }

std::string PlainText(std::string_view text) {
  std::string plain;
  while (!text.empty()) {
    // A tag is tried at each position, and a "tag" that does not match falls through and is copied
    // byte by byte, which keeps multi-byte characters whole.
    const engine::ColourTag tag = engine::MatchColourTag(text);
    if (tag.length > 0) {
      text.remove_prefix(tag.length);
      continue;
    }
    plain += text.front();
    text.remove_prefix(1);
  }
  return plain;
}

double TypingShare(char32_t c) {
  if (c == U'\n') return 0;
  const bool punctuation = c >= 0x2000 && c <= 0x206F;
  return c >= kFirstWide || punctuation ? 1 : kLatinTypingShare;
}

double TypingLength(std::string_view plain) {
  double length = 0;
  for (size_t at = 0; at < plain.size();) {
    const engine::utf8::Decoded d = engine::utf8::DecodeAt(plain, at);
    length += TypingShare(d.codePoint);
    at += d.bytes;
  }
  return length;
}

size_t TypedCharacters(std::string_view plain, double length) {
  size_t shown = 0;
  double paid = 0;
  for (size_t at = 0; at < plain.size();) {
    const engine::utf8::Decoded d = engine::utf8::DecodeAt(plain, at);
    paid += TypingShare(d.codePoint);
    // A hair's allowance, so sums of quarters that make a whole pay for it.
    if (paid > length + 1e-9) break;
    if (d.codePoint != U'\n') ++shown;
    at += d.bytes;
  }
  return shown;
}

// Each run of spaces is judged as a whole by its neighbours: "Wei  Lan" keeps both spaces, "危 Lan"
// and "Lan 危" lose theirs. General punctuation such as "—" is below kFirstWide, so it does not
// count as wide here, although TypingShare charges it in full.
std::string WithoutStraySpaces(std::string_view text) {
  auto wideAt = [text](size_t at) { return engine::utf8::DecodeAt(text, at).codePoint >= kFirstWide; };
  std::string out;
  out.reserve(text.size());
  bool wideBefore = false;
  for (size_t at = 0; at < text.size();) {
    if (text[at] != ' ') {
      const size_t length = engine::utf8::DecodeAt(text, at).bytes;
      wideBefore = wideAt(at);
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    // A run that reaches the end of the text gives npos, which min turns into the text's size.
    const size_t end = std::min(text.find_first_not_of(' ', at), text.size());
    if (!wideBefore && (end == text.size() || !wideAt(end))) out.append(text.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace GameData::Scripts::Model
