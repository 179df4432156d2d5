/*
 * Runs Pack over a small project built in a temporary folder and judges it by its report and by
 * what is left on disk. The fixture writes two images, a prefab, a table source and a layout; a
 * test changes one of these or the options, packs, then reads archives back through ZipEntry and
 * Method. Some tests call Pack several times on the same folder, so the output of one run is the
 * starting state of the next. The refusal tests compare error texts, many of them in full, so a
 * change of wording in the packer shows up here.
 */
#include "tools/nolt-pack/packer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/record/nrbf/nrbf_record.h"
#include "framework/resource/resource_items.h"
#include "framework/util/crc32.h"
#include "game/model/string_table.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace NoltTools {
namespace {

namespace fs = std::filesystem;
using NoltFramework::ResFram::Item::AssetBundleConfig;

// Opening the stream truncates an existing file, so a second call with the same path replaces its
// content. The unnamed stream is closed at the end of the statement, which puts the bytes on disk
// before the next Pack reads them. Binary mode keeps line ends as given.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Two different marker strings tell a missing archive from a missing entry, so a failed comparison
// shows which of them it was. An entry that exists but is empty gives an empty string instead.
std::string ZipEntry(const fs::path& zipPath, const std::string& name) {
  int err = 0;
  zip_t* za = zip_open(zipPath.c_str(), ZIP_RDONLY, &err);
  if (!za) return "<no zip>";
  std::string out = "<no entry>";
  if (zip_file_t* f = zip_fopen(za, name.c_str(), 0)) {
    // Once the entry is open the marker has to go, or its text would stand in front of the bytes
    // read.
    out.clear();
    // The entry is read in pieces of up to 4096 bytes. zip_fread gives 0 at the end and a negative
    // number on failure, and both end the loop, so the count is positive wherever it is cast to
    // size_t.
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    zip_fclose(f);
  }
  zip_close(za);
  return out;
}

/// How the entry is compressed in the archive (ZIP_CM_STORE, ZIP_CM_DEFLATE), or -1.
int Method(const fs::path& zipPath, const std::string& name) {
  int err = 0;
  zip_t* za = zip_open(zipPath.c_str(), ZIP_RDONLY, &err);
  if (!za) return -1;
  zip_stat_t st;
  // comp_method is read only after zip_stat has returned 0, because st is not initialised before
  // that. A missing entry therefore gives -1, the same as an archive that does not open.
  const int method = zip_stat(za, name.c_str(), 0, &st) == 0 ? st.comp_method : -1;
  zip_close(za);
  return method;
}

// GoogleTest makes a new fixture object for each test, so each one starts from its own folder with
// no output in it. The tests rely on the exact sample files, since they count assets, bundles and
// errors.
class PackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(root / "Assets/GameData/Images/UI/Button.png", "png-bytes");
    Write(root / "Assets/GameData/Images/UI/Sub/Deep.png", "deep-bytes");
    // The sprite field names Button.png, which lies in another bundle. That single reference is
    // what makes "uiwnd" depend on "ui" in the index.
    Write(root / "Assets/GameData/Prefabs/UIWnd/Menu.prefab",
          R"({"name": "Menu", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Assets/GameData/Images/UI/Button.png"}}}]})");
    // The source lies outside the bundle paths of the layout below. What gets packed is the binary
    // table made from it.
    Write(root / "Assets/GameData/Data/Xml/Characters.xml",
          R"(<?xml version="1.0" encoding="utf-8"?><Characters><Character Name="危澜"><CharacterInfo Narrow="危" Sex="1" Color="A8323E" /></Character></Characters>)");
    // Two relations here matter to the tests. The path of "deep" lies inside the path of "ui", so
    // Deep.png matches both. And "data" covers the folder the table is written to, so tables must
    // be written before the files of the bundles are gathered, or "data" would miss
    // Characters.bytes on a first run.
    Write(root / "Assets/GameData/BundleLayout.json", R"({
      "tables": [{"source": "Assets/GameData/Data/Xml/Characters.xml", "record": "Characters",
                  "output": "Assets/GameData/Data/Binary/Characters.bytes"}],
      "bundles": [{"name": "ui", "paths": ["Assets/GameData/Images/UI"]},
                  {"name": "deep", "paths": ["Assets/GameData/Images/UI/Sub"]},
                  {"name": "uiwnd", "paths": ["Assets/GameData/Prefabs/UIWnd"]},
                  {"name": "data", "paths": ["Assets/GameData/Data/Binary"]}]})");
    options.projectRoot = root.string();
    options.outputDir = (root / "out").string();
  }
  // Members are initialised in the order they are declared: root takes its path from temp, so temp
  // must stay above it.
  nolt::testing::TempDir temp{"nolt-pack-test"};
  fs::path root{temp.Path()};
  PackOptions options;
};

