// The string tables as a translator uses them: CSV read and written by the rules spreadsheets
// keep, an export that an import reads back to the same table, broken tables refused with their
// line (and the project's table kept), the check's findings, and the font's glyphs.
#include "tools/nolt-plot/story_strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/file_io.h"
#include "game/model/string_table.h"
#include "tests/support/temp_dir.h"
#include "tools/nolt-plot/csv.h"

namespace NoltTools {
namespace {

using GameData::Scripts::Model::SourceHash;

// Eight strings: c1.title, c1-p1.title, c1-p1.text, c1-p2.name, c1-p2.text, c1-p3.text, and
// c1-p4.name and c1-p4.text, a second line of the same speaker.
constexpr const char* kStory = R"(<?xml version="1.0" encoding="utf-8"?>
<PlotData>
  <Chapter Id="c1" Title="雨夜">
    <Plot PlotId="c1-p1" NextPlotId="c1-p2" PlotType="Book"><Book BookName="手记"><Content>序</Content></Book></Plot>
    <Plot PlotId="c1-p2" NextPlotId="c1-p3" PlotType="Dialog">
      <Dialog Name="危澜" PicPath="危"><Content>只有&lt;color=#FFFF00FF&gt;灯笼&lt;/color&gt;还亮着。</Content></Dialog>
    </Plot>
    <Plot PlotId="c1-p3" NextPlotId="c1-p4" PlotType="Narrator">
      <Narrator><Content>雨又下了起来。</Content></Narrator>
    </Plot>
    <Plot PlotId="c1-p4" NextPlotId="end" PlotType="Dialog"><Dialog Name="危澜" PicPath="危"><Content>走吧。</Content></Dialog></Plot>
  </Chapter>
</PlotData>
)";

// The empty braces make a default iterator, which marks the end of the stream. A file that cannot
// be opened gives an empty string, with no error of its own.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class StringsTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the folder exists when the story is written.
  // No English table is created: a test starts with nothing translated unless it calls GivenTable.
  StringsTest() {
    project.Write("Assets/GameData/Data/Xml/PlotData.xml", kStory);
    options.project = project.Path();
    options.language = "en";
  }

  /// Runs a command; its exit code, and what it printed in *printed.
  int Run(int (*command)(const StringsOptions&, std::ostream&), std::string* printed = nullptr) {
    std::ostringstream out;
    const int code = command(options, out);
    // The text replaces what the variable held before, so a test can use one string for several
    // commands without mixing their output.
    if (printed) *printed = out.str();
    return code;
  }
  /// The project's table of English, as a file.
  std::string TableFile() const { return project / "Assets/GameData/Data/Xml/Strings/en.xml"; }
  /// A project table of English holding these strings, each (id, text) made from its current source.
  void GivenTable(const std::vector<std::vector<std::string>>& strings) {
    std::string xml = R"(<StringTable Language="en">)";
    for (const std::vector<std::string>& s : strings) {
      xml += "\n  <String Id=\"" + s[0] + "\" Hash=\"" + s[1] + "\">" + s[2] + "</String>";
    }
    project.Write("Assets/GameData/Data/Xml/Strings/en.xml", xml + "\n</StringTable>\n");
  }

  nolt::testing::TempDir project{"nolt-strings"};
  StringsOptions options;
};

