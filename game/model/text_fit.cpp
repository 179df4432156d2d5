#include "game/model/text_fit.h"

#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"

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

/// The text's characters as the control shows them, the colour tags taken out.
std::string Plain(std::string_view text) {
  std::string plain;
  while (!text.empty()) {
    const engine::ColourTag tag = engine::MatchColourTag(text);
    if (tag.length > 0) {
      text.remove_prefix(tag.length);
      continue;
    }
    plain += text.front();
    text.remove_prefix(1);
  }
  return plain;
}

}  // namespace

TextFit FitOf(std::string_view text, const TextBox& box) {
  NominalMetrics metrics(box.fontSize);
  engine::TextLayoutOptions options;
  options.boxWidth = box.width;
  options.boxHeight = box.height;
  const engine::TextLayout layout = engine::LayOutText({{Plain(text), {}}}, metrics, options);
  return {layout.lines.size(), static_cast<size_t>(box.height / metrics.LineSkip())};
}

}  // namespace GameData::Scripts::Model
