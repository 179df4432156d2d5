// The interface's words: looked up by key in a language over the source language, the places
// filled; the project's tables complete; and no player-facing Chinese text left in the code.
#include "game/model/interface_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/model/string_table.h"

namespace GameData::Scripts::Model {
namespace {

namespace fs = std::filesystem;

const fs::path kProject = NOLT_SOURCE_DIR;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A table that cannot be read is reported here, but the test goes on with an empty one, so a
// caller must not take an empty table for a complete one.
StringTable ProjectTable(const std::string& language) {
  std::string why;
  std::optional<StringTable> table =
      ReadStringTableFile((kProject / "Assets/GameData/Data/Xml/Interface" / (language + ".xml")).string(), &why);
  EXPECT_TRUE(table) << why;
  return table.value_or(StringTable{});
}

/// The numbers of the places of a text ("{1}", "{2}").
std::set<int> PlacesOf(const std::string& text) {
  // A set, so a place used twice counts once and the last element is the highest number. Only
  // digits match: {x} and {} are not places.
  std::set<int> places;
  static const std::regex kPlace(R"(\{([0-9]+)\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlace); it != std::sregex_iterator(); ++it) {
    places.insert(std::stoi((*it)[1].str()));
  }
  return places;
}

TEST(InterfaceTextTest, ALanguageShowsItsCurrentTranslationsAndTheSourceTextForTheRest) {
  engine::Runtime runtime;
  NoltFramework::Util::NoltLog::InitEngine();
  engine::LogCapture log;
  const InterfaceText source;
  const std::string start = source.Text("menu.start");
  ASSERT_FALSE(start.empty());
  const std::string slot = source.Text("tip.slot_broken");
  StringTable table;
  table.Language = "xx";
  // One row of each kind: a translation whose hash fits the present source text, one made from
  // another text, and one whose key the source lacks. "tip.too_far" has no row and serves as the
  // missing case.
  table.StringList = {{"menu.start", SourceHash(start), "Begin"},
                      {"tip.slot_broken", SourceHash("an older source"), "Stale {1}"},
                      {"no.such.key", SourceHash(""), "Orphan"}};
  const InterfaceText xx(table);
  EXPECT_EQ(xx.Text("menu.start"), "Begin");
  EXPECT_EQ(xx.Text("tip.slot_broken"), slot) << "a stale translation shows the source text";
  // Asked a second time so that the count below can show that the warning is written once for the
  // key and not once per lookup.
  EXPECT_EQ(xx.Text("tip.slot_broken"), slot);
  EXPECT_EQ(xx.Text("tip.too_far"), source.Text("tip.too_far")) << "so does a missing one";
  const std::vector<engine::LogLine> lines = log.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const engine::LogLine& l) { return l.text.find("\"tip.slot_broken\"") != std::string::npos; }),
            1)
      << "one line a key, however often it is shown";
  EXPECT_TRUE(log.Contains("Interface: xx has no current translation of \"tip.too_far\"", engine::LogSeverity::Warning));
  EXPECT_EQ(xx.Text("no.such.key"), "no.such.key") << "a key the source lacks shows itself";
  EXPECT_TRUE(log.Contains("Interface: no text has the key \"no.such.key\"", engine::LogSeverity::Error));
}

TEST(InterfaceTextTest, TheInstalledWordsAreShownWithTheirPlacesFilled) {
  StringTable table;
  table.Language = "xx";
  // The hash comes from the source text as it is now; with any other the row would count as stale
  // and the source text would be shown instead.
  table.StringList = {{"tip.slot_broken", SourceHash(InterfaceText().Text("tip.slot_broken")), "{2} and {1}, {1}; {3} {x} {}"}};
  // Compared with the value before, since other tests in the same process may have installed words
  // already.
  const uint64_t before = InterfaceGeneration();
  InstallInterface(std::make_shared<InterfaceText>(table));
  EXPECT_EQ(InterfaceGeneration(), before + 1);
  EXPECT_EQ(Interface().Language(), "xx");
  EXPECT_EQ(UiText("tip.slot_broken", {"a", "b"}), "b and a, a; {3} {x} {}") << "a place without its value stays";
  // Null brings the source language back. Whatever runs next in this process needs that too, as
  // the installed words are shared.
  InstallInterface(nullptr);
  EXPECT_EQ(Interface().Language(), kSourceLanguage);
  // The source text uses the second value, the Chinese numeral, and leaves the digit out: a text
  // need not use every value it is given.
  EXPECT_EQ(UiText("card.chapter", {"3", "三"}), "第三章");
}