TEST(CsvTest, ReadsWhatSpreadsheetsWriteAndWritesWhatTheyRead) {
  CsvFault fault;
  // One text with the awkward cases together: a byte-order mark, both kinds of line end, an empty
  // line, a comma, doubled quotes and a line break inside quotes, and a last record without a line
  // end.
  const std::string text =
      "\xEF\xBB\xBFid,text\r\n"
      "a,\"one, two\"\r\n"
      "\n"
      "b,\"she said \"\"go\"\"\r\nand went\"\n"
      "c,\n"
      "\"\",\"\"";
  std::optional<std::vector<CsvRecord>> records = ReadCsv(text, &fault);
  ASSERT_TRUE(records) << fault.line << ": " << fault.message;
  // The empty line gives no record, but the record with two empty fields does count.
  ASSERT_EQ(records->size(), 5u);
  EXPECT_EQ((*records)[1].fields, (std::vector<std::string>{"a", "one, two"}));
  // The number is the line in the text where a record starts, not its index. The empty third line
  // is counted, so this record starts on 4; it runs over two lines, which puts the next one on 6.
  EXPECT_EQ((*records)[2].line, 4);
  EXPECT_EQ((*records)[2].fields[1], "she said \"go\"\r\nand went");
  EXPECT_EQ((*records)[3].line, 6);
  EXPECT_EQ((*records)[3].fields, (std::vector<std::string>{"c", ""}));
  EXPECT_EQ((*records)[4].fields, (std::vector<std::string>{"", ""}));

  const std::vector<std::string> awkward = {"\xEF\xBB\xBF" "starts like a file", "plain", "a,b", "\"q\"", "two\nlines", " padded ", "", "汉字"};
  // Writing and reading must undo each other, so a field that opens with the bytes of a byte-order
  // mark has to come back with them, as do the spaces around " padded " and the line break.
  std::optional<std::vector<CsvRecord>> back = ReadCsv(CsvLine(awkward), &fault);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ(back->front().fields, awkward);
  // Fields with nothing special in them are written without quotes, and the line ends in a bare
  // "\n".
  EXPECT_EQ(CsvLine({"c1-p4.name", "35638605", "危澜", "Wei Lan"}), "c1-p4.name,35638605,危澜,Wei Lan\n");
}

TEST(CsvTest, BrokenTextIsReportedWithItsLine) {
  const std::pair<std::string, std::pair<int, const char*>> cases[] = {
      {"id,text\na,b\"c\n", {2, "a quote inside a field that does not start with one"}},
      {"id,text\na,\"b\"c\n", {2, "text after the closing quote"}},
      {"id,text\na,b\nc,\"never\nclosed\n", {3, "a quoted field that never closes"}},
      {"id,text\na,b\nc,\xff\n", {3, "the text is not UTF-8"}},
  };
  for (const auto& [text, expected] : cases) {
    // A new object for each case keeps the line and message of the previous one from satisfying
    // the checks.
    CsvFault fault;
    EXPECT_FALSE(ReadCsv(text, &fault)) << text;
    EXPECT_EQ(fault.line, expected.first) << text;
    EXPECT_NE(fault.message.find(expected.second), std::string::npos) << fault.message;
  }
}

