// The command-line programs run as their users run them, on inputs that once crashed them or
// cost a file: each ends with one line naming the file and the reason, and a non-zero exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tools/nolt-pack/packer.h"

namespace NoltTools {
namespace {

using nolt::testing::ProcessResult;
using nolt::testing::RunProcess;
using nolt::testing::TempDir;

// Runs the built command-line programs as child processes and checks their exit codes and the
// exact text they print. Each test lays out its inputs in a TempDir, calls RunProcess with an
// argument vector and reads both output streams from the ProcessResult. Failures are provoked with
// folders, devices, garbage bytes, an output sent to /dev/full, or a FileSizeLimit held while the
// child runs. Where a failed write could leave files behind, the test also lists the output
// directory.
constexpr const char* kPlotText =
    R"(<PlotText><Chapter Id="c1" Title="一"><Plot PlotType="B" Name="书">序</Plot>)"
    R"(<Plot Name="慕遥" ToId="end">你来了。</Plot></Chapter></PlotText>)";
// Has an entry for 慕遥, who speaks the second plot of kPlotText; 书, named by its first plot, has
// none.
constexpr const char* kCharacters = R"(<Characters><Character Name="慕遥"><CharacterInfo Sex="0" /></Character></Characters>)";

// Counts newline characters, so a last line without its newline is not counted.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// One run and its expected result. A `line` that ends in a space is matched as the start of a
// longer message, otherwise it must reach the end of its output line.
struct Case {
  const char* name;
  std::vector<std::string> argv;
  int exitCode;
  std::string line;  ///< the one line of the output (stdout and stderr together) that says what failed
};

TEST(ToolPrograms, ReadAnythingTheyAreGivenAndSayWhatIsWrongInOneLine) {
  TempDir dir;
  const std::string folder = dir / "folder";
  std::filesystem::create_directory(folder);
  // The length is given because the first byte is NUL: built from the bare literal, the string
  // would be empty. It counts 3 control bytes and the 7 letters of "garbage".
  const std::string garbage = dir.Write("garbage.bytes", std::string("\0\x01\x02garbage", 10));
  // The two convert cases use this project. Its sources are in place, so what fails is the output
  // device in one case and the folder given as --input in the other.
  dir.Write("Assets/GameData/Data/Xml/Plot.xml", kPlotText);
  dir.Write("Assets/GameData/Data/Xml/Characters.xml", kCharacters);
  // The expected text need not begin its output line, so the convert case with a folder as input
  // leaves out whatever prefix the program prints.
  const Case cases[] = {
      {"check of a folder", {NOLT_PLOT_EXE, "check", folder}, 1, folder + ": error: cannot read \"" + folder +
                                                                      "\": it is a folder"},
      {"check of an endless device", {NOLT_PLOT_EXE, "check", "/dev/zero"}, 1,
       "/dev/zero: error: cannot read \"/dev/zero\": it is not a regular file"},
      {"nrbf of a folder", {NOLT_NRBF_EXE, folder}, 1, "nolt-nrbf: cannot read \"" + folder + "\": it is a folder"},
      {"nrbf of an endless device", {NOLT_NRBF_EXE, "/dev/zero"}, 1,
       "nolt-nrbf: cannot read \"/dev/zero\": it is not a regular file"},
      {"nrbf of a folder as a bundle", {NOLT_NRBF_EXE, "--bundle", folder, "--asset", "x"}, 1,
       "nolt-nrbf: cannot read \"" + folder + "\": it is a folder"},
      {"nrbf of garbage", {NOLT_NRBF_EXE, garbage}, 1, "nolt-nrbf: " + garbage + ": "},
      {"convert into a full device",
       {NOLT_PLOT_EXE, "convert", "--project", dir.Path(), "--output", "/dev/full"}, 1,
       "nolt-plot: error: " + dir.Path() + "/Assets/GameData/Data/Xml/Plot.xml was not converted into /dev/full: "
       "此类无法转换成 xml PlotData，cannot write \"/dev/full\": it is not a regular file"},
      {"convert of a folder", {NOLT_PLOT_EXE, "convert", "--project", dir.Path(), "--input", folder}, 1,
       "cannot read \"" + folder + "\": it is a folder"},
      {"the game's script is a folder", {NOLT_GAME_EXE, "--headless", "--input", folder}, 1,
       "nolt-game: the input script: cannot read \"" + folder + "\": it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = RunProcess(c.argv, "", NOLT_SOURCE_DIR);
    // The streams are joined because the programs differ in where they report: check writes its
    // errors to standard output, nolt-nrbf to standard error.
    std::string all = r.out + r.err;
    EXPECT_EQ(r.exitCode, c.exitCode) << all;
    // Adding the newline proves that nothing follows the reason on its line. The garbage case ends
    // in ": " and is searched for as it stands, which leaves the parser's wording free.
    EXPECT_NE(all.find(c.line + (c.line.back() == ' ' ? "" : "\n")), std::string::npos) << all;
    // The C++ runtime prints these words when an exception escapes, so finding them means the
    // program aborted and did not report the failure itself.
    EXPECT_EQ(all.find("terminate called"), std::string::npos) << all;
    // The failure's line, and at most the check's summary after it.
    EXPECT_LE(CountLines(all), 2) << all;
  }
}

// A folder among several files is reported, and the good files are still checked.
TEST(ToolPrograms, CheckGoesOnPastAFileItCannotRead) {
  // The temporary directory itself serves as the unreadable argument. It comes first, so the
  // summary can only be right if the check went on to the second file.
  TempDir dir;
  const std::string good = std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Data/Xml/PlotData.xml";
  ProcessResult r = RunProcess({NOLT_PLOT_EXE, "check", dir.Path(), good});
  EXPECT_EQ(r.exitCode, 1);
  // The whole output is compared: the unreadable folder counts among the 2 files, and the
  // project's own PlotData.xml must give no error or warning, so a new warning about that file
  // fails this test too.
  EXPECT_EQ(r.out, dir.Path() + ": error: cannot read \"" + dir.Path() + "\": it is a folder\n"
                                                                        "nolt-plot: checked 2 files: 1 error, 0 warnings\n");
}

// A wrong asset name left the user guessing what the bundle holds.
TEST(ToolPrograms, NrbfNamesTheAssetsOfABundleThatLacksTheOneAskedFor) {
  TempDir dir;
  dir.Write("layout.json", R"({"bundles": [{"name": "data", "paths": ["Assets/Data"]}]})");
  dir.Write("Assets/Data/PlotData.bytes", "x");
  dir.Write("Assets/Data/Characters.bytes", "y");
  PackOptions options;
  options.projectRoot = dir.Path();
  options.layoutFile = "layout.json";
  options.outputDir = dir / "bundles";
  // The bundle is packed in this process, not by running the pack program. ASSERT stops the test
  // here on a packing error, since the run below needs the bundle.
  ASSERT_TRUE(Pack(options).errors.empty());
  // Entries are named by their full path with extension, so the short name PlotData matches none
  // of them.
  ProcessResult r = RunProcess({NOLT_NRBF_EXE, "--bundle", dir / "bundles/data", "--asset", "PlotData"});
  EXPECT_EQ(r.exitCode, 1);
  // Characters comes before PlotData although it was written second. nolt-nrbf lists entries in
  // archive order, so this text also depends on the order in which the packer adds them. `/` binds
  // tighter than `+`, so the path is joined before the text around it.
  EXPECT_EQ(r.err, "nolt-nrbf: bundle " + dir / "bundles/data" +
                       " has no asset PlotData; it holds Assets/Data/Characters.bytes, Assets/Data/PlotData.bytes\n");
}

// On a full disk the converter used to replace a valid PlotData.xml with a partial one.
TEST(ToolPrograms, ConvertOnAFullDiskKeepsTheOldOutput) {
  TempDir dir;
  std::string longer = "<PlotText><Chapter Id=\"c1\" Title=\"一\"><Plot PlotType=\"B\" Name=\"书\">序</Plot>";
  // Each element is 57 bytes in UTF-8, so forty add 2280 bytes of source; the repeats are there to
  // carry the converted plot data past the 2000-byte limit below.
  for (int i = 0; i < 40; ++i) longer += "<Plot Name=\"慕遥\">你来了，我等了很久。</Plot>";
  dir.Write("Assets/GameData/Data/Xml/Plot.xml", longer + "</Chapter></PlotText>");
  dir.Write("Assets/GameData/Data/Xml/Characters.xml", kCharacters);
  // A short marker text, easy to tell from converted data, stands for the earlier valid output.
  const std::string old = "<PlotData />";
  const std::string output = dir.Write("Assets/GameData/Data/Xml/PlotData.xml", old);
  // Declared outside the block so that the result outlives the limit, which covers the child's run
  // and not the checks after it.
  ProcessResult r;
  {
    // Room for the report on standard output, not for the plot data.
    nolt::testing::FileSizeLimit full(2000);
    r = RunProcess({NOLT_PLOT_EXE, "convert", "--project", dir.Path()});
  }
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  // "File too large" is the system's text for EFBIG, the error of a write past the file size
  // limit.
  EXPECT_NE(r.out.find("cannot write \"" + output + "\": File too large\n"), std::string::npos) << r.out;
  EXPECT_EQ(CountLines(r.out + r.err), 1) << r.out << r.err;
  std::ifstream in(output, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), old);
  std::vector<std::string> names;
  // Listing the whole directory catches a leftover temporary whatever its name is.
  for (const auto& e : std::filesystem::directory_iterator(dir / "Assets/GameData/Data/Xml")) {
    names.push_back(e.path().filename().string());
  }
  // directory_iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Characters.xml", "Plot.xml", "PlotData.xml"})) << "no temporary left";
}

// A full disk or a closed terminal behind standard output used to end the listings with exit 0.
TEST(ToolPrograms, AProgramWhoseOutputCannotBeWrittenSaysSoAndFails) {
  TempDir dir;
  dir.Write("layout.json", R"({"bundles": [{"name": "data", "paths": ["Assets/Data"]}]})");
  dir.Write("Assets/Data/x.bytes", "x");
  const std::string plotData = std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Data/Xml/PlotData.xml";
  const std::string table = std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Data/Binary/Characters.bytes";
  // Each command has something to print, and the inputs it names exist, so the write to standard
  // output is what should fail. Every row needs at least two elements, because the trace below
  // reads command[1].
  const std::vector<std::vector<std::string>> commands = {
      {NOLT_PLOT_EXE, "graph", plotData},
      {NOLT_PLOT_EXE, "events", "list", plotData},
      {NOLT_PLOT_EXE, "check", plotData},
      {NOLT_PLOT_EXE, "play", plotData, "--seed", "1", "--runs", "1", "--json"},
      {NOLT_PLOT_EXE, "--help"},
      {NOLT_NRBF_EXE, table},
      {NOLT_PACK_EXE, "--project", dir.Path(), "--layout", "layout.json", "--output", dir / "out"},
      {NOLT_PACK_EXE, "--version"},
      {NOLT_GAME_EXE, "--help"},
  };
  for (const std::vector<std::string>& command : commands) {
    // The last "sh" becomes $0, so the command starts at $1 and "$@" passes it on without any
    // quoting. `exec` replaces the shell, so the exit code is the program's own. Each write to
    // /dev/full fails with ENOSPC.
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" > /dev/full", "sh"};
    argv.insert(argv.end(), command.begin(), command.end());
    // The message is expected to begin with the executable's file name, so renaming a binary
    // without its message prefix fails here.
    const std::string program = std::filesystem::path(command[0]).filename().string();
    SCOPED_TRACE(program + " " + command[1]);
    ProcessResult r = RunProcess(argv, "", NOLT_SOURCE_DIR);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(program + ": cannot write the standard output: No space left on device\n"), std::string::npos)
        << r.err;
  }
}

