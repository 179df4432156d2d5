#pragma once
// Checks of the programs' numeric options that say what they want in words ("--frames: wants a
// whole number from 0 to 1000000, not \"x\""), where the command-line library's own ranges print
// the limits of a double.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <string>

namespace GameData::Scripts {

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
