// libFuzzer target for texts: the colour markup of a text control and the layout of its runs in a
// box. The first four bytes choose the box, the font size and the modes; the rest is the text.
// What must hold: the runs join to the visible text; the layout keeps within its caps, every line
// of two or more characters fits a wrapping box, the characters laid out are those of the text in
// order (all of them unless it says it cut some), and an ellipsis keeps to the lines the box holds.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace engine;

// Advances that vary by character, some zero, one absurd, as real fonts' can.
class HashedMetrics : public FontMetrics {
 public:
  explicit HashedMetrics(int skip) : skip_(skip) {}
  int Advance(char32_t c) override {
    if (c == 0x2603) return 1 << 30;  // a snowman wider than any screen
    return static_cast<int>((c * 2654435761u) >> 27);  // 0 to 31
  }
  int LineSkip() override { return skip_; }

 private:
  int skip_;
};

bool IsSpace(char32_t c) { return c == ' '; }

// The characters a layout may show, in order: the runs' characters as the layout reads them.
std::vector<char32_t> Shown(const std::vector<TextRun>& runs) {
  std::vector<char32_t> out;
  for (const TextRun& run : runs) {
    for (size_t i = 0; i < run.text.size();) {
      const utf8::Decoded d = utf8::DecodeAt(run.text, i);
      i += d.bytes;
      const char32_t c = d.codePoint;
      const bool dropped = c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200C && c <= 0x200F) ||
                           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF ||
                           c == 0x2028 || c == 0x2029;
      if (!dropped && !IsSpace(c)) out.push_back(c);
    }
  }
  return out;
}

void CheckLayout(const std::vector<TextRun>& runs, HashedMetrics& metrics, const TextLayoutOptions& options) {
  const TextLayout layout = LayOutText(runs, metrics, options);
  if (layout.lines.size() > kMaxLines || layout.width > kMaxLineWidth || layout.width < 0) __builtin_trap();
  std::vector<char32_t> laidOut;
  size_t next = 0;
  for (const LaidLine& line : layout.lines) {
    if (line.first != next || line.first + line.count > layout.glyphs.size()) __builtin_trap();
    next = line.first + line.count;
    int ink = 0;
    int32_t lead = 0;  // the width of the spaces a paragraph's first line starts with
    for (size_t k = line.first; k < next; ++k) {
      const PlacedGlyph& g = layout.glyphs[k];
      if (g.x < 0 || g.x > kMaxLineWidth || g.color >= layout.colors.size()) __builtin_trap();
      if (k > line.first && g.x < layout.glyphs[k - 1].x) __builtin_trap();
      if (IsSpace(g.codePoint)) {
        if (ink == 0) lead = g.x + metrics.Advance(g.codePoint);
        continue;
      }
      ++ink;
      laidOut.push_back(g.codePoint);
    }
    const int32_t box = std::min(options.boxWidth, kMaxLineWidth);
    if (options.wrap && options.boxWidth > 0 && ink > 1 && line.width - lead > box) __builtin_trap();
  }
  if (next != layout.glyphs.size()) __builtin_trap();
  const std::vector<char32_t> source = Shown(runs);
  if (options.overflow == TextOverflow::Overflow) {
    // All of the text, or (cut past the caps) some of it, in order.
    if (!layout.cut && laidOut != source) __builtin_trap();
    size_t at = 0;
    for (char32_t c : laidOut) {
      while (at < source.size() && source[at] != c) ++at;
      if (at++ == source.size()) __builtin_trap();
    }
  } else {
    const size_t fit = std::max(1, options.boxHeight / std::max(1, layout.lineSkip));
    if (options.boxHeight > 0 && layout.lines.size() > fit) __builtin_trap();
    if (options.boxWidth > 0) {
      for (const LaidLine& line : layout.lines) {
        if (line.count > 1 && line.width > options.boxWidth) __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  if (size < 4) return 0;
  // Box width 0–2040 (0: no limit), height 0–1020, line skip 1–64, wrapping, overflow, rich text.
  const int boxWidth = data[0] * 8, boxHeight = data[1] * 4, skip = 1 + (data[2] & 63);
  const bool wrap = data[3] & 1, richText = data[3] & 4;
  const TextOverflow overflow = data[3] & 2 ? TextOverflow::Ellipsis : TextOverflow::Overflow;
  const std::string text(nolt::fuzz::Text(data + 4, size - 4));

  Runtime runtime;
  Text* control = runtime.GetWorld().CreateObject("txt")->AddComponent<Text>();
  control->richText = richText;
  control->color = {0.5f, 0.5f, 0.5f, 0.5f};
  control->SetText(text);
  const std::vector<TextRun> runs = control->Runs();
  std::string joined;
  for (const TextRun& run : runs) {
    if (run.text.empty()) __builtin_trap();
    joined += run.text;
  }
  if (joined != control->VisibleText() || joined.size() > text.size()) __builtin_trap();
  if ((!richText || text.find('<') == std::string::npos) && joined != text) __builtin_trap();

  HashedMetrics metrics(skip);
  CheckLayout(runs, metrics, {boxWidth, boxHeight, wrap, overflow});
  return 0;
}
