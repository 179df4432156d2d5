/*
 * Carries a story's strings out to a CSV table for translators and back into the project, and
 * checks the result. Export, import and check first refuse an unusable language, then read the
 * strings, from the story or from the interface's source table. Each string's key ties it to its
 * translation, and the hash stored with the translation says which source text it was made from.
 * Import replaces the project's table only when the whole CSV is sound, while export and check
 * leave that table untouched. The glyph check needs no language: it runs the source strings and
 * the tables in the project's folders against one font. Every command returns 0 on success and 1
 * otherwise, and Tally supplies the summary for the first three.
 */
#include "tools/nolt-plot/story_strings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/font/font_coverage.h"
#include "engine/font/game_font.h"
#include "engine/platform/file_io.h"
#include "engine/platform/platform.h"
#include "engine/record/xml_codec.h"
#include "engine/ui/text.h"
#include "game/config/path_define.h"
#include "game/model/plot_check.h"
#include "game/model/story_edition.h"
#include "game/model/string_table.h"
#include "game/model/text_util.h"
#include "tools/nolt-plot/csv.h"

namespace NoltTools {
namespace {

namespace fs = std::filesystem;
using GameData::Scripts::Config::PathDefine;
using NoltFramework::Util::TextUtil;
namespace model = GameData::Scripts::Model;

/// The largest CSV table read: far beyond the story's texts in any language.
constexpr size_t kMaxCsvBytes = size_t{256} << 20;
/// The columns of a table, in the order export writes them.
const std::vector<std::string> kColumns = {"id", "hash", "source", "translation"};

/// The story the strings come from, and where they stand in its file.
struct Story {
  std::string path;
  // Stays empty when the interface's source table stands for the story; only key and source are
  // then filled in strings.
  model::PlotData data;
  model::PlotLines lines;
  std::vector<model::StoryString> strings;
  // Holds indices and not pointers, so it stays right when the Story is moved. The first string of
  // a repeated key wins.
  std::unordered_map<std::string, size_t> byKey;  ///< index into strings

  // The pointer is into strings, so it holds only while the story lives and strings is not
  // changed.
  const model::StoryString* Find(const std::string& key) const {
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : &strings[it->second];
  }
};

/// A language's table in the project, with the line of each string (none when it has no file yet).
struct ProjectTable {
  std::string path;
  // Also false when the file system cannot answer, since the lookup reports errors through a code
  // and not by throwing.
  bool exists = false;
  model::StringTable table;
  // Runs parallel to table.StringList: the entry at index i is the line of the string at index i.
  std::vector<int> lines;

