#pragma once
// The font texts are drawn in: finds a font with Chinese glyphs, gives its advances to the text
// layout (engine/ui/text_layout.h) and draws one character at a time with SDL_ttf.
#include <map>
#include <memory>
#include <string>

#include "engine/ui/text_layout.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

/// One character drawn white on transparent (ARGB8888), cut to its ink.
struct GlyphImage {
  SDL_Surface* surface = nullptr;  ///< null: the character leaves no ink (a space) or cannot be drawn
  int left = 0;                    ///< from the pen's position to the image's left edge, in pixels
  int top = 0;                     ///< from the line's top to the image's top edge
};

class TextRaster {
 public:
  /// Looks for the game's font (engine/font/game_font.h); without one every call below yields
  /// nothing (logged once).
  TextRaster();
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  /// Whether a font was found.
  bool HasFont() const { return !fontPath_.empty(); }
  /// The font file in use (empty without one).
  const std::string& FontPath() const { return fontPath_; }

  /// The font's advances at that pixel size; null when there is no font or the size is below 1.
  /// Valid until the next call.
  FontMetrics* Metrics(int pixelSize);
  /// Draws one character at that pixel size; the caller frees the surface.
  GlyphImage Draw(int pixelSize, char32_t codePoint);

 private:
  class SizedFont;
  SizedFont* Font(int pixelSize);

  std::string fontPath_;
  long fontIndex_ = 0;
  std::map<int, std::unique_ptr<SizedFont>> fonts_;
  bool ttfReady_ = false;
  bool reportedFontError_ = false;
};

}  // namespace engine