TEST_F(StringsTest, AnExportImportedBackIsTheSameTable) {
  options.file = project / "en.csv";
  std::string printed;
  ASSERT_EQ(Run(RunStringsExport, &printed), 0) << printed;
  EXPECT_NE(printed.find("0 of 8 strings translated (0%); 8 untranslated"), std::string::npos) << printed;
  CsvFault fault;
  std::optional<std::vector<CsvRecord>> rows = ReadCsv(Read(options.file), &fault);
  ASSERT_TRUE(rows);
  // The header and the story's eight strings. Untranslated ones are exported too, with an empty
  // last column for the translator.
  ASSERT_EQ(rows->size(), 9u);
  EXPECT_EQ(rows->at(0).fields, (std::vector<std::string>{"id", "hash", "source", "translation"}));
  // Row 5 is the fifth string in story order. Its source has real angle brackets, since the XML
  // escapes are already decoded, and the hash is taken over that decoded text.
  EXPECT_EQ(rows->at(5).fields,
            (std::vector<std::string>{"c1-p2.text", SourceHash("只有<color=#FFFF00FF>灯笼</color>还亮着。"),
                                      "只有<color=#FFFF00FF>灯笼</color>还亮着。", ""}));

  // A translator fills some rows (one with a comma and a line break) and moves one row up.
  const std::vector<std::string> english = {"A Rainy Night", "", "Preface", "Wei Lan",
                                            "Only the <color=#FFFF00FF>lanterns</color>, still lit,\nburned.", "", "",
                                            ""};
  // The text a spreadsheet on Windows may save: the same sentence with "\r\n" where the expected
  // table has "\n".
  const std::string windowsLineEnd = "Only the <color=#FFFF00FF>lanterns</color>, still lit,\r\nburned.";
  std::string translated = CsvLine(rows->at(0).fields);
  // Rows 1 and 2 change places, so the import meets c1-p1.title before c1.title and has to restore
  // the order itself.
  for (size_t i : {2, 1, 3, 4, 5, 6, 7, 8}) {
    std::vector<std::string> row = rows->at(i).fields;
    // Row 0 is the header, so row i takes english[i - 1]. Row 5 gets the Windows variant of
    // english[4].
    row[3] = i == 5 ? windowsLineEnd : english[i - 1];
    translated += CsvLine(row);
  }
  project.Write("en.csv", translated);
  ASSERT_EQ(Run(RunStringsImport, &printed), 0) << printed;
  // Four of the eight texts are filled in. Rows with an empty translation are left out of the
  // table and do not become empty strings.
  EXPECT_NE(printed.find("en: 4 translations from " + options.file), std::string::npos) << printed;
  std::string why;
  std::optional<GameData::Scripts::Model::StringTable> table = GameData::Scripts::Model::ReadStringTableFile(TableFile(), &why);
  ASSERT_TRUE(table) << why;
  ASSERT_EQ(table->StringList.size(), 4u);
  EXPECT_EQ(table->StringList[0].Id, "c1.title") << "the story's order, whatever the table's";
  // The entry at index 3 is c1-p2.text, the last of the four. It equals the version with "\n", so
  // the import has turned the Windows line end into a plain one.
  EXPECT_EQ(table->StringList[3].Text, english[4]);

  // Exported again it is the table imported, in story order; imported again it changes nothing.
  const std::string imported = Read(TableFile());
  // This overwrites the translator's file, so the second import below reads the program's own
  // export.
  ASSERT_EQ(Run(RunStringsExport), 0);
  std::string expected = CsvLine(rows->at(0).fields);
  for (size_t i = 1; i < rows->size(); ++i) {
    std::vector<std::string> row = rows->at(i).fields;
    row[3] = english[i - 1];
    expected += CsvLine(row);
  }
  // The expected text is built from the first export's rows in their original order, so it checks
  // ids, hashes, sources and quoting byte for byte.
  EXPECT_EQ(Read(options.file), expected);
  ASSERT_EQ(Run(RunStringsImport), 0);
  EXPECT_EQ(Read(TableFile()), imported);
}

