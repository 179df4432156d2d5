// nolt-game --language: the story in the language named, its table from the built bundles; a
// language without a table plays the source text after one line; a name that is no language is
// a bad command line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

using nolt::testing::ProcessResult;
using nolt::testing::RunProcess;

TEST(LanguageOption, TheGameAndTheTerminalPlayInTheLanguageNamed) {
  nolt::testing::TempDir saves("nolt-language-saves");
  const std::string script = "tap StartMenuWnd/btnStart\nwait 1\ndump\n";
  for (const char* mode : {"--headless", "--terminal"}) {
    SCOPED_TRACE(mode);
    auto run = [&](const std::string& language) {
      return RunProcess({NOLT_GAME_EXE, mode, "--project", NOLT_SOURCE_DIR, "--packaged", NOLT_PACKAGED_DIR,
                         "--persistent", saves.Path(), "--language", language},
                        std::string(mode) == "--terminal" ? "1\nq\n" : script);
    };
    ProcessResult english = run("en");
    EXPECT_EQ(english.exitCode, 0) << english.err;
    EXPECT_EQ(english.out.find("StoryLanguage: the story has no string table"), std::string::npos) << english.out;
    if (std::string(mode) == "--headless") {
      EXPECT_NE(english.out.find("StoryLanguage: en: "), std::string::npos) << english.out;
    }
    ProcessResult unknown = run("fr");
    EXPECT_EQ(unknown.exitCode, 0) << unknown.err;
    const std::string said = unknown.out + unknown.err;
    EXPECT_NE(said.find("StoryLanguage: the story has no string table for "), std::string::npos) << said;
    EXPECT_NE(said.find("(Assets/GameData/Data/Binary/Strings_fr.bytes); it plays in its source text (zh)"),
              std::string::npos)
        << said;
  }
  ProcessResult bad = RunProcess({NOLT_GAME_EXE, "--headless", "--language", "en_US"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err, "nolt-game: --language wants a language tag such as en or zh, not \"en_US\"\n");
}

}  // namespace