// `ulimit -f` ends a write with SIGXFSZ, which killed the tools and left their temporaries.
TEST(ToolPrograms, AWritePastTheFileSizeLimitFailsWithOneLineAndLeavesNoTemporary) {
  TempDir dir;
  dir.Write("layout.json", R"({"bundles": [{"name": "data", "paths": ["Assets/Data"]}]})");
  // 100000 bytes that do not compress keep the bundle well above the 20000-byte limit.
  std::string noise(100000, '\0');
  uint32_t state = 1;
  // The unsigned state wraps modulo 2^32 and its top byte is used, because the low bits of such a
  // generator repeat quickly. From 1 the first state is 1103527590, whose top byte is 65, or 'A'.
  // The fixed start gives the same bytes on each run.
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245 + 12345) >> 24);  // does not deflate
  dir.Write("Assets/Data/big.bytes", noise);
  ProcessResult r;
  {
    // With kSignal the limit acts as `ulimit -f` does. A child killed by the signal could not
    // return 1 with a message, so the checks below show that the tool outlives it.
    nolt::testing::FileSizeLimit limit(20000, nolt::testing::FileSizeLimit::kSignal);
    r = RunProcess({NOLT_PACK_EXE, "--project", dir.Path(), "--layout", "layout.json", "--output", dir / "out"});
  }
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(r.err, "nolt-pack: error: cannot write \"" + dir / "out/data" + "\": File too large\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
  // assetbundleconfig fits within the limit and stays; neither the bundle that failed nor a
  // partial copy of it may be beside it.
  EXPECT_EQ(names, std::vector<std::string>{"assetbundleconfig"}) << "no temporary left";
}

}  // namespace
}  // namespace NoltTools
