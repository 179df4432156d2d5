// nolt-game's command line as a developer types it: paths from the working directory, errors that
// name the absolute path tried, exit code 2 for a bad command line, a piped script, the line that
// says how to get the bundles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/version.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace GameData::Scripts::testing {
namespace {

namespace fs = std::filesystem;
using nolt::testing::ProcessResult;
using nolt::testing::RunProcess;
using nolt::testing::TempDir;

// One refused run. The first element of argv is the executable itself, so one table can cover
// several programs.
struct BadLine {
  std::vector<std::string> argv;
  std::string line;  ///< what standard error says
};

// The table mixes values that are out of range or malformed, an unknown option, options that need
// another one, and missing operands. All must give the same exit code, whichever program parsed
// them.
TEST(CommandLine, ABadCommandLineExitsWithTwoAndSaysWhatItWants) {
  const BadLine cases[] = {
      {{NOLT_GAME_EXE, "--frames", "x"}, "--frames: wants a whole number from 0 to 1000000, not \"x\"\n"},
      {{NOLT_GAME_EXE, "--frames", "2000000"}, "--frames: wants a whole number from 0 to 1000000, not \"2000000\"\n"},
      {{NOLT_GAME_EXE, "--size", "1920"}, "--size wants WIDTHxHEIGHT in pixels, each 1 to 16384 (for example 2400x1080), not \"1920\""},
      {{NOLT_GAME_EXE, "--bogus"}, "The following argument was not expected: --bogus\n"},
      {{NOLT_GAME_EXE, "--input", "script.txt"}, "--input drives the headless driver; add --headless or --screenshot FILE\n"},
      {{NOLT_PLOT_EXE, "play", "--runs", "0"}, "--runs: wants a whole number from 1 to 1000000, not \"0\"\n"},
      {{NOLT_PLOT_EXE, "check"}, "files is required\n"},
      {{NOLT_PACK_EXE, "--bogus"}, "The following argument was not expected: --bogus\n"},
      {{NOLT_NRBF_EXE, "--bogus"}, "The following argument was not expected: --bogus\n"},
      {{NOLT_NRBF_EXE, "--bundle", "b.zip"}, "--bundle requires --asset\n"},
      {{NOLT_NRBF_EXE}, "nolt-nrbf: give either FILE or --bundle ZIP --asset NAME (see --help)\n"},
  };
  for (const BadLine& c : cases) {
    // The bare nolt-nrbf case has no second element, so the trace falls back to the program path
    // there; reading argv[1] unconditionally would run past the end of the vector.
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : c.argv[0]);
    ProcessResult r = RunProcess(c.argv);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // A substring search lets a row hold just part of the message. Rows ending in a newline also
    // pin the end of the line, while the --size row leaves open what follows.
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
  }
}