// --interface: the interface's source table stands for the story, the language's interface table
// is the one written.
TEST_F(StringsTest, TheInterfacesTableGoesOutAndComesBackTheSameWay) {
  // The source table carries no hashes; the export computes them from the text. No
  // Interface/en.xml exists yet, so the translation column comes out empty.
  project.Write("Assets/GameData/Data/Xml/Interface/zh.xml",
                "<StringTable Language=\"zh\"><String Id=\"menu.start\">开始游戏</String>"
                "<String Id=\"tip.slot\">{1} 号存档已损坏</String></StringTable>");
  options.interface = true;
  options.file = project / "en.csv";
  ASSERT_EQ(Run(RunStringsExport), 0);
  EXPECT_EQ(Read(options.file), "id,hash,source,translation\nmenu.start," + SourceHash("开始游戏") + ",开始游戏,\ntip.slot," +
                                    SourceHash("{1} 号存档已损坏") + ",{1} 号存档已损坏,\n");
  // The rows are in the reverse of the source's order and their hash column is empty, so the
  // import must take the hash from the source column. The quotes protect the leading space of "
  // New Game".
  project.Write("en.csv", "id,hash,source,translation\ntip.slot,,{1} 号存档已损坏,Save {1} is damaged\n"
                          "menu.start,,开始游戏,\" New Game\"\n");
  std::string printed;
  ASSERT_EQ(Run(RunStringsImport, &printed), 0) << printed;
  std::string why;
  const std::optional<GameData::Scripts::Model::StringTable> table = GameData::Scripts::Model::ReadStringTableFile(
      project / "Assets/GameData/Data/Xml/Interface/en.xml", &why);
  ASSERT_TRUE(table) << why;
  EXPECT_EQ(table->StringList,
            (std::vector<GameData::Scripts::Model::TranslatedString>{{"menu.start", SourceHash("开始游戏"), " New Game"},
                                                                     {"tip.slot", SourceHash("{1} 号存档已损坏"), "Save {1} is damaged"}}))
      << "in the source's order, the hashes stamped, a translation's spaces kept";
  // An import with the interface flag set must write Interface/en.xml and not Strings/en.xml.
  EXPECT_FALSE(std::filesystem::exists(TableFile())) << "the story's table is left alone";
}

TEST_F(StringsTest, ABrokenTableIsRefusedWithItsLineAndTheProjectsTableKept) {
  // The table on disk says "A Rainy Night" while the valid row below says "Night". If an import
  // stored its good rows before meeting the bad one, the comparison with the kept text would show
  // it.
  GivenTable({{"c1.title", SourceHash("雨夜"), "A Rainy Night"}});
  const std::string kept = Read(TableFile());
  const std::string header = "id,hash,source,translation\n";
  const std::string good = "c1.title," + SourceHash("雨夜") + ",雨夜,Night\n";
  const std::pair<std::string, std::string> cases[] = {
      {"", "en.csv: error: the table is empty"},
      {"id,source,translation\nc1.title,雨夜,Night\n", "en.csv:1: error: the header has no column \"hash\""},
      {header + good + "c1-p1.text,,序,Preface,extra\n",
       "en.csv:3: error: 5 fields where the header names 4 (a field that holds a comma"},
      {header + good + "c1-p1.text,,序\n", "en.csv:3: error: 3 fields where the header names 4"},
      {header + good + good, "en.csv:3: error: c1.title is in the table already, on line 2"},
      {header + "c1.title,xyz,雨夜,Night\n", "en.csv:2: error: c1.title: the hash \"xyz\" is not 8 hexadecimal digits"},
      {header + good + "c1-p1.text,,序,\"Pre\"face\"\n", "en.csv:3: error: text after the closing quote"},
      {header + good + "c1-p1.text,,序,Pr\xe9" "face\n", "en.csv:3: error: the text is not UTF-8"},
      {header + "c9-p1.text,,,Lost\n", "en.csv:2: error: c9-p1.text: no hash, and no source text to take it from"},
  };
  options.file = project / "en.csv";
  for (const auto& [csv, line] : cases) {
    project.Write("en.csv", csv);
    std::string printed;
    EXPECT_EQ(Run(RunStringsImport, &printed), 1) << csv;
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
    // The message must also tell the user that the project's table was not touched; the next line
    // checks that this is true.
    EXPECT_NE(printed.find("is left as it was"), std::string::npos) << printed;
    EXPECT_EQ(Read(TableFile()), kept) << csv;
  }
  options.file = project / "missing.csv";
  std::string printed;
  EXPECT_EQ(Run(RunStringsImport, &printed), 1);
  EXPECT_NE(printed.find("missing.csv"), std::string::npos) << printed;
}