TEST_F(PackerTest, PacksBundlesTablesAndAnIndexWithDependencies) {
  PackReport r = Pack(options);
  // The streamed message is evaluated only when the assertion fails, that is when errors holds
  // something, so front() is not called on an empty list.
  ASSERT_TRUE(r.errors.empty()) << r.errors.front();
  // The four are Button.png, Deep.png, Menu.prefab and the generated Characters.bytes. The XML
  // source is not counted, as no bundle path covers it.
  EXPECT_EQ(r.assets, 4);
  EXPECT_EQ(r.tables, 1);
  // The layout names four bundles; the index archive "assetbundleconfig" is the fifth.
  EXPECT_EQ(r.bundles, 5);
  // The longest bundle path wins: Sub/Deep.png is in "deep", not "ui".
  EXPECT_EQ(ZipEntry(root / "out/deep", "Assets/GameData/Images/UI/Sub/Deep.png"), "deep-bytes");
  EXPECT_EQ(ZipEntry(root / "out/ui", "Assets/GameData/Images/UI/Sub/Deep.png"), "<no entry>");
  EXPECT_EQ(ZipEntry(root / "out/ui", "Assets/GameData/Images/UI/Button.png"), "png-bytes");
  // The binary table is written into the project folder as well as into the "data" archive.
  EXPECT_TRUE(fs::exists(root / "Assets/GameData/Data/Binary/Characters.bytes"));

  // The index is an archive whose one entry read here has the same name as the archive. Its bytes
  // are an NRBF record, read back with the engine's own reader. The string must outlive the span
  // below, which points into it.
  std::string index = ZipEntry(root / "out/assetbundleconfig", "assetbundleconfig");
  AssetBundleConfig config;
  std::string error;
  ASSERT_TRUE(engine::nrbf::ReadRecord(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(index.data()), index.size()), config, &error))
      << error;
  // One entry for each packed asset, matching the count of 4 above; the index does not list
  // itself.
  ASSERT_EQ(config.ABList.size(), 4u);
  bool sawMenu = false;
  for (const auto& e : config.ABList) {
    // The checksum is taken over the path text, not over the content of the asset, so changing an
    // asset's bytes leaves this value as it was.
    EXPECT_EQ(e.Crc, NoltFramework::Util::Crc32::GetCrc32(e.Path));
    EXPECT_EQ(e.AssetName, e.Path);
    if (e.Path == "Assets/GameData/Prefabs/UIWnd/Menu.prefab") {
      sawMenu = true;
      EXPECT_EQ(e.ABName, "uiwnd");
      // The list holds the names of other bundles an asset needs. Menu.prefab refers to
      // Button.png, so it is exactly "ui", without the prefab's own bundle.
      EXPECT_EQ(e.ABDependce, std::vector<std::string>{"ui"});
    }
  }
  // Without this check the loop would pass even if the index had no entry for the prefab, since
  // the checks inside the condition would not run.
  EXPECT_TRUE(sawMenu);
}

