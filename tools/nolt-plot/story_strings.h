#pragma once
// The story's string tables for translators (docs/content.md, "Adding a language"):
//   export  writes the story's strings as a CSV table: id, hash, source, translation, one row a
//           string in story order, with the language's translations so far;
//   import  reads such a table, translated, into the project's table of the language
//           (Assets/GameData/Data/Xml/Strings/<language>.xml, written atomically);
//   check   holds the project's table to the story: untranslated and stale strings and
//           translations whose colour tags are not the source's are errors, orphaned ones (ids
//           the story no longer has) and a speaker named two ways are warnings, and so is what
//           the story's checker finds in the translated story and not in the source (a line
//           longer than its box);
//   glyphs  checks that the game's font has a glyph for every character of every string, of
//           the source story and of each language's table.
// export and import --interface do the same for the interface's table of the language, its
// strings the source language's interface table (Data/Xml/Interface/zh.xml).
// Each prints one line per finding ("FILE:LINE: ID: error: …") and a summary line.
#include <ostream>
#include <string>

namespace NoltTools {

struct StringsOptions {
  std::string language;    ///< the table's language (not the source language)
  std::string project = ".";  ///< where Assets/ is: the tables, and the story by default
  std::string story;       ///< the plot data (XML or binary); "" for the project's PlotData.xml
  std::string file;        ///< export: where the CSV goes ("" standard output); import: the CSV read
  std::string font;        ///< glyphs: the font file; "" for the game's own
  bool interface = false;  ///< export, import: the interface's table (Data/Xml/Interface/), not the story's
};

/// Exit codes: 0 done; 1 a file could not be read or written, or (import, check, glyphs) errors
/// were found.
int RunStringsExport(const StringsOptions& options, std::ostream& out);
int RunStringsImport(const StringsOptions& options, std::ostream& out);
int RunStringsCheck(const StringsOptions& options, std::ostream& out);
int RunStringsGlyphs(const StringsOptions& options, std::ostream& out);

}  // namespace NoltTools
