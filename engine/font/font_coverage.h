#pragma once
// Which characters a font file has glyphs for, read from its character map (through fontconfig).
// For the tools: the game itself never asks.
#include <memory>
#include <optional>
#include <string>

#include "engine/font/game_font.h"

namespace engine {

class FontCoverage {
 public:
  /// The coverage of the face in file; nothing, with *error set, when it is no font fontconfig reads.
  static std::optional<FontCoverage> Of(const FontFile& file, std::string* error);

  /// Whether the font has a glyph for the character.
  bool Has(char32_t codePoint) const;

 private:
  struct CharSet;
  explicit FontCoverage(std::shared_ptr<CharSet> set) : set_(std::move(set)) {}
  std::shared_ptr<CharSet> set_;
};

}  // namespace engine
