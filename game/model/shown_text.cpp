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