// A table whose file name holds a "*" packs each file it matches (the string table of each
// language) into the output its "*" names; a pattern of any other shape is refused.
TEST_F(PackerTest, ATableOfManyFilesPacksEachFileItMatches) {
  // The language goes into the table's own attribute as well as into the file name, so the test
  // can tell later that each output was made from the right source.
  auto table = [](const std::string& language) {
    return R"(<StringTable Language=")" + language + R"("><String Id="c1.title" Hash="acd54158">T</String></StringTable>)";
  };
  Write(root / "Assets/GameData/Data/Xml/Strings/en.xml", table("en"));
  Write(root / "Assets/GameData/Data/Xml/Strings/pt-BR.xml", table("pt-BR"));
  // It lies in the same folder but does not match "*.xml". Taken as a table, it would change the
  // count of 2 below or cause an error.
  Write(root / "Assets/GameData/Data/Xml/Strings/notes.txt", "not a table");
  const std::string tables = R"({"source": "Assets/GameData/Data/Xml/Strings/*.xml", "record": "StringTable",
                                 "output": "Assets/GameData/Data/Binary/Strings_*.bytes"})";
  // This replaces the fixture's layout, so the Characters table is not part of this run and the
  // count below covers the string tables alone.
  Write(root / "Assets/GameData/BundleLayout.json",
        R"({"tables": [)" + tables + R"(], "bundles": [{"name": "data", "paths": ["Assets/GameData/Data/Binary"]}]})");
  PackReport r = Pack(options);
  ASSERT_TRUE(r.errors.empty()) << r.errors.front();
  EXPECT_EQ(r.tables, 2);
  // The loop variable is a std::string made from each literal, which lets it be joined with "+" in
  // the entry name. For "pt-BR" that gives Strings_pt-BR.bytes: the text matched by "*" in the
  // source fills the "*" of the output.
  for (const std::string language : {"en", "pt-BR"}) {
    const std::string bytes = ZipEntry(root / "out/data", "Assets/GameData/Data/Binary/Strings_" + language + ".bytes");
    GameData::Scripts::Model::StringTable read;
    std::string error;
    ASSERT_TRUE(engine::nrbf::ReadRecord(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), read, &error))
        << language << ": " << error;
    EXPECT_EQ(read.Language, language);
    EXPECT_EQ(read.StringList.at(0).Text, "T");
  }

  // In order: a "*" in a folder name, an output with no "*" so that the matched files would share
  // one name, and a file name with two of them.
  const std::pair<const char*, const char*> badPatterns[] = {
      {"Assets/GameData/Data/Xml/*/en.xml", "Assets/GameData/Data/Binary/Strings_*.bytes"},
      {"Assets/GameData/Data/Xml/Strings/*.xml", "Assets/GameData/Data/Binary/Strings.bytes"},
      {"Assets/GameData/Data/Xml/Strings/**.xml", "Assets/GameData/Data/Binary/Strings_*.bytes"},
  };
  for (const auto& [source, output] : badPatterns) {
    Write(root / "Assets/GameData/BundleLayout.json", std::string(R"({"tables": [{"source": ")") + source +
                                                          R"(", "record": "StringTable", "output": ")" + output +
                                                          R"("}], "bundles": []})");
    r = Pack(options);
    // This has to be an ASSERT, since the next line reads errors[0], which an empty list does not
    // have.
    ASSERT_FALSE(r.errors.empty()) << source;
    EXPECT_NE(r.errors[0].find("\"tables\"[0]: a table of many files has one \"*\" in the file name"), std::string::npos)
        << r.errors[0];
  }
}

TEST_F(PackerTest, ASecondRunWithNothingNewRewritesNothing) {
  ASSERT_TRUE(Pack(options).errors.empty());
  PackReport again = Pack(options);
  EXPECT_TRUE(again.errors.empty());
  // Zero shows that a kept bundle is not counted as written; the first run had already produced
  // the archives.
  EXPECT_EQ(again.bundlesWritten, 0);
  Write(root / "Assets/GameData/Images/UI/Button.png", "new-bytes");
  // The new text has the same nine bytes of length as the old one. "ui" has to be written for it,
  // so a count of 1 means the other archives were kept.
  EXPECT_EQ(Pack(options).bundlesWritten, 1);
}

TEST_F(PackerTest, BrokenInputIsReportedNotPacked) {
  Write(root / "Assets/GameData/Prefabs/UIWnd/Bad.prefab",
        R"({"name": "Bad", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Assets/nowhere.png"}}}]})");
  PackReport r = Pack(options);
  // Exactly one error: the reference in the fixture's Menu.prefab is still found, and only the
  // unknown one is reported.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("names \"Assets/nowhere.png\", which no bundle holds"), std::string::npos);

  // The XML ends in the middle of a tag. Bad.prefab is still in the project, so the check below
  // asks for the table's error in first place and leaves the number of errors open.
  Write(root / "Assets/GameData/Data/Xml/Characters.xml", "<Characters><Character");
  r = Pack(options);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors[0].find("Characters.xml"), std::string::npos);

  options.layoutFile = "nope.json";
  r = Pack(options);
  ASSERT_EQ(r.errors.size(), 1u);
  // The expected path is below the project root, so a relative layoutFile is resolved against the
  // project folder and not the working directory. One error alone means nothing further is checked
  // without a layout.
  EXPECT_EQ(r.errors[0], "the bundle layout: cannot read \"" + (root / "nope.json").string() + "\": no such file");
}

