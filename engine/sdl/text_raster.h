#pragma once
// Turns coloured text runs into an image: finds a font with Chinese glyphs, breaks lines (between
// any two Chinese characters, at spaces for Latin words, never before closing punctuation) and
// draws the lines with SDL_ttf.
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

/// A stretch of one line drawn in one colour, x in pixels from the line's left end.
struct LinePiece {
  std::string text;
  Color color;
  int x = 0;
};

/// One laid-out line and its width in pixels.
struct TextLine {
  std::vector<LinePiece> pieces;
  int width = 0;
};

/// Where lines sit across the widest one.
enum class LineAlign { Left, Center, Right };

class TextRaster {
 public:
  /// Looks for the font (fontconfig's best match for "zh-cn", then $NOLT_FONT, then the
  /// WenQuanYi file); without one every call below yields nothing (logged once).
  TextRaster();
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  /// Whether a font was found.
  bool HasFont() const { return !fontPath_.empty(); }
  /// The font file in use (empty without one).
  const std::string& FontPath() const { return fontPath_; }

  /// Breaks runs into lines of at most wrapWidth pixels (0: only at line feeds) at that pixel
  /// size; an empty result when there is no font or the size is below 1.
  std::vector<TextLine> Layout(const std::vector<TextRun>& runs, int pixelSize, int wrapWidth);
  /// Pixels from one line's top to the next at that size (0 without a font).
  int LineSkip(int pixelSize);
  /// Draws laid-out lines into a new ARGB surface as wide as the widest line (each line placed
  /// by align) and LineSkip per line high; null (logged) when nothing can be drawn. The caller
  /// frees it.
  SDL_Surface* Draw(const std::vector<TextLine>& lines, int pixelSize, LineAlign align);

 private:
  TTF_Font* Font(int pixelSize);
  int Measure(TTF_Font* font, const std::string& text);

  std::string fontPath_;
  long fontIndex_ = 0;
  std::map<int, TTF_Font*> fonts_;
  bool ttfReady_ = false;
  bool reportedFontError_ = false;
};

}  // namespace engine
