/*
 * Lists the story's translatable texts under stable keys, reads a language's table of
 * translations, and judges each translation against its source. StoryStrings walks the chapters
 * with one StringCollector each and records where every text was found. StateOf compares a found
 * text with its translation by hash and by colour tags, and LineOf uses the recorded place to find
 * the line in the plot file. Keys, trimming and hashing must stay as they are for existing tables
 * to keep matching.
 */
#include "game/model/string_table.h"

#include <algorithm>
#include <cstdio>

#include <pugixml.hpp>

#include "engine/platform/file_io.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "engine/ui/text.h"
#include "framework/util/crc32.h"
#include "game/model/text_lines.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Model {
namespace {

using engine::rec::RecordBuilder;
using engine::rec::XmlForm;
using NoltFramework::Util::TextUtil;

/// The largest table file read: far beyond the story's texts in any language.
constexpr size_t kMaxTableFileBytes = size_t{256} << 20;

// Plain range tests do not depend on the locale, and the bytes of non-ASCII UTF-8 characters fail
// them.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

/// Whether a set event names an ending: a value of the switch "结局" or of a chapter's "cN-结局".
bool IsEnding(const SetEvent& e) {
  static constexpr std::string_view kEnding = "结局";  // untranslated: a switch id
  // The hyphen is part of the suffix: "c4-结局" matches, while an id that merely ends in the same
  // two characters does not.
  return e.EventType == EventType::SwitchValue && (e.Id == kEnding || e.Id.ends_with("-" + std::string(kEnding)));
}

/// Collects the strings of one chapter.
class StringCollector {
 public:
  StringCollector(std::vector<StoryString>& out, size_t chapter) : out_(out), chapter_(chapter) {}

  // Must run before the first Item call: only until then does item_ hold kChapterItself, which
  // marks a string as the chapter's own. A chapter without an id gets one from its place, so index
  // 0 becomes "c1".
  void Chapter(const Model::Chapter& c) {
    const std::string id = c.Id.empty() ? "c" + std::to_string(chapter_ + 1) : c.Id;
    Add(id + ".title", c.Title, StringField::ChapterTitle);
    Add(id + ".date", c.Date, StringField::ChapterDate);
  }

  void Item(const PlotItem& item, size_t index) {
    item_ = index;
    const std::string& id = item.PlotId;
    switch (item.PlotType) {
      case PlotType::Book:
        if (item.Book) {
          Add(id + ".title", item.Book->BookName, StringField::BookTitle);
          Add(id + ".text", item.Book->StoredContent(), StringField::BookText);
        }
        break;
      case PlotType::Scene:
        if (item.Scene) {
          Add(id + ".name", item.Scene->SceneName, StringField::SceneName);
          Add(id + ".date", item.Scene->Date, StringField::SceneDate);
        }
        break;
      case PlotType::Dialog:
        if (item.Dialog) {
          Add(id + ".name", item.Dialog->Name, StringField::Speaker);
          Add(id + ".text", item.Dialog->StoredContent(), StringField::Line);
        }
        break;
      case PlotType::Narrator:
        if (item.Narrator) Add(id + ".text", item.Narrator->StoredContent(), StringField::Narration);
        break;
      case PlotType::Option:
        break;
    }
    if (item.SetEvents) Endings(*item.SetEvents, id);
    if (item.PlotType != PlotType::Option || !item.Option) return;
    const std::vector<Select>& selects = item.Option->SelectList;
    for (size_t k = 0; k < selects.size(); ++k) {
      // The stored index counts from 0 and the key from 1, so k = 1 gives "c1-p13.choice2".
      // choice_ is reset after the loop, or the next item's strings would seem to belong to a
      // choice.
      choice_ = k;
      const std::string key = id + ".choice" + std::to_string(k + 1);
      Add(key, selects[k].StoredContent(), StringField::Choice);
      if (selects[k].SetEvents) Endings(*selects[k].SetEvents, key);
    }
    choice_.reset();
  }

 private:
  void Endings(const SetEvents& events, const std::string& key) {
    for (size_t e = 0; e < events.SetEventList.size(); ++e) {
      if (!IsEnding(events.SetEventList[e])) continue;
      // Keeps the place in the full event list, skipped events counted: an ending that follows one
      // other event gets 1.
      event_ = e;
      Add(key + ".ending", events.SetEventList[e].Value, StringField::Ending);
    }
    event_ = 0;
  }

  void Add(std::string key, const std::string& text, StringField field) {
    // The source is stored trimmed, and StateOf hashes this trimmed form, so spaces around a text
    // do not make its translation stale.
    std::string source = TextUtil::Trim(text);
    if (source.empty()) return;
    out_.push_back({std::move(key), std::move(source), field, chapter_, item_, choice_, event_});
  }

  std::vector<StoryString>& out_;
  size_t chapter_;
  size_t item_ = StoryString::kChapterItself;
  std::optional<size_t> choice_;
  size_t event_ = 0;
};

}  // namespace

// Takes one part per round, up to the next "-" or the end. "pt-BR" gives "pt", then "BR", which
// reaches the end and passes. "en-" gives "en", then an empty part, which fails, as does an empty
// text. at never passes text.size(), so substr stays in range.
bool IsLanguageTag(std::string_view text) {
  size_t at = 0;
  for (bool first = true;; first = false) {
    const size_t end = std::min(text.find('-', at), text.size());
    const std::string_view tag = text.substr(at, end - at);
    const bool letters = std::all_of(tag.begin(), tag.end(), IsAsciiLetter);
    const bool alnum = std::all_of(tag.begin(), tag.end(), [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); });
    if (tag.size() > 8 || (first ? tag.size() < 2 || !letters : tag.empty() || !alnum)) return false;
    if (end == text.size()) return true;
    at = end + 1;
  }
}