// The comparison that spares the deflating is exact: a changed asset of the same size, or a
// damaged archive, is packed again.
TEST_F(PackerTest, AnArchiveIsKeptOnlyWhenItHoldsExactlyTheBundle) {
  ASSERT_TRUE(Pack(options).errors.empty());
  // Nine bytes as before, with one letter changed, so comparing sizes would not notice it.
  Write(root / "Assets/GameData/Images/UI/Button.png", "png-byteZ");
  PackReport r = Pack(options);
  EXPECT_EQ(r.bundlesWritten, 1);
  EXPECT_EQ(ZipEntry(root / "out/ui", "Assets/GameData/Images/UI/Button.png"), "png-byteZ");

  std::ifstream in(root / "out/deep", std::ios::binary);
  // The inner parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  std::string archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string damaged = archive;
  // A .png is stored uncompressed, so its text can be found in the raw archive. Flipping the bit
  // 0x20 turns the "d" of "deep-bytes" (0x64) into "D" (0x44) and leaves the file size alone. If
  // the text were not found, the byte at offset 40 would be changed instead.
  damaged[archive.find("deep-bytes") != std::string::npos ? archive.find("deep-bytes") : 40] ^= 0x20;
  Write(root / "out/deep", damaged);
  EXPECT_EQ(Pack(options).bundlesWritten, 1);
  EXPECT_EQ(ZipEntry(root / "out/deep", "Assets/GameData/Images/UI/Sub/Deep.png"), "deep-bytes");
  // After the repair the archive matches its bundle again, so a further run has nothing to do.
  EXPECT_EQ(Pack(options).bundlesWritten, 0);
}

// Images and sounds are compressed formats already: they are stored as they are, everything else
// deflated; an archive that holds them otherwise is packed again.
TEST_F(PackerTest, ImagesAndSoundsAreStoredOtherEntriesDeflated) {
  const std::string deep(4000, 'd');  // long enough for an archiver to deflate it
  Write(root / "Assets/GameData/Images/UI/Sub/Deep.png", deep);
  // Four thousand equal bytes would shrink a great deal under deflate. Finding them stored below
  // shows that the kind of file decides the method, not the gain in size.
  Write(root / "Assets/GameData/Images/UI/Sound.mp3", std::string(4000, 'm'));
  ASSERT_TRUE(Pack(options).errors.empty());
  EXPECT_EQ(Method(root / "out/ui", "Assets/GameData/Images/UI/Button.png"), ZIP_CM_STORE);
  EXPECT_EQ(Method(root / "out/ui", "Assets/GameData/Images/UI/Sound.mp3"), ZIP_CM_STORE);
  EXPECT_EQ(Method(root / "out/uiwnd", "Assets/GameData/Prefabs/UIWnd/Menu.prefab"), ZIP_CM_DEFLATE);
  EXPECT_EQ(Method(root / "out/data", "Assets/GameData/Data/Binary/Characters.bytes"), ZIP_CM_DEFLATE);

  // This puts the right content under the right name but deflated, so the compression method is
  // what sets the archive apart from the one Pack made.
  nolt::testing::WriteZip((root / "out/deep").string(), {{"Assets/GameData/Images/UI/Sub/Deep.png", deep}});
  // It checks the setup itself: if the helper had stored the entry, the rewrite expected next
  // would prove nothing.
  ASSERT_EQ(Method(root / "out/deep", "Assets/GameData/Images/UI/Sub/Deep.png"), ZIP_CM_DEFLATE);
  EXPECT_EQ(Pack(options).bundlesWritten, 1);
  EXPECT_EQ(Method(root / "out/deep", "Assets/GameData/Images/UI/Sub/Deep.png"), ZIP_CM_STORE);
  EXPECT_EQ(ZipEntry(root / "out/deep", "Assets/GameData/Images/UI/Sub/Deep.png"), deep);
}

