#pragma once
// Line breaking and placement of coloured text, apart from any font library: a front end gives
// the advances of its font, the layout says which character goes where. Lines break by the rules
// of Chinese text (between any two Chinese characters, never before closing or after opening
// punctuation, no single character left alone on the last line of a paragraph that has ended: a
// line feed follows it, or it ends a sentence or breaks off with a dash) and of Latin text (at
// spaces, never inside a word: its hyphens, apostrophes, quotes and an ellipsis opening it stay;
// a word breaks only when it is longer than the whole line, without a hyphen). Any text
// lays out in bounded memory and without overflow: lines are at most kMaxLineWidth pixels wide
// and at most kMaxLines are kept; the rest is cut.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text.h"

namespace engine {

/// What a layout needs of a font at one pixel size.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  /// Pixels the pen moves past the character (0 or more).
  virtual int Advance(char32_t codePoint) = 0;
  /// Pixels from one line's top to the next (1 or more).
  virtual int LineSkip() = 0;
};

/// Lines wider than this many pixels are cut there.
inline constexpr int32_t kMaxLineWidth = 1 << 20;
/// Lines past this many are cut.
inline constexpr size_t kMaxLines = 1 << 14;
/// The character that ends a line cut by TextOverflow::Ellipsis.
inline constexpr char32_t kEllipsis = 0x2026;

struct TextLayoutOptions {
  /// The box's size in pixels; a width of 0 or less sets no limit across.
  int boxWidth = 0;
  int boxHeight = 0;
  /// Whether lines break at the box's width (otherwise only at line feeds).
  bool wrap = true;
  TextOverflow overflow = TextOverflow::Overflow;
};

/// One character placed on its line.
struct PlacedGlyph {
  char32_t codePoint = 0;
  int32_t x = 0;       ///< where its pen starts, in pixels from the line's left end
  uint32_t color = 0;  ///< index into TextLayout::colors
};

/// One line: a stretch of TextLayout::glyphs.
struct LaidLine {
  size_t first = 0;
  size_t count = 0;
  int32_t width = 0;  ///< pixels from the left end to the end of its last character (spaces at its end do not count)
};

struct TextLayout {
  std::vector<Color> colors;
  std::vector<PlacedGlyph> glyphs;
  std::vector<LaidLine> lines;
  int32_t lineSkip = 0;
  int32_t width = 0;  ///< the widest line
  bool cut = false;   ///< characters were left out (an ellipsis, or past the caps)

  int64_t Height() const { return static_cast<int64_t>(lines.size()) * lineSkip; }
  /// The characters of line n as UTF-8.
  std::string LineText(size_t n) const;
};

/// Lays runs out in a box. Line feeds end lines; carriage returns and other control characters
/// are dropped, a tab is a space. A line that wraps drops the spaces at the break. With
/// TextOverflow::Ellipsis only the lines that fit the box's height are kept (at least one) and
/// no line passes its width: the last one kept, when anything was left out, ends with "…".
TextLayout LayOutText(const std::vector<TextRun>& runs, FontMetrics& metrics, const TextLayoutOptions& options);

}  // namespace engine