const engine::rec::TypeDesc& TranslatedString::Describe() {
  static const auto& d = RecordBuilder<TranslatedString>("TranslatedString")
                             .Xml("String")
                             .Nrbf("TranslatedString", engine::nrbf::kDefaultLibrary)
                             .Field("Id", &TranslatedString::Id, {.xml = XmlForm::Attribute})
                             .Field("Hash", &TranslatedString::Hash, {.xml = XmlForm::Attribute})
                             .Field("Text", &TranslatedString::Text, {.xml = XmlForm::Text})
                             .Build();
  return d;
}

const engine::rec::TypeDesc& StringTable::Describe() {
  static const auto& d = RecordBuilder<StringTable>("StringTable")
                             .Nrbf("StringTable", engine::nrbf::kDefaultLibrary)
                             .Field("Language", &StringTable::Language, {.xml = XmlForm::Attribute})
                             .Field("StringList", &StringTable::StringList, {.xml = XmlForm::Repeated, .xmlName = "String"})
                             .Build();
  return d;
}

std::vector<StoryString> StoryStrings(const PlotData& data) {
  std::vector<StoryString> out;
  for (size_t n = 0; n < data.ChapterList.size(); ++n) {
    StringCollector collect(out, n);
    const Chapter& chapter = data.ChapterList[n];
    collect.Chapter(chapter);
    for (size_t i = 0; i < chapter.PlotItemList.size(); ++i) collect.Item(chapter.PlotItemList[i], i);
  }
  return out;
}

std::string SourceHash(std::string_view text) {
  // Eight digits and the closing zero. Small values are padded, so 0x1a2b becomes "00001a2b".
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", NoltFramework::Util::Crc32::GetCrc32(text));
  return digits;
}

// Capital letters are refused because StateOf compares hashes as text, where "1A" and "1a" differ.
bool IsSourceHash(std::string_view text) {
  return text.size() == 8 &&
         std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'f'); });
}

// Steps over a whole tag or a single byte, so each round shortens rest and the loop ends. rest
// points into shown, which must outlive it; the tags are copied out. Repeated tags stay in the
// list, so a translation must also match their number.
std::vector<std::string> MarkupOf(std::string_view text) {
  const std::string shown = TextUtil::ReplaceTextColor(text);
  std::string_view rest = shown;
  std::vector<std::string> tags;
  while (!rest.empty()) {
    const engine::ColourTag tag = engine::MatchColourTag(rest);
    if (tag.length > 0) {
      tags.emplace_back(rest.substr(0, tag.length));
      rest.remove_prefix(tag.length);
    } else {
      rest.remove_prefix(1);
    }
  }
  std::sort(tags.begin(), tags.end());
  return tags;
}

// The order of the tests decides which state is reported: a blank translation is Untranslated
// whatever its hash, and one with both an old hash and other tags is Stale.
TranslationState StateOf(const StoryString& string, const TranslatedString* translation) {
  if (!translation || TextUtil::Trim(translation->Text).empty()) return TranslationState::Untranslated;
  if (translation->Hash != SourceHash(string.source)) return TranslationState::Stale;
  if (MarkupOf(translation->Text) != MarkupOf(string.source)) return TranslationState::MarkupDiffers;
  return TranslationState::Fresh;
}

int LineOf(const StoryString& string, const PlotLines& lines) {
  if (string.item == StoryString::kChapterItself) {
    return string.chapter < lines.chapters.size() ? lines.chapters[string.chapter] : 0;
  }
  const PlotLines::Item* at = lines.ItemAt(string.chapter, string.item);
  if (!at) return 0;
  int text = 0;
  switch (string.field) {
    case StringField::BookText: text = at->bookText; break;
    case StringField::Line: text = at->dialogText; break;
    case StringField::Narration: text = at->narratorText; break;
    case StringField::Choice:
      if (string.choice && *string.choice < at->choiceTexts.size()) text = at->choiceTexts[*string.choice];
      break;
    default: break;
  }
  // Titles, names, dates and endings have no line of their own here, and a text line of 0 means
  // unknown; both fall back to the item's line.
  return text ? text : at->plot;
}

// error must not be null, as a failure writes to it. FromXml runs only after the XML has parsed,
// so why holds the reason of the step that failed.
std::optional<StringTable> ParseStringTable(std::string_view xml, std::string* error, pugi::xml_document* doc) {
  pugi::xml_document own;
  if (!doc) doc = &own;
  StringTable table;
  std::string why;
  if (!engine::rec::ParseXml(xml, *doc, &why) || !engine::rec::FromXml(engine::rec::TypeOf<StringTable>(), *doc, &table, &why)) {
    *error = "not readable as a string table: " + why;
    return std::nullopt;
  }
  return table;
}

std::optional<StringTable> ReadStringTableFile(const std::string& path, std::string* error, std::vector<int>* lines) {
  std::string bytes;
  if (!engine::ReadFileLimited(path, kMaxTableFileBytes, &bytes, error)) return std::nullopt;
  pugi::xml_document doc;
  std::optional<StringTable> table = ParseStringTable(bytes, error, &doc);
  if (table && lines) {
    // lines is touched only when the table was read. It stays empty for a file that starts with a
    // UTF-16 byte order mark, so a caller must not assume one line for each string.
    lines->clear();
    // Offsets are into the text as pugixml holds it: the file itself unless it is UTF-16.
    if (!bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF")) {
      const LineIndex index(bytes);
      for (pugi::xml_node s : doc.document_element().children("String")) lines->push_back(index.Line(s.offset_debug()));
    }
  }
  return table;
}

}  // namespace GameData::Scripts::Model