// A bundle name becomes a file in the output folder, and layout paths are joined to the project
// folder, so both are checked before something is written. The count of leading steps matters:
// "Assets/../../x" goes down one folder and up two, which ends one above the project although it
// starts inside it.
TEST_F(PackerTest, NamesAndPathsThatLeaveTheirFolderAreRefused) {
  struct Case {
    const char* layout;
    const char* error;
  };
  const Case cases[] = {
      {R"({"bundles": [{"name": "x/../../evil", "paths": ["Assets/GameData/Images/UI"]}]})",
       "the bundle name \"x/../../evil\" is not a plain file name"},
      {R"({"bundles": [{"name": "..", "paths": []}]})", "the bundle name \"..\" is not a plain file name"},
      {R"({"bundles": [{"name": "etc", "paths": ["/etc"]}]})", "the path of bundle \"etc\" \"/etc\" is absolute"},
      {R"({"bundles": [{"name": "up", "paths": ["../../../etc"]}]})",
       "the path of bundle \"up\" \"../../../etc\" leads out of the project folder"},
      {R"({"bundles": [{"name": "up", "paths": ["Assets/../../x"]}]})",
       "the path of bundle \"up\" \"Assets/../../x\" leads out of the project folder"},
      {R"({"tables": [{"source": "/etc/passwd", "record": "Characters", "output": "t.bytes"}], "bundles": []})",
       "the table source \"/etc/passwd\" is absolute"},
      {R"({"tables": [{"source": "Assets/GameData/Data/Xml/Characters.xml", "record": "Characters",
                        "output": "../evil.bytes"}], "bundles": []})",
       "the table output \"../evil.bytes\" leads out of the project folder"},
  };
  for (const Case& c : cases) {
    Write(root / "layout.json", c.layout);
    options.layoutFile = "layout.json";
    PackReport r = Pack(options);
    ASSERT_FALSE(r.errors.empty()) << c.layout;
    EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << r.errors[0];
    EXPECT_EQ(r.bundlesWritten, 0) << c.layout;
  }
  // The place "../evil.bytes" would lead to, one folder above the project.
  EXPECT_FALSE(fs::exists(root.parent_path() / "evil.bytes"));
  // A refused layout stops the run before the output folder is even created.
  EXPECT_FALSE(fs::exists(root / "out"));
}

// Every member of the layout of a type the packer cannot use is an error naming the file and the
// member; a raw JSON exception once ended the run without either.
TEST_F(PackerTest, ALayoutOfTheWrongShapeNamesTheFileAndTheMember) {
  // Each pair holds a layout and the part of the message after the file name. The unknown member
  // "path" is expected to be named as such, with the known ones listed, instead of a complaint
  // that "paths" is missing.
  const std::pair<const char*, const char*> cases[] = {
      {R"([1, 2])", "the layout is an array, not an object"},
      {R"({"bundles": 3})", "\"bundles\" is a number, not an array"},
      {R"({"tables": {"source": "x"}, "bundles": []})", "\"tables\" is an object, not an array"},
      {R"({"tables": ["x"], "bundles": []})", "\"tables\"[0] is a string, not an object"},
      {R"({"tables": [{"source": 7, "record": "Characters", "output": "Assets/GameData/Data/Binary/C.bytes"}],
          "bundles": []})", "\"tables\"[0].\"source\" is a number, not a string"},
      {R"({"tables": [{"source": "a.xml", "output": "Assets/GameData/Data/Binary/C.bytes"}], "bundles": []})",
       "\"tables\"[0] has no \"record\""},
      {R"({"tables": [{"source": "a.xml", "record": "Saves", "output": "Assets/GameData/Data/Binary/C.bytes"}],
          "bundles": []})", "\"tables\"[0].\"record\" is \"Saves\"; a table holds PlotData, Characters or StringTable"},
      {R"({"bundles": [{"name": "ui", "paths": "Assets/GameData/Images/UI"}]})",
       "\"bundles\"[0].\"paths\" is a string, not an array"},
      {R"({"bundles": [{"name": "ui", "paths": ["Assets/GameData/Images/UI", null]}]})",
       "\"bundles\"[0].\"paths\"[1] is null, not a string"},
      {R"({"bundles": [{"name": ["ui"], "paths": []}]})", "\"bundles\"[0].\"name\" is an array, not a string"},
      {R"({"bundles": [{"name": "ui", "path": ["Assets/GameData/Images/UI"]}]})",
       "\"bundles\"[0] has a member \"path\" it does not know (it has \"name\" and \"paths\")"},
      {R"({"bundle": []})", "the layout has a member \"bundle\" it does not know"},
  };
  const std::string file = (root / "layout.json").string();
  options.layoutFile = "layout.json";
  for (const auto& [layout, member] : cases) {
    Write(file, layout);
    // The report is declared outside the macro, because ASSERT_NO_THROW runs its statement in a
    // block of its own and the result is needed after it.
    PackReport r;
    ASSERT_NO_THROW(r = Pack(options)) << layout;
    ASSERT_FALSE(r.errors.empty()) << layout;
    // Position 0 means that the message starts with this text, which is stricter than finding it
    // somewhere inside.
    EXPECT_EQ(r.errors[0].find("the bundle layout \"" + file + "\": " + member), 0u) << r.errors[0];
    // PackedAssets is a second way into the same layout: it must give an empty result and fill the
    // error list, so that its caller can tell a broken layout from a project with no assets.
    std::vector<std::string> errors;
    EXPECT_TRUE(PackedAssets(options, &errors).empty());
    EXPECT_FALSE(errors.empty()) << "the asset check of nolt-plot reads the same layout: " << layout;
  }
  EXPECT_FALSE(fs::exists(root / "out"));
}