TEST(InterfaceTextTest, TheBuiltInSourceIsTheProjectsAndEveryLanguageTranslatesAllOfIt) {
  const StringTable source = ProjectTable(kSourceLanguage);
  EXPECT_EQ(SourceInterfaceTable(), source) << "the programs hold the source table as the project has it";
  // Stops here on an empty source, with which the search for missing translations below would pass
  // without comparing anything.
  ASSERT_FALSE(source.StringList.empty());
  std::set<std::string> keys;
  for (const TranslatedString& s : source.StringList) EXPECT_TRUE(keys.insert(s.Id).second) << s.Id << " twice";

  // Counted so that a folder holding just the source table fails at the end instead of passing
  // with nothing compared.
  int languages = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(kProject / "Assets/GameData/Data/Xml/Interface")) {
    const std::string language = file.path().stem().string();
    if (language == kSourceLanguage) continue;
    ++languages;
    const StringTable table = ProjectTable(language);
    EXPECT_EQ(table.Language, language);
    std::set<std::string> translated;
    for (const TranslatedString& t : table.StringList) {
      EXPECT_TRUE(keys.contains(t.Id)) << language << ": " << t.Id << " is no key of the source";
      translated.insert(t.Id);
    }
    for (const TranslatedString& s : source.StringList) {
      auto t = std::find_if(table.StringList.begin(), table.StringList.end(),
                            [&](const TranslatedString& x) { return x.Id == s.Id; });
      if (t == table.StringList.end()) {
        ADD_FAILURE() << language << " lacks " << s.Id;
        continue;
      }
      EXPECT_EQ(t->Hash, SourceHash(s.Text)) << language << ": " << s.Id << " translates another source text";
      EXPECT_FALSE(t->Text.empty()) << language << ": " << s.Id;
      // The caller fills as many places as the source's highest; a language may use fewer (the
      // chapter's number in digits, not in Chinese numerals), never none of them nor another.
      const std::set<int> places = PlacesOf(t->Text), sourcePlaces = PlacesOf(s.Text);
      EXPECT_EQ(places.empty(), sourcePlaces.empty()) << language << ": " << s.Id;
      if (!places.empty()) {
        EXPECT_LE(*places.rbegin(), *sourcePlaces.rbegin()) << language << ": " << s.Id;
      }
      EXPECT_EQ(MarkupOf(t->Text), MarkupOf(s.Text)) << language << ": " << s.Id;
    }
  }
  EXPECT_GE(languages, 1) << "English at least";
}

