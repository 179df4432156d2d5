// nolt-game loads the window's libraries only to open a window or draw a picture: --help and a
// headless run start without them; a picture loads the desktop module from beside the executable,
// or from lib/nolt-story/ of an install, and without the module it fails with one line that says
// where the module was looked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace GameData::Scripts::testing {
namespace {

namespace fs = std::filesystem;
using nolt::testing::ProcessResult;
using nolt::testing::RunProcess;
using nolt::testing::TempDir;

/// The run with the dynamic loader telling every library it loads on standard error.
ProcessResult RunTracingLibraries(std::vector<std::string> argv, const std::string& input, const std::string& cwd) {
  argv.insert(argv.begin(), {"/usr/bin/env", "LD_DEBUG=libs"});
  return RunProcess(argv, input, cwd);
}

/// A hard link to file at to (a copy where links cannot be made).
void Place(const fs::path& file, const fs::path& to) {
  fs::create_directories(to.parent_path());
  std::error_code ec;
  fs::create_hard_link(file, to, ec);
  if (ec) fs::copy_file(file, to);
}

#ifdef NOLT_DESKTOP_MODULE_FILE

TEST(FrontEndLoading, OnlyAPictureOrAWindowLoadsTheWindowLibraries) {
  TempDir here("nolt-front-end");
  fs::create_directory(here / "bundles");
  const std::vector<std::string> common = {"--project", NOLT_SOURCE_DIR, "--packaged", here / "bundles"};
  struct Case {
    std::vector<std::string> args;
    bool loadsWindow;
  } cases[] = {
      {{"--help"}, false},
      {{"--headless", "--input", "-"}, false},
      {{"--screenshot", "shot.png", "--frames", "1"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {NOLT_GAME_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    if (c.args.front() != "--help") argv.insert(argv.end(), common.begin(), common.end());
    ProcessResult r = RunTracingLibraries(argv, "dump\n", here.Path());
    const std::string what = c.args.front();
    EXPECT_EQ(r.err.find("find library=libSDL2") != std::string::npos, c.loadsWindow) << what;
    EXPECT_EQ(r.err.find("nolt-desktop.so") != std::string::npos, c.loadsWindow) << what;
  }
  EXPECT_TRUE(fs::is_regular_file(here / "shot.png"));
}

TEST(FrontEndLoading, TheModuleIsLookedForBesideTheProgramThenInTheInstallsLibFolder) {
  TempDir install("nolt-install");
  fs::create_directory(install / "bundles");
  Place(NOLT_GAME_EXE, install / "bin/nolt-game");
  const std::vector<std::string> argv = {install / "bin/nolt-game", "--screenshot", install / "shot.png", "--project",
                                         NOLT_SOURCE_DIR, "--packaged", install / "bundles"};
  ProcessResult r = RunProcess(argv);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("nolt-game: the screenshot: cannot draw \"" + (install / "shot.png") +
                       "\": the desktop front end (nolt-desktop.so) is not installed; looked for " +
                       (install / "bin/nolt-desktop.so") + ", " + (install / "lib/nolt-story/nolt-desktop.so") + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(install / "shot.png"));

  Place(NOLT_DESKTOP_MODULE_FILE, install / "lib/nolt-story/nolt-desktop.so");
  r = RunProcess(argv);
  EXPECT_EQ(r.exitCode, 4) << "the bundles are missing, the picture is drawn: " << r.err;
  EXPECT_TRUE(fs::is_regular_file(install / "shot.png"));
}

#endif

}  // namespace
}  // namespace GameData::Scripts::testing
