#include "game/model/text_fit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "game/model/shown_text.h"

namespace GameData::Scripts::Model {
namespace {

/// Full-width glyphs for everything but ASCII, which takes half.
class NominalMetrics : public engine::FontMetrics {
 public:
  explicit NominalMetrics(int size) : size_(size) {}
  int Advance(char32_t codePoint) override { return codePoint < 0x80 ? (size_ + 1) / 2 : size_; }
  /// A line and a fifth of leading, as the game's font sets its lines.
  int LineSkip() override { return size_ * 6 / 5; }

 private:
  int size_;
};

}  // namespace

TextFit FitOf(std::string_view text, const TextBox& box) {
  NominalMetrics metrics(box.fontSize);
  engine::TextLayoutOptions options;
  options.boxWidth = box.width;
  options.boxHeight = box.height;
  const engine::TextLayout layout = engine::LayOutText({{PlainText(text), {}}}, metrics, options);
  return {layout.lines.size(), static_cast<size_t>(box.height / metrics.LineSkip())};
}

float TextWidth(std::string_view text, int fontSize) {
  if (fontSize <= 0) return 0;
  NominalMetrics metrics(fontSize);
  engine::TextLayoutOptions options;
  options.wrap = false;
  return static_cast<float>(engine::LayOutText({{PlainText(text), {}}}, metrics, options).width);
}

namespace {

/// Two units wider per glyph and a quarter of leading cover the rounding at every scale the game
/// draws at (a half pixel at half size) and the font's own line skip (1.2 of its size).
constexpr int kRoundingRoom = 2;

float LinesHigh(size_t lines, int fontSize) {
  return static_cast<float>(lines) * static_cast<float>(fontSize + kRoundingRoom) * 1.25f;
}

}  // namespace

float TextHeight(std::string_view text, float width, int fontSize) {
  if (!(width > 0) || fontSize <= 0) return 0;
  return LinesHigh(FitOf(text, {"", static_cast<int>(width), 1, fontSize + kRoundingRoom}).lines, fontSize);
}

float TextHeightAtMost(std::string_view text, float width, int fontSize) {
  if (!(width > 0) || fontSize <= 0) return 0;
  const int glyph = fontSize + kRoundingRoom;
  // Half-width glyphs count as halves; every line may lose a glyph to the breaking rules. The
  // colour tags show nothing and are stepped over where they stand.
  const size_t perLine = static_cast<size_t>(std::max(1, static_cast<int>(width) / glyph - 1)) * 2;
  size_t lines = 0, halves = 0;
  for (size_t at = 0; at <= text.size();) {
    if (at == text.size() || text[at] == '\n') {
      lines += std::max<size_t>(1, (halves + perLine - 1) / perLine);
      halves = 0;
      ++at;
      continue;
    }
    if (text[at] == '<') {
      if (const engine::ColourTag tag = engine::MatchColourTag(text.substr(at)); tag.length > 0) {
        at += tag.length;
        continue;
      }
    }
    const engine::utf8::Decoded c = engine::utf8::DecodeAt(text, at);
    halves += c.codePoint < 0x80 ? 1 : 2;
    at += c.bytes;
  }
  return LinesHigh(lines, fontSize);
}

}  // namespace GameData::Scripts::Model
