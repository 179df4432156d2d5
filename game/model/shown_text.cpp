#include "game/model/shown_text.h"

#include <algorithm>

#include "engine/ui/text.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Model {

using NoltFramework::Util::TextUtil;

std::string LineText(const Dialog& dialog) {
  const std::string content = dialog.Content();
  std::string line = content;
  if (dialog.DialogType == DialogType::Psychological) {
    line = TextUtil::SetTextColor(content, TextUtil::TextColor::Green);
  } else if (dialog.DialogType == DialogType::Action) {
    line = TextUtil::SetTextColor(content, TextUtil::TextColor::Blue);
  }
  return TextUtil::SetTextColor(dialog.Name + "：", TextUtil::TextColor::Gray) + line;
}

std::string NarrationText(const Narrator& narrator) {
  std::string text = TextUtil::Trim(narrator.Content());
  std::erase(text, ' ');
  return text;
}

std::string BookTitle(const Book& book) { return "——《" + book.BookName + "》"; }

namespace {

/// 1–99 in Chinese numerals ("三", "十二", "二十"); other numbers in digits.
std::string ChineseNumber(int32_t n) {
  static const char* const kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  if (n < 1 || n > 99) return std::to_string(n);
  if (n < 10) return kDigits[n];
  return std::string(n >= 20 ? kDigits[n / 10] : "") + "十" + (n % 10 ? kDigits[n % 10] : "");
}

}  // namespace

std::string ChapterCardText(int32_t number, const std::string& title) {
  return "第" + ChineseNumber(number) + "章\n\n" + title;
}

std::string EndingCardText(const std::string& name) { return "结局\n\n" + name; }

std::string PlainText(std::string_view text) {
  std::string plain;
  while (!text.empty()) {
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

}  // namespace GameData::Scripts::Model