// A table output over a source of the project once replaced it with a binary table.
TEST_F(PackerTest, ATableIsWrittenOnlyAsABinaryTableThatIsNoSource) {
  const std::string characters = R"("source": "Assets/GameData/Data/Xml/Characters.xml", "record": "Characters")";
  Write(root / "Assets/GameData/Data/Xml/Plot.xml", "<PlotText />");
  fs::create_directories(root / "Assets/GameData/Data/Binary");
  // A relative link is resolved from the folder it lies in, so from Data/Binary this one leads to
  // Data/Xml/Characters.xml, the table's source.
  fs::create_symlink("../Xml/Characters.xml", root / "Assets/GameData/Data/Binary/Linked.bytes");
  // The output with "Binary/../Xml" starts with the right folder and ends in .bytes, yet leads
  // elsewhere, so comparing the start of the text is not enough. Notes.txt is the reverse: the
  // right folder and the wrong ending.
  const std::pair<std::string, std::string> cases[] = {
      {"Assets/GameData/Data/Xml/Characters.xml", "is not a .bytes file in Assets/GameData/Data/Binary/"},
      {"Assets/GameData/Data/Xml/Plot.xml", "is not a .bytes file in Assets/GameData/Data/Binary/"},
      {"Assets/GameData/BundleLayout.json", "is not a .bytes file in Assets/GameData/Data/Binary/"},
      {"Assets/GameData/Images/UI/Button.png", "is not a .bytes file in Assets/GameData/Data/Binary/"},
      {"Assets/GameData/Data/Binary/../Xml/Characters.bytes", "is not a .bytes file in Assets/GameData/Data/Binary/"},
      {"Assets/GameData/Data/Binary/Notes.txt", "is not a .bytes file in Assets/GameData/Data/Binary/"},
  };
  for (const auto& [output, why] : cases) {
    Write(root / "Assets/GameData/BundleLayout.json",
          R"({"tables": [{)" + characters + R"(, "output": ")" + output + R"("}], "bundles": []})");
    PackReport r = Pack(options);
    ASSERT_EQ(r.errors.size(), 1u) << output;
    EXPECT_EQ(r.errors[0], "\"tables\"[0]: the table output \"" + output + "\" " + why +
                               ", where the game reads its binary tables; it is not written");
  }
  Write(root / "Assets/GameData/BundleLayout.json",
        R"({"tables": [{)" + characters + R"(, "output": "Assets/GameData/Data/Binary/C.bytes"},
                       {)" + characters + R"(, "output": "Assets/GameData/Data/Binary/C.bytes"}], "bundles": []})");
  PackReport r = Pack(options);
  // The two outputs are equal, and the error falls on the second table, index 1; the first one is
  // no conflict when it is met.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "\"tables\"[1]: the table output \"Assets/GameData/Data/Binary/C.bytes\" is the output of "
                         "another table too; it is not written");
  // A source among the tables, or one reached through a folder's link, stays a source.
  fs::copy_file(root / "Assets/GameData/Data/Xml/Characters.xml", root / "Assets/GameData/Data/Binary/Src.bytes");
  // Through this link Binary/xml/Characters.bytes is the same place as Data/Xml/Characters.bytes,
  // the second table's source. The conflict shows only after links are resolved.
  fs::create_directory_symlink("../Xml", root / "Assets/GameData/Data/Binary/xml");
  Write(root / "Assets/GameData/BundleLayout.json", R"({"tables": [
      {"source": "Assets/GameData/Data/Binary/Src.bytes", "record": "Characters",
       "output": "Assets/GameData/Data/Binary/Src.bytes"},
      {"source": "Assets/GameData/Data/Xml/Characters.bytes", "record": "Characters",
       "output": "Assets/GameData/Data/Binary/xml/Characters.bytes"}], "bundles": []})");
  r = Pack(options);
  // Both tables are reported in one run. The second one's source does not exist on disk, yet that
  // adds no third error: its output is refused first.
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0], "\"tables\"[0]: the table output \"Assets/GameData/Data/Binary/Src.bytes\" is the source of a "
                         "table; it is not written");
  EXPECT_EQ(r.errors[1], "\"tables\"[1]: the table output \"Assets/GameData/Data/Binary/xml/Characters.bytes\" is the "
                         "source of a table; it is not written");
  // A link among the tables is replaced by the table; the source it named stays.
  std::ifstream before(root / "Assets/GameData/Data/Xml/Characters.xml", std::ios::binary);
  // The source is remembered before the run, to be compared byte for byte after the link that led
  // to it has been replaced.
  const std::string xml((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
  Write(root / "Assets/GameData/BundleLayout.json",
        R"({"tables": [{)" + characters + R"(, "output": "Assets/GameData/Data/Binary/Linked.bytes"}], "bundles": []})");
  r = Pack(options);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  EXPECT_FALSE(fs::is_symlink(root / "Assets/GameData/Data/Binary/Linked.bytes"));
  std::ifstream after(root / "Assets/GameData/Data/Xml/Characters.xml", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), xml);
}

