#pragma once
// The story's translatable texts and their translation into one language.
//
// Every text a player reads in the story is a string keyed by the stable id of its line and a
// field: "c1.title" (a chapter's title; "c1.date" its date), "c1-p1.title" and "c1-p1.text" (a
// book page), "c1-p2.name" and "c1-p2.date" (a scene), "c1-p4.name" and "c1-p4.text" (a dialogue
// line's speaker and words), "c1-p3.text" (a narration), "c1-p13.choice2" (an option's second
// choice), and "c4-p36.ending" or "c1-p13.choice2.ending" (the name of an ending: the value an
// item or a choice gives the switch "结局", or a chapter's "cN-结局"). A translation carries the
// hash of the source text it was made from, so an edit of the source shows it stale.
//
// A language's table lives in the project as Assets/GameData/Data/Xml/Strings/<language>.xml
// (StringTable), packed into Assets/GameData/Data/Binary/Strings_<language>.bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record/record.h"
#include "framework/resource/excel_base.h"
#include "game/model/plot_data.h"
#include "game/model/plot_file.h"

namespace pugi {
class xml_document;
}  // namespace pugi

namespace GameData::Scripts::Model {

/// The language the story is written in.
inline constexpr const char* kSourceLanguage = "zh";

/// Whether text can name a language: a primary tag of 2 to 8 ASCII letters, then subtags of 1 to
/// 8 letters or digits, each after a "-" ("en", "pt-BR", "zh-Hant").
bool IsLanguageTag(std::string_view text);

/// One translated string: the key, the hash of the source text it translates, the translation.
struct TranslatedString {
  std::string Id;
  std::string Hash;
  std::string Text;

  bool operator==(const TranslatedString&) const = default;
  /// The element String: attributes Id and Hash, the translation as its text; binary class
  /// "TranslatedString".
  static const engine::rec::TypeDesc& Describe();
};

/// The translation of the story into one language, in story order.
struct StringTable : NoltFramework::ResFram::ConifigFrame::ExcelBase {
  std::string Language;
  std::vector<TranslatedString> StringList;

  bool operator==(const StringTable& other) const {
    return Language == other.Language && StringList == other.StringList;
  }
  /// The root element StringTable: attribute Language and String children; binary class "StringTable".
  static const engine::rec::TypeDesc& Describe();
};

/// Which text of the story a string is.
enum class StringField { ChapterTitle, ChapterDate, BookTitle, BookText, SceneName, SceneDate, Speaker, Line, Narration, Choice, Ending };

/// One translatable text of the story and where it stands.
struct StoryString {
  static constexpr size_t kChapterItself = static_cast<size_t>(-1);

  std::string key;
  std::string source;  ///< the text as the plot data stores it, trimmed
  StringField field = StringField::Line;
  size_t chapter = 0;              ///< the chapter's index in the plot data
  size_t item = kChapterItself;    ///< the item's index in its chapter
  std::optional<size_t> choice;    ///< a choice's index in its option (a choice, or the ending it sets)
  size_t event = 0;                ///< an ending's index among the set events that hold it
};

/// Every translatable text of the story, in story order (chapter by chapter, item by item, the
/// fields of an item in the order of the file comment); empty texts are left out.
std::vector<StoryString> StoryStrings(const PlotData& data);

/// The hash that ties a translation to its source: CRC-32 of the text's UTF-8 bytes, as 8
/// lowercase hexadecimal digits.
std::string SourceHash(std::string_view text);
/// Whether text is a hash as SourceHash writes it.
bool IsSourceHash(std::string_view text);

/// The markup of a text: its colour tags as the text control reads them (the authors' colour
/// markers counted as the tags they become), sorted, so a translation may move them.
std::vector<std::string> MarkupOf(std::string_view text);

/// How a translation stands against its source.
enum class TranslationState {
  Fresh,          ///< shown
  Untranslated,   ///< none, or an empty one
  Stale,          ///< made from another source text (its hash differs)
  MarkupDiffers,  ///< its colour tags are not the source's
};
TranslationState StateOf(const StoryString& string, const TranslatedString* translation);

/// The line of the plot data file a string stands on (its text, else its item, else its chapter);
/// 0 when unknown.
int LineOf(const StoryString& string, const PlotLines& lines);

/// Reads a table from its XML text (UTF-8 or UTF-16); nullopt with *error set when it does not read.
/// *doc (when given) keeps the document read, for the elements' offsets.
std::optional<StringTable> ParseStringTable(std::string_view xml, std::string* error, pugi::xml_document* doc = nullptr);
/// Reads a language's table file (UTF-8 XML); nullopt with *error set when it does not read. *lines
/// (when given) receives the line of each String element, in table order.
std::optional<StringTable> ReadStringTableFile(const std::string& path, std::string* error,
                                               std::vector<int>* lines = nullptr);

}  // namespace GameData::Scripts::Model