TEST_F(StringsTest, CheckReportsEachKindOfFindingWithItsFileAndLine) {
  // A hash belongs to the source text and not to the id, so the two lines of the same speaker
  // share one.
  const std::string title = SourceHash("雨夜"), book = SourceHash("手记"), preface = SourceHash("序");
  const std::string name = SourceHash("危澜"), line = SourceHash("只有<color=#FFFF00FF>灯笼</color>还亮着。");
  const std::string rain = SourceHash("雨又下了起来。"), go = SourceHash("走吧。");
  // Written with escapes because GivenTable puts the text into the XML as it is.
  const std::string lantern = "Only the &lt;color=#FFFF00FF&gt;lanterns&lt;/color&gt; burned.";
  const std::vector<std::vector<std::string>> clean = {
      {"c1.title", title, "A Rainy Night"}, {"c1-p1.title", book, "Notes"}, {"c1-p1.text", preface, "Preface"},
      {"c1-p2.name", name, "Wei Lan"},      {"c1-p2.text", line, lantern},  {"c1-p3.text", rain, "Rain again."},
      {"c1-p4.name", name, "Wei Lan"},      {"c1-p4.text", go, "Come on."}};
  // It copies the complete table and changes one entry; an empty replacement removes the entry,
  // which makes that string untranslated. The copy leaves "clean" unchanged for the following
  // cases.
  auto with = [&clean](size_t index, std::vector<std::string> replaced) {
    std::vector<std::vector<std::string>> strings = clean;
    if (replaced.empty()) {
      strings.erase(strings.begin() + static_cast<long>(index));
    } else {
      strings[index] = std::move(replaced);
    }
    return strings;
  };
  const std::string story = project / "Assets/GameData/Data/Xml/PlotData.xml";
  const std::string table = TableFile();
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> strings;
    int exitCode;
    std::string finding;  ///< a line of the report ("" for none but the summary)
    std::string summary;
  };
  const std::string longLine(400, 'x');
  const Case cases[] = {
      {"clean", clean, 0, "", "8 of 8 strings translated (100%): 0 errors, 0 warnings"},
      {"untranslated", with(5, {}), 1, story + ":9: c1-p3.text: error: untranslated: \"雨又下了起来。\"",
       "7 of 8 strings translated (87%); 1 untranslated: 1 error, 0 warnings"},
      {"stale", with(5, {"c1-p3.text", SourceHash("雨停了。"), "The rain stopped."}), 1,
       table + ":7: c1-p3.text: error: stale: the source text changed since it was translated",
       "7 of 8 strings translated (87%); 1 stale: 1 error"},
      {"markup lost", with(4, {"c1-p2.text", line, "Only the lanterns burned."}), 1,
       table + ":6: c1-p2.text: error: its colour tags are not the source's: the source has </color> "
               "<color=#FFFF00FF>, the translation none",
       "1 with markup unlike the source's: 1 error"},
      {"orphaned", [&] { auto s = clean; s.push_back({"c1-p9.text", go, "Gone."}); return s; }(), 0,
       table + ":10: c1-p9.text: warning: orphaned: the story has no such string", "1 orphaned: 0 errors, 1 warning"},
      {"a speaker named two ways", with(6, {"c1-p4.name", name, "Weilan"}), 0,
       table + ":8: c1-p4.name: warning: 危澜 is \"Weilan\" here and \"Wei Lan\" at c1-p2.name", "0 errors, 1 warning"},
      {"a translation longer than its box", with(5, {"c1-p3.text", rain, longLine}), 0,
       table + ":7: c1-p3: warning: translated, the narration takes 7 lines, and the narration box shows 5",
       "0 errors, 1 warning"},
      {"twice", [&] { auto s = clean; s.push_back(clean[0]); return s; }(), 1,
       table + ":10: c1.title: error: repeats the string of line 2", "1 error"},
  };
  for (const Case& c : cases) {
    GivenTable(c.strings);
    std::string printed;
    EXPECT_EQ(Run(RunStringsCheck, &printed), c.exitCode) << c.name << "\n" << printed;
    if (!c.finding.empty()) {
      EXPECT_NE(printed.find(c.finding), std::string::npos) << c.name << "\n" << printed;
    }
    const size_t lines = static_cast<size_t>(std::count(printed.begin(), printed.end(), '\n'));
    // One line for the summary and one for the finding. Counting lines shows that a case causes no
    // second finding besides the one intended.
    EXPECT_EQ(lines, c.finding.empty() ? 1u : 2u) << c.name << "\n" << printed;
    EXPECT_NE(printed.find("nolt-plot strings check: en: "), std::string::npos) << c.name << "\n" << printed;
    EXPECT_NE(printed.find(c.summary), std::string::npos) << c.name << "\n" << printed;
  }

  std::filesystem::remove(table);
  std::string printed;
  // A missing table is not a failure to read: the check goes on and counts the eight strings as
  // untranslated, one error for each.
  EXPECT_EQ(Run(RunStringsCheck, &printed), 1);
  EXPECT_NE(printed.find("en has no table yet"), std::string::npos) << printed;
  EXPECT_NE(printed.find("0 of 8 strings translated (0%); 8 untranslated: 8 errors"), std::string::npos) << printed;
  options.language = "zh";
  EXPECT_EQ(Run(RunStringsCheck, &printed), 1);
  EXPECT_NE(printed.find("\"zh\" is the story's own language"), std::string::npos) << printed;
  // The language becomes part of a table's file name, as in Strings/en.xml, so a value with a path
  // in it must be turned down as no language tag.
  options.language = "../en";
  EXPECT_EQ(Run(RunStringsCheck, &printed), 1);
  EXPECT_NE(printed.find("--language wants a language tag"), std::string::npos) << printed;
}