// A link named like a bundle in the output folder once turned its target into a zip archive.
TEST_F(PackerTest, ALinkInTheOutputFolderIsReplacedNeverWrittenThrough) {
  const fs::path target = root / "precious.txt";
  Write(target, "keep me");
  fs::create_directories(root / "out");
  // The link has the name of the archive for bundle "ui", so simply opening that path for writing
  // would empty precious.txt.
  fs::create_symlink(target, root / "out/ui");
  PackReport r = Pack(options);
  ASSERT_TRUE(r.errors.empty()) << r.errors.front();
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "keep me");
  EXPECT_FALSE(fs::is_symlink(root / "out/ui"));
  EXPECT_EQ(ZipEntry(root / "out/ui", "Assets/GameData/Images/UI/Button.png"), "png-bytes");
  // The whole list is compared, so the replaced link gives one warning and the ordinary files give
  // none.
  EXPECT_EQ(r.warnings, std::vector<std::string>{"\"" + (root / "out/ui").string() +
                                                 "\" was a link; the file replaced it, its target is untouched"});

  options.outputDir = (root / "precious.txt").string();
  r = Pack(options);
  EXPECT_EQ(r.errors, std::vector<std::string>{"the output folder \"" + options.outputDir + "\" is not a folder"});
  // An output folder among the sources would put a bundle named like a source over it.
  options.outputDir = (root / "Assets/GameData/Images/UI").string();
  r = Pack(options);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "the output folder \"" + options.outputDir +
                             "\" lies in the project's Assets folder, among the sources; give --output a folder of its own");
  Write(root / "layout.json", R"({"bundles": [{"name": "layout.json", "paths": ["Assets/GameData/Images/UI"]}]})");
  options.layoutFile = "layout.json";
  // With the project root as output, the archive of the bundle named "layout.json" would land on
  // the layout being read. The root itself is not under Assets, so the clash is found for the
  // bundle and not for the folder.
  options.outputDir = root.string();
  r = Pack(options);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "bundle \"layout.json\": \"" + (root / "layout.json").string() +
                             "\" is a file the packer reads; give --output a folder of its own");
  // The archive of the first run is still intact after the three refused runs, and so is the
  // source image checked next.
  EXPECT_EQ(ZipEntry(root / "out/ui", "Assets/GameData/Images/UI/Button.png"), "png-bytes");
  std::ifstream png(root / "Assets/GameData/Images/UI/Button.png", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>()), "png-bytes");
}