  // 0 stands for an unknown line, which Print leaves out.
  int LineOf(size_t index) const { return index < lines.size() ? lines[index] : 0; }
};

/// One line of a report: "FILE:LINE: ID: error: MESSAGE".
struct Finding {
  std::string file;
  // 0 when the finding belongs to the file as a whole.
  int line = 0;
  // Empty when no single string is concerned; Print then drops the field.
  std::string id;
  bool error = true;
  std::string message;
};

void Print(const Finding& f, std::ostream& out) {
  out << f.file << (f.line ? ":" + std::to_string(f.line) : "") << ": " << (f.id.empty() ? "" : f.id + ": ")
      << (f.error ? "error: " : "warning: ") << f.message << "\n";
}

/// The first words of a text for a report line, on one line.
std::string Excerpt(const std::string& text) {
  // Counted in UTF-16 units and not in bytes, so Chinese text is not cut inside a character's
  // UTF-8 bytes. A text of 24 units is shown whole; one of 25 gets the ellipsis.
  constexpr size_t kUnits = 24;
  std::string shown = TextUtil::Utf16Substring(text, 0, kUnits);
  std::replace(shown.begin(), shown.end(), '\n', ' ');
  return "\"" + shown + (TextUtil::Utf16Length(text) > kUnits ? "…\"" : "\"");
}

// Integer division rounds down, so 120 of 430 gives 27 and 429 of 430 gives 99: an incomplete
// table does not read as 100%. A whole of 0 counts as complete, which also avoids dividing by
// zero.
std::string Percent(size_t part, size_t whole) { return std::to_string(whole ? part * 100 / whole : 100) + "%"; }

/// Why the language cannot have a table; empty when it can.
std::string LanguageProblem(const std::string& language) {
  // The tag's form is checked first. The text comes back to the caller, StoryToTranslate, which
  // prints it.
  if (!model::IsLanguageTag(language)) {
    return "--language wants a language tag such as en or pt-BR, not \"" + language + "\"";
  }
  if (language == model::kSourceLanguage) {
    return std::string("\"") + model::kSourceLanguage + "\" is the story's own language: its texts are the source";
  }
  return "";
}

// Gives the commands one shape for two sources, so the code after it need not ask which was read.
// A failed read is reported on out here, and callers just return 1.
std::optional<Story> ReadStory(const StringsOptions& o, std::ostream& out) {
  Story story;
  if (o.interface) {
    // The interface's source table stands for the story: its keys and texts are the strings.
    story.path = engine::ProjectFilePath(o.project, PathDefine::InterfaceXmlPath(model::kSourceLanguage));
    std::string why;
    std::optional<model::StringTable> source = model::ReadStringTableFile(story.path, &why);
    if (!source) {
      out << "nolt-plot: error: " << story.path << ": " << why << "\n";
      return std::nullopt;
    }
    for (const model::TranslatedString& s : source->StringList) {
      story.strings.push_back({.key = s.Id, .source = s.Text});
    }
    // Built after strings is complete; try_emplace keeps the first of two equal keys.
    for (size_t i = 0; i < story.strings.size(); ++i) story.byKey.try_emplace(story.strings[i].key, i);
    return story;
  }
  // A story file named in the options wins over the project's own.
  story.path = o.story.empty() ? engine::ProjectFilePath(o.project, PathDefine::XML_PATH) : o.story;
  std::string why;
  // The lines are collected in the same read, so that findings can later point into this file.
  std::optional<model::PlotData> data = model::ReadPlotDataFile(story.path, &why, &story.lines);
  if (!data) {
    out << "nolt-plot: error: " << story.path << ": " << why << "\n";
    return std::nullopt;
  }
  story.data = std::move(*data);
  story.strings = model::StoryStrings(story.data);
  for (size_t i = 0; i < story.strings.size(); ++i) story.byKey.try_emplace(story.strings[i].key, i);
  return story;
}

/// The project's table of a language: empty when there is none yet; nothing (said on out) when
/// it does not read.
std::optional<ProjectTable> ReadProjectTable(const std::string& path, const std::string& language, std::ostream& out) {
  // Callers tell three results apart: nothing for a file that does not read, a table with exists
  // false for no file, and the file's contents.
  ProjectTable t;
  t.path = path;
  // Matters only when there is no file. A table that is read replaces this one whole, language
  // included, which lets RunStringsCheck compare the file's own claim with the language asked for.
  t.table.Language = language;
  std::error_code ec;
  t.exists = fs::exists(t.path, ec);
  if (!t.exists) return t;
  std::string why;
  std::optional<model::StringTable> read = model::ReadStringTableFile(t.path, &why, &t.lines);
  if (!read) {
    out << "nolt-plot: error: " << t.path << ": " << why << "\n";
    return std::nullopt;
  }
  t.table = std::move(*read);
  return t;
}

/// The story, when the options name a language it can be translated into; nothing (said on out)
/// when not, or when the story does not read.
std::optional<Story> StoryToTranslate(const StringsOptions& o, std::ostream& out) {
  // The language is checked before any file is opened, so a mistyped tag is reported even if the
  // story is also unreadable.
  if (const std::string why = LanguageProblem(o.language); !why.empty()) {
    out << "nolt-plot: error: " << why << "\n";
    return std::nullopt;
  }
  return ReadStory(o, out);
}

// Follows the same interface switch as ReadStory, so that strings and table are of the same kind.
// Mixing them would make the strings look untranslated and the rows orphaned.
std::string TablePath(const StringsOptions& o, const std::string& language) {
  return engine::ProjectFilePath(o.project, o.interface ? PathDefine::InterfaceXmlPath(language) : PathDefine::StringsXmlPath(language));
}

/// The first translation of each key, by key.
std::unordered_map<std::string, const model::TranslatedString*> ByKey(const model::StringTable& table) {
  // The pointers are into the table's list: the map must not outlive the table, nor the list be
  // changed while the map is in use.
  std::unordered_map<std::string, const model::TranslatedString*> byKey;
  for (const model::TranslatedString& t : table.StringList) byKey.try_emplace(t.Id, &t);
  return byKey;
}

/// How the strings of a story stand in a table.
struct Tally {
  // A story string is counted in at most one of fresh, untranslated, stale and markup. The
  // orphaned are rows of the table and stand outside strings.
  size_t strings = 0, fresh = 0, untranslated = 0, stale = 0, markup = 0, orphaned = 0;