TEST_F(StringsTest, EveryCharacterOfEveryStringNeedsAGlyphOfTheFont) {
  // The dash, the curly quotes and the ellipsis lie outside ASCII, as English typography often
  // does, and the font must have them too.
  GivenTable({{"c1.title", SourceHash("雨夜"), "A Rainy Night — “at last”…"}});
  std::string printed;
  EXPECT_EQ(Run(RunStringsGlyphs, &printed), 0) << printed;
  // Eight strings of the story and one of the English table.
  EXPECT_NE(printed.find("9 strings of the story and its tables (en)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("every one has its glyph"), std::string::npos) << printed;

  // A character from the Private Use Area, which no font of the game's gives a glyph.
  GivenTable({{"c1.title", SourceHash("雨夜"), "Night"}, {"c1-p1.text", SourceHash("序"), "Pre\xee\x80\x80" "face"}});
  EXPECT_EQ(Run(RunStringsGlyphs, &printed), 1) << printed;
  EXPECT_NE(printed.find(TableFile() + ":3: c1-p1.text: error: the font has no glyph for \"\xee\x80\x80\" (U+E000)"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("1 without a glyph, in 1 place"), std::string::npos) << printed;

  // The interface's tables are held to the font too.
  GivenTable({{"c1.title", SourceHash("雨夜"), "Night"}});
  project.Write("Assets/GameData/Data/Xml/Interface/en.xml",
                "<StringTable Language=\"en\">\n  <String Id=\"menu.start\" Hash=\"0\">New \xee\x80\x81Game</String>\n</StringTable>\n");
  EXPECT_EQ(Run(RunStringsGlyphs, &printed), 1) << printed;
  EXPECT_NE(printed.find("Interface/en.xml:2: menu.start: error: the font has no glyph for \"\xee\x80\x81\" (U+E001)"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("and its tables (en), of the interface (en)"), std::string::npos) << printed;

  options.font = project / "no-font.ttf";
  // A font that is not there makes the command fail; it does not pass for want of something to
  // compare with.
  EXPECT_EQ(Run(RunStringsGlyphs, &printed), 1);
  EXPECT_NE(printed.find("no font file at " + options.font), std::string::npos) << printed;
}

}  // namespace
}  // namespace NoltTools