TEST(CommandLine, HelpListsTheScriptCommandsTheCommonPathsAndTheExitCodes) {
  ProcessResult r = RunProcess({NOLT_GAME_EXE, "--help"});
  EXPECT_EQ(r.exitCode, 0);
  // The blanks inside these fragments count: a leading or trailing space ties the match to a whole
  // entry, so "PlotWnd/btnDialogue " is not satisfied by the longer
  // "PlotWnd/btnDialogue/Option/btnSelectK".
  for (const char* part : {"  key K ", "  drag NAME X Y ", "  screenshot FILE ", "PlotWnd/btnDialogue ",
                           "PlotWnd/btnNarrator ", "PlotWnd/btnDialogue/Option/btnSelectK", "TypeWritingWnd/btnSkip ",
                           "Exit codes: 0 done; 1 "}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
}

// The four programs once disagreed on the exit code of a bad command line (109, 1, 2) and had no
// version to tell.
TEST(CommandLine, EveryProgramTellsItsVersionAndListsItsExitCodes) {
  for (const char* exe : {NOLT_GAME_EXE, NOLT_PLOT_EXE, NOLT_PACK_EXE, NOLT_NRBF_EXE}) {
    // The expected version line starts with the executable's file name, so the name is taken from
    // the path and not written out for each program.
    const std::string program = fs::path(exe).filename().string();
    SCOPED_TRACE(program);
    ProcessResult version = RunProcess({exe, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, program + " " + engine::kVersion + "\n");
    ProcessResult help = RunProcess({exe, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Two separate searches leave the text between code 0 and code 2 free to differ from program
    // to program.
    EXPECT_NE(help.out.find("Exit codes: 0 "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("; 2 a bad command line"), std::string::npos) << help.out;
  }
}

// Paths once resolved against --project, and an unreadable script's error hid the path tried.
TEST(CommandLine, PathsAreTakenFromTheWorkingDirectory) {
  TempDir here("nolt-cwd");
  // The link gives the built bundles a relative name inside the temp folder. As --project points
  // at the source tree, "bundles" resolves here only if it is taken from the working directory.
  fs::create_directory_symlink(NOLT_PACKAGED_DIR, here / "bundles");
  // The script names a relative picture of its own, so paths inside a script are checked along
  // with those on the command line.
  here.Write("script.txt", "dump\nscreenshot early.png\n");
  fs::copy_file(fs::path(NOLT_SOURCE_DIR) / "Assets/GameData/Scenes/Game.scene", here / "my.scene");
  ProcessResult r = RunProcess({NOLT_GAME_EXE, "--project", NOLT_SOURCE_DIR, "--packaged", "bundles", "--scene",
                                "my.scene", "--input", "script.txt", "--screenshot", "shot.png", "--frames", "1"},
                               "", here.Path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\"log\":")) << r.out;
  EXPECT_TRUE(fs::is_regular_file(here / "shot.png"));
  EXPECT_TRUE(fs::is_regular_file(here / "early.png")) << "the script's screenshot";

  // This command line is well formed and fails later, on reading the script, hence exit code 1 and
  // not 2.
  r = RunProcess({NOLT_GAME_EXE, "--headless", "--project", NOLT_SOURCE_DIR, "--input", "nothing.txt"}, "", here.Path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "nolt-game: the input script: cannot read \"" + (here / "nothing.txt") +
                       "\": no such file\n");
  // Here --project itself is relative, and the error must name it below the working directory.
  r = RunProcess({NOLT_GAME_EXE, "--headless", "--project", "nowhere"}, "", here.Path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot enter the project folder \"" + (here / "nowhere") + "\""), std::string::npos)
      << r.err;
}

// The first piped line fails and the second still runs: the dump reaches standard output, the
// summary counts one failure, and the exit code is 2 although the command line parsed.
TEST(CommandLine, AHeadlessRunWithoutInputReadsItsScriptFromAPipe) {
  ProcessResult r = RunProcess({NOLT_GAME_EXE, "--headless", "--project", NOLT_SOURCE_DIR, "--packaged",
                                NOLT_PACKAGED_DIR}, "key Enter\ndump\n");
  EXPECT_NE(r.err.find("script line 1: unknown key \"Enter\""), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("\nnolt-game: 1 script command(s) failed\n")) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\"log\":")) << r.out;
  EXPECT_EQ(r.exitCode, 2);
}

// Without built bundles every command of a script failed, each with its line, before the one that
// said why.
TEST(CommandLine, ARunWithoutBuiltBundlesSaysSoInOneLineAndStops) {
  TempDir here("nolt-cwd");
  // The folder exists but is empty, so the message under test is about absent bundles and not
  // about an absent folder.
  fs::create_directory(here / "bundles");
  const std::string line = "nolt-game: the game's content is missing: no built bundles in " + (here / "bundles") +
                           "; build them with `make build`, or give their folder with --packaged DIR\n";
  for (const char* mode : {"--headless", "--terminal"}) {
    SCOPED_TRACE(mode);
    ProcessResult r = RunProcess({NOLT_GAME_EXE, mode, "--project", NOLT_SOURCE_DIR, "--packaged", "bundles"},
                                 "tap StartMenuWnd/btnStart\nwait 1\ntap PlotWnd/btnDialogue\ndump\n", here.Path());
    // Code 4 sets this failure apart from the 1 and 2 used above. The exact match on standard
    // error and the empty standard output show that none of the four piped commands left a trace,
    // not even the dump.
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace GameData::Scripts::testing
