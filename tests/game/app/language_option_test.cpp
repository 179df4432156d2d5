// nolt-game --language: the story in the language named, its table from the built bundles; a
// language without a table plays the source text after one line; a name that is no language is
// a bad command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/utf8.h"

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

namespace language_preference {

/// Whether text holds a Chinese character.
bool HasIdeograph(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const engine::utf8::Decoded d = engine::utf8::DecodeAt(text, at);
    if (d.codePoint >= 0x4E00 && d.codePoint <= 0x9FFF) return true;
    at += d.bytes;
  }
  return false;
}

/// The last dump line a run printed, as JSON (null when none).
nlohmann::json LastDump(const std::string& out) {
  const size_t start = out.rfind("\n{\"log\"");
  const size_t from = start == std::string::npos ? (out.starts_with("{\"log\"") ? 0 : std::string::npos) : start + 1;
  if (from == std::string::npos) return nullptr;
  return nlohmann::json::parse(out.substr(from, out.find('\n', from) - from), nullptr, false);
}

// The player picks English on the 偏好 page: the interface and the line on screen change at once,
// the choice is kept, and the next run plays in it; --language overrides it for one run; a slot
// saved in English loads in Chinese at the same line, and back.
TEST(LanguagePreference, ThePlayersLanguageIsKeptAndASlotLoadsInEitherLanguage) {
  nolt::testing::TempDir saves("nolt-language-saves"), config("nolt-language-config");
  auto run = [&](const std::vector<std::string>& extra, const std::string& script) {
    std::vector<std::string> args{NOLT_GAME_EXE, "--headless", "--project", NOLT_SOURCE_DIR, "--packaged",
                                  NOLT_PACKAGED_DIR, "--persistent", saves.Path(), "--config", config.Path()};
    args.insert(args.end(), extra.begin(), extra.end());
    ProcessResult result = RunProcess(args, script);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return LastDump(result.out);
  };
  const nlohmann::json picked = run({}, R"(tap StartMenuWnd/btnStart
wait 8
tap TypeWritingWnd/btnSkip
wait 1
tap TypeWritingWnd/txtPlot
wait 4
tap PlotWnd/btnNarrator
wait 1
tap PlotWnd/TopInfo/txtSet
wait 0.2
tap SetWnd/WndBg/Archive/1/btnSave
tap SetWnd/WndBg/Tabs/btnPrefs
tap SetWnd/WndBg/Prefs/Language/btnToggle
tap SetWnd/WndBg/txtClose
wait 0.5
dump
)");
  ASSERT_TRUE(picked.is_object());
  const std::string line = picked["story"]["plot"];
  EXPECT_EQ(picked["texts"]["PlotWnd/TopInfo/txtSet"], "Menu");
  EXPECT_EQ(picked["reading"]["preferences"]["Language"], "en");
  const std::string shown = picked["texts"]["PlotWnd/btnDialogue/dialog/textDialog"];
  EXPECT_FALSE(HasIdeograph(shown)) << "the line on screen is shown again in English: " << shown;

  const std::string load = "tap StartMenuWnd/btnLoad\nwait 0.2\ntap SetWnd/WndBg/Archive/1/btnLoad\nwait 1\ndump\n";
  const nlohmann::json english = run({}, load);
  ASSERT_TRUE(english.is_object());
  EXPECT_EQ(english["texts"]["PlotWnd/TopInfo/txtSet"], "Menu") << "the next run plays in the player's language";
  EXPECT_EQ(english["story"]["plot"], line);

  const nlohmann::json chinese = run({"--language", "zh"}, load);
  ASSERT_TRUE(chinese.is_object());
  EXPECT_EQ(chinese["texts"]["PlotWnd/TopInfo/txtSet"], "设置") << "--language rules the run";
  EXPECT_EQ(chinese["story"]["plot"], line) << "the slot saved in English loads in Chinese at its line";
  const std::string chineseLine = chinese["texts"]["PlotWnd/btnDialogue/dialog/textDialog"];
  EXPECT_TRUE(HasIdeograph(chineseLine)) << chineseLine;
  EXPECT_EQ(chinese["reading"]["preferences"]["Language"], "en") << "and leaves the preference alone";
}

}  // namespace language_preference

}  // namespace