  static Tally Of(const Story& story, const model::StringTable& table) {
    Tally tally;
    const auto byKey = ByKey(table);
    tally.strings = story.strings.size();
    for (const model::StoryString& s : story.strings) {
      auto it = byKey.find(s.key);
      switch (model::StateOf(s, it == byKey.end() ? nullptr : it->second)) {
        case model::TranslationState::Fresh: ++tally.fresh; break;
        case model::TranslationState::Untranslated: ++tally.untranslated; break;
        case model::TranslationState::Stale: ++tally.stale; break;
        case model::TranslationState::MarkupDiffers: ++tally.markup; break;
      }
    }
    // Counts rows and not ids, so an orphan id that stands twice in the table adds 2.
    for (const model::TranslatedString& t : table.StringList) tally.orphaned += story.Find(t.Id) ? 0 : 1;
    return tally;
  }

  /// "120 of 430 strings translated (27%); 300 untranslated, 8 stale, 2 with markup unlike the
  /// source's, 1 orphaned"
  std::string Text() const {
    // Only fresh translations count as translated; stale ones and those with differing markup
    // lower the percentage.
    std::string text = std::to_string(fresh) + " of " + std::to_string(strings) + " strings translated (" +
                       Percent(fresh, strings) + ")";
    std::string rest;
    // Skips zero counts. The first part shown opens with a semicolon and the later ones with a
    // comma, whichever of them happens to be first.
    auto part = [&rest](size_t count, const char* what) {
      if (count) rest += (rest.empty() ? "; " : ", ") + std::to_string(count) + " " + what;
    };
    part(untranslated, "untranslated");
    part(stale, "stale");
    part(markup, "with markup unlike the source's");
    part(orphaned, "orphaned");
    return text + rest;
  }
};

/// The text with its CRLF line ends made LF, as the story's texts have them (a spreadsheet may
/// write either inside a quoted field).
std::string WithLfLineEnds(std::string text) {
  // Erases only the CR, so the search goes on at the LF that has moved into its place: "a\r\nb"
  // becomes "a\nb". A CR without an LF after it stays.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

/// Writes the table as the project keeps it, atomically.
bool WriteTable(const std::string& path, const model::StringTable& table, std::string* error) {
  // A failure to make the folder is not reported here; it is left to the write below, which fills
  // error.
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  // The file starts with the UTF-8 byte order mark, ahead of the XML.
  return engine::WriteFileAtomic(path, "\xEF\xBB\xBF" + engine::rec::ToXmlString(table), error);
}

/// The characters of a text the player sees: colour markers and tags left out, and line ends.
std::u32string ShownCharacters(std::string_view text) {
  // Repeated characters are kept, in order; the caller reduces them to sets. Colour markers go
  // first, in one pass over the text, and the loop then steps over the tags that remain.
  const std::string shown = TextUtil::ReplaceTextColor(text);
  std::u32string chars;
  for (size_t at = 0; at < shown.size();) {
    // Tried at each position before decoding, so that a tag's own letters are not taken for shown
    // text.
    const engine::ColourTag tag = engine::MatchColourTag(std::string_view(shown).substr(at));
    if (tag.length > 0) {
      at += tag.length;
      continue;
    }
    const engine::utf8::Decoded d = engine::utf8::DecodeAt(shown, at);
    at += d.bytes;
    // Control characters, line ends and tabs among them, need no glyph and would otherwise be
    // reported as missing.
    if (d.codePoint >= 0x20 && d.codePoint != 0x7F) chars += d.codePoint;
  }
  return chars;
}

}  // namespace

// Writes one row per story string, in story order, translated or not, and then the table's
// orphans. The project's table is only read.
int RunStringsExport(const StringsOptions& o, std::ostream& out) {
  std::optional<Story> story = StoryToTranslate(o, out);
  if (!story) return 1;
  std::optional<ProjectTable> project = ReadProjectTable(TablePath(o, o.language), o.language, out);
  if (!project) return 1;
  const auto byKey = ByKey(project->table);
  std::string csv = CsvLine(kColumns);
  for (const model::StoryString& s : story->strings) {
    auto it = byKey.find(s.key);
    // A translation of nothing but white space counts as none. Its row gets the hash of the
    // current source, so a translator who fills it in gets a fresh translation from the import.
    const model::TranslatedString* t = it == byKey.end() || TextUtil::Trim(it->second->Text).empty() ? nullptr : it->second;
    // A stale translation keeps the hash of the source it was made from, so it stays stale until
    // a translator revises it.
    csv += CsvLine({s.key, t ? t->Hash : model::SourceHash(s.source), s.source, t ? t->Text : ""});
  }
  // Translations of strings the story no longer has go along, so an export and an import keep them.
  for (const model::TranslatedString& t : project->table.StringList) {
    // The source column stays empty, as the text is no longer known. The import accepts such a row
    // by the hash it carries.
    if (!story->Find(t.Id)) csv += CsvLine({t.Id, t.Hash, "", t.Text});
  }
  // Without a file the CSV itself goes to out, and the summary is left off so that it does not end
  // up in the table.
  if (o.file.empty()) {
    out << csv;
    return 0;
  }
  std::string error;
  if (!engine::WriteFileAtomic(o.file, csv, &error)) {
    out << "nolt-plot: error: " << error << "\n";
    return 1;
  }
  out << "nolt-plot strings export: " << o.language << ": " << Tally::Of(*story, project->table).Text() << "; wrote "
      << o.file << "\n";
  return 0;
}

// Works in two stages: read and judge the whole CSV, collecting the faults, then write only if
// there are none. The new table holds the CSV's rows and nothing else, so a translation missing
// from the CSV is dropped from the project, and a CSV with just a header leaves an empty table.
int RunStringsImport(const StringsOptions& o, std::ostream& out) {
  std::optional<Story> story = StoryToTranslate(o, out);
  if (!story) return 1;
  const std::string target = TablePath(o, o.language);
  std::string text, error;
  if (!engine::ReadFileLimited(o.file, kMaxCsvBytes, &text, &error)) {
    out << "nolt-plot: error: " << error << "\n";
    return 1;
  }
  std::vector<Finding> faults;
  auto fault = [&](int line, std::string message) { faults.push_back({o.file, line, "", true, std::move(message)}); };
  CsvFault csvFault;
  std::optional<std::vector<CsvRecord>> records = ReadCsv(text, &csvFault);
  // Maps a column's name to its position, so columns may come in any order, and further ones are
  // allowed if their names differ.
  std::map<std::string, size_t> column;
  if (!records) {
    fault(csvFault.line, csvFault.message);
  } else if (records->empty()) {
    fault(0, "the table is empty; its first line names the columns: id,hash,source,translation");
  } else {
    const CsvRecord& header = records->front();
    for (size_t i = 0; i < header.fields.size(); ++i) {
      if (!column.try_emplace(TextUtil::Trim(header.fields[i]), i).second) {
        fault(header.line, "the header names the column \"" + TextUtil::Trim(header.fields[i]) + "\" twice");
      }
    }
    for (const std::string& name : kColumns) {
      if (!column.contains(name)) {
        fault(header.line, "the header has no column \"" + name + "\" (a table has the columns id, hash, source, translation)");
      }
    }
  }
  std::vector<model::TranslatedString> rows;
  // Rows are read only under a sound header: column[...] on an absent name would quietly insert
  // position 0 and read the wrong field.
  if (faults.empty()) {
    const size_t width = records->front().fields.size();
    std::unordered_map<std::string, int> seen;
    for (auto r = records->begin() + 1; r != records->end(); ++r) {
      // The width must match before a field is taken by position. An unquoted comma in a
      // translation, for example, makes 5 fields where the header names 4.
      if (r->fields.size() != width) {
        fault(r->line, std::to_string(r->fields.size()) + (r->fields.size() == 1 ? " field" : " fields") +
                           " where the header names " + std::to_string(width) +
                           " (a field that holds a comma or a line end goes in double quotes)");
        continue;
      }
      const std::string id = TextUtil::Trim(r->fields[column["id"]]);
      std::string hash = TextUtil::Trim(r->fields[column["hash"]]);
      const std::string source = TextUtil::Trim(WithLfLineEnds(r->fields[column["source"]]));
      const std::string translation = WithLfLineEnds(r->fields[column["translation"]]);
      if (id.empty()) {
        fault(r->line, "a row without an id");
        continue;
      }
      // Comes before the test for a blank translation, so an id given twice is a fault even when
      // one of its rows is blank. The first row's line is kept for the message.
      if (auto [at, added] = seen.try_emplace(id, r->line); !added) {
        fault(r->line, id + " is in the table already, on line " + std::to_string(at->second));
        continue;
      }
      if (!hash.empty() && !model::IsSourceHash(hash)) {
        fault(r->line, id + ": the hash \"" + hash + "\" is not 8 hexadecimal digits (keep the one export wrote, or " +
                           "leave it empty once the translation is revised)");
        continue;
      }
      // A blank translation is not stored, so its string becomes untranslated; blanking the field
      // is thus a way to remove a translation. Such a row needs neither hash nor source.
      if (TextUtil::Trim(translation).empty()) continue;
      // An empty hash marks a revised translation: it is taken as made from the source text in
      // this row, not from the story as it is now. If the story changed after the export, the
      // hashes still differ and the translation shows as stale.
      if (hash.empty()) {
        if (source.empty()) {
          fault(r->line, id + ": no hash, and no source text to take it from");
          continue;
        }
        hash = model::SourceHash(source);
      }
      rows.push_back({id, hash, translation});
    }
  }
  if (!faults.empty()) {
    // All faults are printed together, so that a translator can mend the table in one go.
    for (const Finding& f : faults) Print(f, out);
    out << "nolt-plot strings import: " << o.file << ": " << faults.size() << (faults.size() == 1 ? " error" : " errors")
        << "; " << target << " is left as it was\n";
    return 1;
  }
  // The project's table keeps the story's order, whatever the table's, so that its diffs stay small.
  std::stable_sort(rows.begin(), rows.end(), [&story](const model::TranslatedString& a, const model::TranslatedString& b) {
    // A string the story lacks ranks after the last index: with 430 strings the ranks are 0 to 429
    // and an orphan gets 430. Orphans thus go to the end, and the stable sort keeps them in the
    // CSV's order.
    auto rank = [&story](const std::string& id) {
      auto it = story->byKey.find(id);
      return it == story->byKey.end() ? story->strings.size() : it->second;
    };
    return rank(a.Id) < rank(b.Id);
  });
  model::StringTable table;
  table.Language = o.language;
  table.StringList = std::move(rows);
  if (!WriteTable(target, table, &error)) {
    out << "nolt-plot: error: " << error << "\n";
    return 1;
  }
  out << "nolt-plot strings import: " << o.language << ": " << table.StringList.size() << " translations from " << o.file
      << " into " << target << "; " << Tally::Of(*story, table).Text() << "\n";
  return 0;
}

// Gathers findings in a fixed order and prints them at the end: the table itself, the strings in
// story order, what the plot checker adds, then the orphans. Only errors make the result 1;
// warnings alone leave it 0.
int RunStringsCheck(const StringsOptions& o, std::ostream& out) {
  std::optional<Story> story = StoryToTranslate(o, out);
  if (!story) return 1;
  std::optional<ProjectTable> project = ReadProjectTable(TablePath(o, o.language), o.language, out);
  if (!project) return 1;
  const model::StringTable& table = project->table;
  // Not a failure by itself: the check goes on with an empty table, and the strings are then
  // reported one by one as untranslated.
  if (!project->exists) {
    out << "nolt-plot strings check: " << o.language << " has no table yet (" << project->path
        << "): every string is untranslated\n";
  }
  std::vector<Finding> findings;
  // Index is a position in table.StringList, which supplies both the id and the line.
  auto inTable = [&](size_t index, bool error, std::string message) {
    findings.push_back({project->path, project->LineOf(index), table.StringList[index].Id, error, std::move(message)});
  };
  if (table.Language != o.language) {
    findings.push_back({project->path, 0, "", true,
                        "the table says its language is \"" + table.Language + "\"; the file is " + o.language + "'s"});
  }
  // Keeps the first row of a repeated id, as ByKey does, so the findings agree with the tally in
  // the last line.
  std::unordered_map<std::string, size_t> index;
  for (size_t i = 0; i < table.StringList.size(); ++i) {
    const model::TranslatedString& t = table.StringList[i];
    if (auto [at, added] = index.try_emplace(t.Id, i); !added) {
      inTable(i, true, "repeats the string of line " + std::to_string(project->LineOf(at->second)) + "; the first is used");
    } else if (!model::IsSourceHash(t.Hash)) {
      inTable(i, true, "the hash \"" + t.Hash + "\" is not 8 hexadecimal digits, so the translation counts as stale");
    }
  }
  // A speaker is named one way throughout: the first translation of each name, and where it stands.
  std::unordered_map<std::string, std::pair<std::string, std::string>> speakers;
  for (const model::StoryString& s : story->strings) {
    auto at = index.find(s.key);
    const model::TranslatedString* t = at == index.end() ? nullptr : &table.StringList[at->second];
    // The cases other than Untranslated use at and t without a test, so they rely on StateOf
    // answering Untranslated for a null translation.
    switch (model::StateOf(s, t)) {
      case model::TranslationState::Untranslated:
        // Points into the story's file, since the table may have no row to point at.
        findings.push_back({story->path, model::LineOf(s, story->lines), s.key, true, "untranslated: " + Excerpt(s.source)});
        break;
      case model::TranslationState::Stale:
        inTable(at->second, true,
                "stale: the source text changed since it was translated (it now reads " + Excerpt(s.source) +
                    "); revise the translation, empty its hash in the exported table and import it again");
        break;
      case model::TranslationState::MarkupDiffers: {
        auto list = [](const std::vector<std::string>& tags) {
          std::string text;
          for (const std::string& tag : tags) text += (text.empty() ? "" : " ") + tag;
          return text.empty() ? std::string("none") : text;
        };
        inTable(at->second, true,
                "its colour tags are not the source's: the source has " + list(model::MarkupOf(s.source)) +
                    ", the translation " + list(model::MarkupOf(t->Text)));
        break;
      }
      case model::TranslationState::Fresh:
        // Only fresh translations are compared, so a name still waiting for revision raises no
        // second finding.
        if (s.field == model::StringField::Speaker) {
          const std::string name = TextUtil::Trim(t->Text);
          // Keyed by the source name, with the first translation and the key where it stood. If a
          // name is "Ann" at first and "Anna" later, the later row gets a warning that names the
          // first place; the first stays the measure for the rest.
          auto [first, added] = speakers.try_emplace(s.source, name, s.key);
          if (!added && first->second.first != name) {
            inTable(at->second, false,
                    s.source + " is \"" + name + "\" here and \"" + first->second.first + "\" at " + first->second.second);
          }
        }
        break;
    }
  }
  // What the story's checker finds in the translated story and not in the source: the translation's.
  const model::StoryEdition edition = model::MakeEdition(story->data, table);
  // The untranslated story's findings are the baseline: an equal finding in the edition is the
  // story's own and is skipped below.
  std::vector<model::PlotFinding> before = model::CheckPlotData(story->data);
  for (const model::PlotFinding& f : model::CheckPlotData(*edition.data, nullptr, o.language)) {
    if (std::find(before.begin(), before.end(), f) != before.end()) continue;
    size_t line = 0;
    // A plot finding names an item and not a string, so the first row of that item with a known
    // line stands for it. The dot in the prefix keeps item "1" from matching "12.x". With no such
    // row the line stays 0.
    for (size_t i = 0; i < table.StringList.size() && !line; ++i) {
      if (table.StringList[i].Id.starts_with(f.plotId + ".")) line = static_cast<size_t>(project->LineOf(i));
    }
    findings.push_back({project->path, static_cast<int>(line), f.plotId, f.error, "translated, " + f.message});
  }
  // A warning and not an error: the translation is kept in case the string returns, and export
  // carries it along.
  for (size_t i = 0; i < table.StringList.size(); ++i) {
    if (!story->Find(table.StringList[i].Id)) {
      inTable(i, false, "orphaned: the story has no such string (its line was removed, or its id changed)");
    }
  }
  size_t errors = 0, warnings = 0;
  for (const Finding& f : findings) {
    Print(f, out);
    ++(f.error ? errors : warnings);
  }
  out << "nolt-plot strings check: " << o.language << ": " << Tally::Of(*story, table).Text() << ": " << errors
      << (errors == 1 ? " error, " : " errors, ") << warnings << (warnings == 1 ? " warning" : " warnings") << "\n";
  return errors > 0 ? 1 : 0;
}

// Calls ReadStory directly and not StoryToTranslate, because it covers the tables of all languages
// at once and ignores the language option.
int RunStringsGlyphs(const StringsOptions& o, std::ostream& out) {
  std::optional<engine::FontFile> font = o.font.empty() ? engine::FindGameFont() : engine::FontFile{o.font, 0};
  if (!font) {
    out << "nolt-plot: error: the game's font is not installed (fontconfig finds no font for Chinese, $NOLT_FONT "
           "names none, WenQuanYi Micro Hei is missing): install fonts-wqy-microhei, or give --font FILE\n";
    return 1;
  }
  std::string why;
  std::optional<engine::FontCoverage> coverage = engine::FontCoverage::Of(*font, &why);
  if (!coverage) {
    out << "nolt-plot: error: " << why << "\n";
    return 1;
  }
  std::optional<Story> story = ReadStory(o, out);
  if (!story) return 1;
  std::vector<Finding> findings;
  // Both sets span all strings and feed the totals in the last line, while findings are per
  // string.
  std::set<char32_t> seen, missing;
  size_t strings = 0;
  auto check = [&](const std::string& file, int line, const std::string& id, std::string_view text) {
    ++strings;
    // Limits a string to one finding per character: a missing character that stands three times in
    // one string and once in another gives two findings and one entry in missing.
    std::set<char32_t> reported;
    for (char32_t c : ShownCharacters(text)) {
      seen.insert(c);
      if (coverage->Has(c) || !reported.insert(c).second) continue;
      missing.insert(c);
      std::string glyph;
      engine::utf8::Append(glyph, c);
      char code[16];
      // At least four hexadecimal digits, as in U+4E2D; 16 bytes hold even eight digits with the
      // prefix and the closing zero.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      findings.push_back({file, line, id, true, "the font has no glyph for \"" + glyph + "\" (" + code + ")"});
    }
  };
  for (const model::StoryString& s : story->strings) check(story->path, model::LineOf(s, story->lines), s.key, s.source);
  // Tables that did not read. They fail the run at the end, since their characters were not
  // checked.
  int unread = 0;
  // Every table of a folder, one per language; the languages read, joined by commas.
  auto checkTables = [&](const char* folderPath) {
    std::error_code ec;
    const fs::path folder = engine::ProjectFilePath(o.project, folderPath);
    std::vector<fs::path> files;
    // If the folder cannot be opened, the error code makes the iterator an end iterator: the loop
    // does nothing and the list of languages stays empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      if (entry.path().extension() == ".xml") files.push_back(entry.path());
    }
    // A directory is listed in no particular order; sorting keeps the report the same from run to
    // run.
    std::sort(files.begin(), files.end());
    std::string languages;
    for (const fs::path& file : files) {
      // The file's name gives the language: "pt-BR.xml" is read as pt-BR. A table that fails has
      // its reason printed by the call, and the rest are still checked.
      std::optional<ProjectTable> t = ReadProjectTable(file.string(), file.stem().string(), out);
      if (!t) {
        ++unread;
        continue;
      }
      languages += (languages.empty() ? "" : ", ") + file.stem().string();
      for (size_t i = 0; i < t->table.StringList.size(); ++i) {
        check(t->path, t->LineOf(i), t->table.StringList[i].Id, t->table.StringList[i].Text);
      }
    }
    return languages;
  };
  const std::string tables = checkTables(PathDefine::STRINGS_XML_FOLDER);
  const std::string interface = checkTables(PathDefine::INTERFACE_XML_FOLDER);
  // Printed after all the tables are read, so messages about unreadable tables come before the
  // findings.
  for (const Finding& f : findings) Print(f, out);
  out << "nolt-plot strings glyphs: " << font->path << ": " << strings << " strings of the story"
      << (tables.empty() ? "" : " and its tables (" + tables + ")")
      << (interface.empty() ? "" : ", of the interface (" + interface + ")") << ", " << seen.size() << " characters: "
      << (missing.empty() ? std::string("every one has its glyph")
                          : std::to_string(missing.size()) + " without a glyph, in " + std::to_string(findings.size()) +
                                (findings.size() == 1 ? " place" : " places"))
      << "\n";
  return missing.empty() && unread == 0 ? 0 : 1;
}

}  // namespace NoltTools
