/*
 * Writes fresh translations over the source texts in a copy of the plot data, tells how complete
 * the result is, and carries a scene's shown texts between editions. MakeEdition walks the strings
 * found in the source: a fresh translation goes through Put to its position in the copy, any other
 * state leaves the string's key in a list, and Summary counts from those lists. SceneInEdition
 * pairs items by position, so both editions must hold the same chapters and items in the same
 * order.
 */
#include "game/model/story_edition.h"

#include <unordered_map>

#include "game/model/text_util.h"

namespace GameData::Scripts::Model {
namespace {

/// Puts text where the string stands in data (an ending's name stays out: its switch value is
/// part of the story's rules).
void Put(PlotData& data, const StoryString& s, std::string text) {
  Chapter& chapter = data.ChapterList[s.chapter];
  // kChapterItself is not an item index, so this case must return before PlotItemList is read.
  if (s.item == StoryString::kChapterItself) {
    (s.field == StringField::ChapterTitle ? chapter.Title : chapter.Date) = std::move(text);
    return;
  }
  PlotItem& item = chapter.PlotItemList[s.item];
  switch (s.field) {
    case StringField::BookTitle: item.Book->BookName = std::move(text); break;
    case StringField::BookText: item.Book->SetContent(std::move(text)); break;
    case StringField::SceneName: item.Scene->SceneName = std::move(text); break;
    case StringField::SceneDate: item.Scene->Date = std::move(text); break;
    case StringField::Speaker: item.Dialog->Name = std::move(text); break;
    case StringField::Line: item.Dialog->SetContent(std::move(text)); break;
    case StringField::Narration: item.Narrator->SetContent(std::move(text)); break;
    case StringField::Choice: item.Option->SelectList[*s.choice].SetContent(std::move(text)); break;
    case StringField::ChapterTitle:
    case StringField::ChapterDate:
    case StringField::Ending: break;
  }
}

}  // namespace

std::string StoryEdition::Summary() const {
  const size_t shown = Translated();
  if (shown == strings) return language + ": all " + std::to_string(strings) + " strings translated";
  std::string why;
  // Skips zero counts, so the comma goes between reasons that are present: of 10 strings with 3
  // untranslated, 0 stale and 1 with other markup, the line ends "4 show the source text (3
  // untranslated, 1 with markup unlike the source's)".
  auto part = [&why](size_t count, const char* what) {
    if (count == 0) return;
    why += (why.empty() ? "" : ", ") + std::to_string(count) + " " + what;
  };
  part(untranslated.size(), "untranslated");
  part(stale.size(), "stale");
  part(markupDiffers.size(), "with markup unlike the source's");
  return language + ": " + std::to_string(shown) + " of " + std::to_string(strings) + " strings translated; " +
         std::to_string(strings - shown) + " show the source text (" + why + ")";
}

StoryEdition MakeEdition(const PlotData& source, const StringTable& table) {
  StoryEdition edition;
  edition.language = table.Language;
  edition.data = std::make_shared<PlotData>(source);
  std::unordered_map<std::string_view, const TranslatedString*> byKey;
  // try_emplace keeps the first row when an Id occurs twice.
  for (const TranslatedString& t : table.StringList) byKey.try_emplace(t.Id, &t);
  const std::vector<StoryString> strings = StoryStrings(source);
  edition.strings = strings.size();
  for (const StoryString& s : strings) {
    auto found = byKey.find(s.key);
    const TranslatedString* translation = found == byKey.end() ? nullptr : found->second;
    // A key without a row arrives as null; the Fresh branch reads through the pointer, so Fresh
    // requires a row.
    switch (StateOf(s, translation)) {
      case TranslationState::Untranslated: edition.untranslated.push_back(s.key); break;
      case TranslationState::Stale: edition.stale.push_back(s.key); break;
      case TranslationState::MarkupDiffers: edition.markupDiffers.push_back(s.key); break;
      case TranslationState::Fresh: {
        std::string text = NoltFramework::Util::TextUtil::Trim(translation->Text);
        if (s.field == StringField::Ending) {
          // Keyed by the source name, which the switch value still uses; the first of several
          // equal names wins.
          edition.data->EndingNames.try_emplace(s.source, std::move(text));
        } else {
          Put(*edition.data, s, std::move(text));
        }
        break;
      }
    }
  }
  return edition;
}

void SceneInEdition(SceneState& scene, const PlotData& from, const PlotData& to) {
  // Place and date are searched separately and may come from different items. Once replaced, a
  // text belongs to the other edition, so its flag stops it from being matched against from again.
  bool placed = false, dated = false;
  for (size_t c = 0; c < from.ChapterList.size() && c < to.ChapterList.size() && !(placed && dated); ++c) {
    const std::vector<PlotItem>& items = from.ChapterList[c].PlotItemList;
    const std::vector<PlotItem>& other = to.ChapterList[c].PlotItemList;
    for (size_t i = 0; i < items.size() && i < other.size() && !(placed && dated); ++i) {
      if (!items[i].Scene || !other[i].Scene) continue;
      if (!placed && !scene.place.empty() && items[i].Scene->SceneName == scene.place) {
        scene.place = other[i].Scene->SceneName;
        placed = true;
      }
      if (!dated && !scene.date.empty() && items[i].Scene->Date == scene.date) {
        scene.date = other[i].Scene->Date;
        dated = true;
      }
    }
  }
}

}  // namespace GameData::Scripts::Model