// A backslash is a folder separator where a bundle may be unpacked: refused in layout paths and
// in the names of the files packed, never packed as it is.
TEST_F(PackerTest, BackslashesInPathsAndNamesAreRefused) {
  // In the C++ literal "\\" is one backslash, so on a POSIX system this is a single file named
  // a\b.png and not a file b.png in a folder.
  Write(root / "Assets/GameData/Images/UI/a\\b.png", "x");
  PackReport r = Pack(options);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "\"" + (root / "Assets/GameData/Images/UI/a\\b.png").string() +
                             "\" has a backslash in its name, which no asset path holds; rename it (it is not packed)");
  // The file has to go before the second half, or its error could join the one expected for the
  // layout path.
  fs::remove(root / "Assets/GameData/Images/UI/a\\b.png");
  // In this raw string the JSON escape "\\" stands for one backslash. The expected message is an
  // ordinary literal where "\\" is also one, so the two agree.
  Write(root / "Assets/GameData/BundleLayout.json", R"({"bundles": [{"name": "ui", "paths": ["Assets\\GameData"]}]})");
  r = Pack(options);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "the path of bundle \"ui\" \"Assets\\GameData\" holds a backslash; paths are written with \"/\"");
}

TEST_F(PackerTest, AnAssetOutsideTheProjectThroughALinkIsNotPacked) {
  // This is a sibling of the temporary folder and not inside it, so the test has to remove it
  // itself.
  fs::path outside = root.string() + "-outside";
  Write(outside / "secret.png", "secret");
  fs::create_symlink(outside / "secret.png", root / "Assets/GameData/Images/UI/Linked.png");
  PackReport r = Pack(options);
  // Removed before the assertions, because a failing ASSERT returns from the test at once and
  // would leave the folder behind.
  fs::remove_all(outside);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("Linked.png\" lies outside the project folder"), std::string::npos) << r.errors[0];
}

// A bigger table or asset than the game reads would pack and then never load. A table is read
// streamed, so it may be bigger than an asset read whole.
TEST_F(PackerTest, ATableOrAssetLargerThanTheGameReadsIsRefused) {
  // The Characters table takes more than 100 bytes in binary form. The test leaves the exact size
  // out of the expected text, so it does not depend on the record's encoding.
  options.maxTableBytes = 100;
  PackReport r = Pack(options);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("the binary table \"Assets/GameData/Data/Binary/Characters.bytes\" would be "),
            std::string::npos)
      << r.errors[0];
  EXPECT_NE(r.errors[0].find("bytes, more than the 100 bytes the game reads of a table; it is not written"),
            std::string::npos);
  // The size is compared before the table is written, so neither the file nor the output folder
  // appears.
  EXPECT_FALSE(fs::exists(root / "Assets/GameData/Data/Binary/Characters.bytes"));
  EXPECT_FALSE(fs::exists(root / "out"));

  options.maxTableBytes = engine::kMaxStreamedAssetBytes;
  options.maxAssetBytes = 100;  // the tables are bigger: they pack
  Write(root / "Assets/GameData/Images/UI/Big.png", std::string(2001, 'x'));
  r = Pack(options);
  // Other assets may exceed the limit of 100 in this run and be reported. The loop only asks that
  // the tables, which are larger too, are not among them.
  for (const std::string& e : r.errors) EXPECT_EQ(e.find("binary table"), std::string::npos) << e;
  // Big.png holds 2001 bytes, one more than this limit, which tests the boundary from above.
  options.maxAssetBytes = 2000;
  r = Pack(options);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors[0].find("Big.png\": it holds 2001 bytes, more than the limit of 2000"), std::string::npos)
      << r.errors[0];
}

TEST_F(PackerTest, AFullDiskKeepsTheOldBundlesLeavesNoTemporaryAndSaysWhy) {
  ASSERT_TRUE(Pack(options).errors.empty());
  std::string before = ZipEntry(root / "out/ui", "Assets/GameData/Images/UI/Button.png");
  std::string noise;
  // A fixed generator gives the same noise on each run. The uint32_t product wraps around by
  // definition, and the top byte of the state is used for each character.
  for (uint32_t x = 1; noise.size() < 4000; x = x * 1103515245 + 12345) noise += static_cast<char>(x >> 24);
  Write(root / "Assets/GameData/Images/UI/Button.png", noise);  // deflates to more than the limit
  PackReport r;
  {
    // The limit lasts until the end of this block, so the checks that follow run without it. The
    // report is declared outside for the same reason: it has to outlive the limit.
    nolt::testing::FileSizeLimit full(1000);
    r = Pack(options);
  }
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors[0], "cannot write \"" + (root / "out/ui").string() + "\": File too large");
  // The old archive still opens and holds its old content, so the failed write did not touch the
  // file under its final name.
  EXPECT_EQ(ZipEntry(root / "out/ui", "Assets/GameData/Images/UI/Button.png"), before);
  for (const auto& e : fs::directory_iterator(root / "out")) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

}  // namespace
}  // namespace NoltTools
