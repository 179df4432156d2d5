#include "game/model/text_fit.h"

#include <string>
#include <vector>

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

float TextHeight(std::string_view text, float width, int fontSize) {
  if (!(width > 0) || fontSize <= 0) return 0;
  // Two units wider per glyph and a quarter of leading cover the rounding at every scale the
  // game draws at (a half pixel at half size) and the font's own line skip (1.2 of its size).
  constexpr int kRoundingRoom = 2;
  const TextFit fit = FitOf(text, {"", static_cast<int>(width), 1, fontSize + kRoundingRoom});
  return static_cast<float>(fit.lines) * static_cast<float>(fontSize + kRoundingRoom) * 1.25f;
}

}  // namespace GameData::Scripts::Model