// A Chinese string literal in the code is a text a player would read in Chinese whatever the
// language, unless it is a log line (for developers: the log calls below), a comment, or marked
// "// untranslated: why" on its line (a switch or character id, a typography rule).
TEST(InterfaceTextTest, TheCodeHoldsNoPlayerFacingChineseText) {
  static const std::regex kLogCall(
      R"(\b(NoltLog::(Log|LogWarn|LogError|LogFormat)|engine::Log::(Info|Warn|Error)|Log::(Info|Warn|Error))\s*\()");
  // True as soon as a code point falls in 0x3400–0x9FFF or 0xF900–0xFAFF. Full-width punctuation
  // such as 。 (0x3002) lies below both ranges, so a literal of such marks alone does not count.
  auto chinese = [](std::string_view text) {
    for (size_t at = 0; at < text.size();) {
      const engine::utf8::Decoded d = engine::utf8::DecodeAt(text, at);
      if ((d.codePoint >= 0x3400 && d.codePoint <= 0x9FFF) || (d.codePoint >= 0xF900 && d.codePoint <= 0xFAFF)) return true;
      at += d.bytes;
    }
    return false;
  };
  std::vector<std::string> found;
  for (const char* folder : {"engine", "framework", "game", "app"}) {
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(kProject / folder)) {
      const std::string ext = file.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string code = Read(file.path());
      // Walk the file as the compiler reads it: comments, string and character literals.
      size_t statement = 0;  // where the statement holding the literal began
      size_t line = 1;
      for (size_t at = 0; at < code.size(); ++at) {
        const char c = code[at];
        if (c == '\n') ++line;
        // Comments and literals are jumped over whole, so a semicolon or brace inside one does not
        // come here and cannot move the start.
        if (c == ';' || c == '{' || c == '}') statement = at + 1;
        if (code.compare(at, 2, "//") == 0) {
          // Stops one short of the line end, so the loop's ++at lands on the newline and the line
          // is counted. With no newline left, npos - 1 steps to npos and the loop ends.
          at = code.find('\n', at) - 1;
          continue;
        }
        if (code.compare(at, 2, "/*") == 0) {
          const size_t end = code.find("*/", at);
          line += std::count(code.begin() + at, code.begin() + end, '\n');
          at = end + 1;
          continue;
        }
        if (c == '\'' && at > 0 && std::isalnum(static_cast<unsigned char>(code[at - 1]))) continue;  // 1'000
        if (c != '"' && c != '\'') continue;
        size_t end = at + 1;
        std::string_view literal;
        if (c == '"' && at > 0 && code[at - 1] == 'R') {
          const size_t open = code.find('(', at);
          // The closing mark of a raw string carries its delimiter: in R"x(a)x" the part between
          // the quote and the bracket is x, so the search is for )x". The last step leaves end on
          // the closing quote, as in the plain case.
          const std::string close = ")" + code.substr(at + 1, open - at - 1) + "\"";
          end = code.find(close, open);
          literal = std::string_view(code).substr(open + 1, end - open - 1);
          end += close.size() - 1;
        } else {
          while (end < code.size() && code[end] != c) end += code[end] == '\\' ? 2 : 1;
          literal = std::string_view(code).substr(at + 1, end - at - 1);
        }
        if (chinese(literal)) {
          // The line of the literal, and the one above it for a marker on a line of its own.
          const size_t lineStart = code.rfind('\n', at) + 1;
          // The newline that ends the line above is at lineStart - 1, so the search for that
          // line's start begins one before it. On the first line rfind finds nothing and npos + 1
          // wraps to 0; the guard then keeps lineStart - 2 from wrapping below zero.
          const size_t above = lineStart >= 2 ? code.rfind('\n', lineStart - 2) + 1 : 0;
          const std::string lineText = code.substr(above, code.find('\n', at) - above);
          // Runs from the start of the statement to the next semicolon, so a log call opened on an
          // earlier line is still found before its literal.
          const std::string statementText = code.substr(statement, code.find(';', at) - statement);
          if (lineText.find("// untranslated: ") == std::string::npos &&
              !std::regex_search(statementText, kLogCall)) {
            found.push_back(fs::relative(file.path(), kProject).string() + ":" + std::to_string(line) + ": " +
                            std::string(literal));
          }
        }
        // The count is raised only now, so a finding names the line its literal starts on.
        line += std::count(code.begin() + at, code.begin() + end, '\n');
        // This is the closing quote; resuming behind it keeps that quote from being taken for the
        // opening of another literal.
        at = end;
      }
    }
  }
  std::string list;
  for (const std::string& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "Chinese text a player would read, not in the interface's tables (a log line, or a "
                                "literal marked \"// untranslated: why\", is allowed):"
                             << list;
}

}  // namespace
}  // namespace GameData::Scripts::Model
