#pragma once
// The font the game draws its texts in, found the same way wherever it is needed: by the
// renderer (engine/sdl/text_raster) and by the build's check that the font covers every string
// of the story (nolt-plot strings glyphs).
#include <optional>
#include <string>

namespace engine {

/// A font file and the face inside it (a .ttc collection holds several).
struct FontFile {
  std::string path;
  long index = 0;
};

/// fontconfig's best match for Chinese ("zh-cn") when that font covers the language, else the
/// file $NOLT_FONT names, else WenQuanYi Micro Hei where Debian installs it; nothing when none of
/// them is there.
std::optional<FontFile> FindGameFont();

}  // namespace engine
