#pragma once
// What the programs' command lines share: --version, the parse that ends a bad command line with
// exit code 2 (help and version with 0), and checks of numeric options that say what they want
// in words ("--frames: wants a whole number from 0 to 1000000, not \"x\""), where the
// command-line library's own ranges print the limits of a double.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/program.h"
#include "engine/platform/version.h"

namespace GameData::Scripts {

/// Adds --version, which prints "program VERSION".
inline void AddVersion(CLI::App& cli, const std::string& program) {
  cli.set_version_flag("--version", program + " " + engine::kVersion, "Print the version and exit");
}

/// Parses the command line. Empty when the program goes on; else the exit code to end with:
/// kExitDone after --help or --version, kExitUsage after a bad command line (its error printed).
inline std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv) {
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? engine::kExitDone : engine::kExitUsage;
  }
  return std::nullopt;
}

/// Accepts a whole number from min to max; the error names the range and the text given.
inline CLI::Validator WholeNumberIn(int64_t min, int64_t max) {
  const std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [min, max, range](std::string& text) {
        int64_t value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max) return std::string();
        return "wants " + range + ", not \"" + text + "\"";
      },
      std::to_string(min) + " to " + std::to_string(max));
}

}  // namespace GameData::Scripts
