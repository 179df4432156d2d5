#include "game/model/text_fit.h"

#include <string>
#include <vector>

#include "engine/ui/text_layout.h"
#include "game/model/text_util.h"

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
  const engine::TextLayout layout = engine::LayOutText({{NoltFramework::Util::TextUtil::PlainText(text), {}}}, metrics, options);
  return {layout.lines.size(), static_cast<size_t>(box.height / metrics.LineSkip())};
}

}  // namespace GameData::Scripts::Model
