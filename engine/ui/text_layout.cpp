#include "engine/ui/text_layout.h"

#include <algorithm>
#include <string_view>

#include "engine/core/utf8.h"

namespace engine {
namespace {

constexpr char32_t kZeroWidthSpace = 0x200B;

// Characters a line may break before and after (Chinese, Japanese and Korean scripts, their
// punctuation and full-width forms, and the dashes, quotes and ellipsis Chinese text uses).
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF) ||
         c == 0x2014 || c == 0x2026 || (c >= 0x2018 && c <= 0x201F);
}

// Closing punctuation: never the first character of a line (the dash and the ellipsis, written
// doubled in Chinese, are never split either).
bool NoBreakBefore(char32_t c) {
  static constexpr std::u32string_view kClosers =
      U"、。，．：；！？）］｝」』》〉】〕〗〙〛”’…‥—–～·・％‰℃ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々〻,.!?;:)]}%";
  return kClosers.find(c) != std::u32string_view::npos;
}

// Opening punctuation: never the last character of a line.
bool NoBreakAfter(char32_t c) {
  static constexpr std::u32string_view kOpeners = U"（［｛「『《〈【〔〖〘〚“‘([{￥$£¥€";
  return kOpeners.find(c) != std::u32string_view::npos;
}

// Punctuation that ends a sentence (or closes a quotation or bracket around one), the dash of a
// line broken off ("你说——") among them.
bool EndsSentence(char32_t c) {
  static constexpr std::u32string_view kEnds = U"。！？…—」』”’）》.!?)\"";
  return kEnds.find(c) != std::u32string_view::npos;
}

bool IsSpace(char32_t c) { return c == ' '; }

// Characters that take no place and draw nothing (control characters, joiners, marks of
// direction, the byte-order mark); the zero-width space stays as a place to break.
bool Dropped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

bool CanBreakBetween(char32_t before, char32_t after) {
  if (NoBreakBefore(after) || NoBreakAfter(before)) return false;
  // An ellipsis that opens a Latin word ("…Then") stays with it.
  if (before == kEllipsis && !BreaksAnywhere(after)) return false;
  return before == kZeroWidthSpace || after == kZeroWidthSpace || BreaksAnywhere(before) || BreaksAnywhere(after);
}

struct Char {
  char32_t codePoint;
  uint32_t color;
  int32_t advance;
};

// The smallest piece a line does not break inside (a Latin word, one Chinese character with the
// punctuation glued to it), or a stretch of spaces.
struct Unit {
  size_t begin, end;
  int64_t width;
  bool space;
  bool lone;  // one Chinese character, with or without its punctuation
};

// A line as a stretch of the characters.
struct Span {
  size_t begin, end;
};

class Builder {
 public:
  Builder(FontMetrics& metrics, const TextLayoutOptions& options) : metrics_(metrics) {
    layout_.lineSkip = std::max(1, metrics.LineSkip());
    wrapWidth_ = options.wrap && options.boxWidth > 0 ? std::min(options.boxWidth, kMaxLineWidth) : 0;
    ellipsis_ = options.overflow == TextOverflow::Ellipsis;
    if (ellipsis_ && options.boxHeight > 0) {
      maxLines_ = std::clamp<size_t>(static_cast<size_t>(options.boxHeight / layout_.lineSkip), 1, kMaxLines);
    }
    cutWidth_ = ellipsis_ && options.boxWidth > 0 ? std::min(options.boxWidth, kMaxLineWidth) : kMaxLineWidth;
  }

  void Read(const std::vector<TextRun>& runs) {
    for (const TextRun& run : runs) {
      if (layout_.colors.empty() || layout_.colors.back() != run.color) layout_.colors.push_back(run.color);
      const auto color = static_cast<uint32_t>(layout_.colors.size() - 1);
      const std::string_view text = run.text;
      for (size_t i = 0; i < text.size();) {
        const utf8::Decoded d = utf8::DecodeAt(text, i);
        i += d.bytes;
        char32_t c = d.codePoint == '\t' ? U' ' : d.codePoint == 0x2028 || d.codePoint == 0x2029 ? U'\n' : d.codePoint;
        if (c != '\n' && Dropped(c)) continue;
        const auto advance = static_cast<int32_t>(c == '\n' || c == kZeroWidthSpace ? 0 : Advance(c));
        chars_.push_back({c, color, advance});
      }
    }
  }

  TextLayout Build() {
    size_t begin = 0;
    while (!chars_.empty() && begin <= chars_.size() && !Full()) {
      size_t end = begin;
      while (end < chars_.size() && chars_[end].codePoint != '\n') ++end;
      Paragraph(begin, end);
      begin = end + 1;
    }
    if (layout_.lines.size() > maxLines_) {
      // One line more than the box holds was laid out to know that something follows.
      layout_.glyphs.resize(layout_.lines[maxLines_].first);
      layout_.lines.resize(maxLines_);
      layout_.cut = true;
      if (!lastEndsInEllipsis_) EndWithEllipsis(layout_.lines.back());
    } else if (stopped_ || begin <= chars_.size()) {
      layout_.cut = layout_.cut || !chars_.empty();
    }
    for (const LaidLine& line : layout_.lines) layout_.width = std::max(layout_.width, line.width);
    return std::move(layout_);
  }

 private:
  bool Full() const { return layout_.lines.size() > maxLines_ || layout_.lines.size() >= kMaxLines; }

  std::vector<Unit> Units(size_t begin, size_t end) const {
    std::vector<Unit> units;
    for (size_t i = begin; i < end;) {
      Unit u{i, i + 1, chars_[i].advance, IsSpace(chars_[i].codePoint), false};
      if (u.space) {
        while (u.end < end && IsSpace(chars_[u.end].codePoint)) u.width += chars_[u.end++].advance;
      } else {
        while (u.end < end && !IsSpace(chars_[u.end].codePoint) &&
               !CanBreakBetween(chars_[u.end - 1].codePoint, chars_[u.end].codePoint)) {
          u.width += chars_[u.end++].advance;
        }
        int bases = 0;
        bool chinese = false;
        for (size_t k = u.begin; k < u.end; ++k) {
          const char32_t c = chars_[k].codePoint;
          if (NoBreakBefore(c) || NoBreakAfter(c)) continue;
          ++bases;
          chinese = BreaksAnywhere(c);
        }
        u.lone = bases == 1 && chinese;
      }
      units.push_back(u);
      i = u.end;
    }
    return units;
  }

  int64_t Width(size_t begin, size_t end) const {
    while (end > begin && IsSpace(chars_[end - 1].codePoint)) --end;
    int64_t w = 0;
    for (size_t k = begin; k < end; ++k) w += chars_[k].advance;
    return w;
  }

  void Paragraph(size_t begin, size_t end) {
    const std::vector<Unit> units = Units(begin, end);
    std::vector<Span> spans;
    Span line{begin, begin};
    int64_t x = 0;
    bool ink = false, wrapped = false;
    auto breakAt = [&](size_t at) {
      line.end = at;
      while (line.end > line.begin && IsSpace(chars_[line.end - 1].codePoint)) --line.end;
      spans.push_back(line);
      line = {at, at};
      x = 0;
      ink = false;
      wrapped = true;
    };
    // Lines past what will be kept are not worth breaking.
    const size_t limit = std::min(maxLines_ + 1, kMaxLines) - std::min(layout_.lines.size(), kMaxLines);
    for (const Unit& u : units) {
      if (spans.size() >= limit) {
        stopped_ = true;
        break;
      }
      if (u.space) {
        if (!ink && wrapped) {
          line.begin = u.end;  // a wrapped line does not start with spaces
        } else {
          x += u.width;
        }
        continue;
      }
      if (wrapWidth_ > 0 && ink && x + u.width > wrapWidth_) breakAt(u.begin);
      if (wrapWidth_ > 0 && u.width > wrapWidth_) {
        // Longer than a whole line: it breaks between any two characters.
        for (size_t k = u.begin; k < u.end; ++k) {
          if (ink && x + chars_[k].advance > wrapWidth_) breakAt(k);
          x += chars_[k].advance;
          ink = true;
        }
        continue;
      }
      x += u.width;
      ink = true;
    }
    if (spans.size() >= limit) {
      for (const Span& span : spans) Emit(span);
      return;
    }
    line.end = end;
    spans.push_back(line);
    // The text's last paragraph counts as ended once it ends a sentence: a text typed out a
    // character at a time does not make a character hop down and back up at each line's start.
    const bool ended = end < chars_.size() || (end > begin && EndsSentence(chars_[end - 1].codePoint));
    if (spans.size() >= 2 && ended) KeepCompanyForLoneLast(units, spans);
    for (const Span& span : spans) {
      if (Full()) {
        stopped_ = true;
        return;
      }
      Emit(span);
    }
  }

  // A paragraph's last line never holds a single Chinese character alone: the last piece of the
  // line before comes down to keep it company, when that line keeps one of its own.
  void KeepCompanyForLoneLast(const std::vector<Unit>& units, std::vector<Span>& spans) const {
    Span& last = spans.back();
    Span& before = spans[spans.size() - 2];
    const Unit* lastOnly = nullptr;
    const Unit* moved = nullptr;
    const Unit* keptBefore = nullptr;
    for (const Unit& u : units) {
      if (u.space) continue;
      if (u.begin >= last.begin && u.end <= last.end) {
        if (lastOnly) return;  // more than one piece on the last line
        lastOnly = &u;
      } else if (u.begin >= before.begin && u.end <= before.end) {
        keptBefore = moved;
        moved = &u;
      }
    }
    if (!lastOnly || !lastOnly->lone || !moved || !keptBefore) return;
    if (Width(moved->begin, last.end) > wrapWidth_) return;
    before.end = moved->begin;
    while (before.end > before.begin && IsSpace(chars_[before.end - 1].codePoint)) --before.end;
    last.begin = moved->begin;
  }

  void Emit(const Span& span) {
    LaidLine line{layout_.glyphs.size(), 0, 0};
    int64_t x = 0, inkEnd = 0;
    bool tooWide = false;
    for (size_t k = span.begin; k < span.end; ++k) {
      const Char& c = chars_[k];
      if (x + c.advance > cutWidth_) {
        tooWide = true;
        break;
      }
      layout_.glyphs.push_back({c.codePoint, static_cast<int32_t>(x), c.color});
      x += c.advance;
      if (!IsSpace(c.codePoint)) inkEnd = x;
    }
    line.count = layout_.glyphs.size() - line.first;
    line.width = static_cast<int32_t>(inkEnd);
    layout_.lines.push_back(line);
    lastEndsInEllipsis_ = false;
    if (tooWide) {
      layout_.cut = true;
      if (ellipsis_) EndWithEllipsis(layout_.lines.back());
    }
  }

  // Ends the last line laid out with an ellipsis, taking characters off its end until it fits.
  void EndWithEllipsis(LaidLine& line) {
    const int64_t dots = Advance(kEllipsis);
    const uint32_t firstColor = line.count > 0 ? layout_.glyphs[line.first].color : 0;
    auto end = [&] { return layout_.glyphs.back().x + Advance(layout_.glyphs.back().codePoint); };
    while (line.count > 0) {
      const char32_t c = layout_.glyphs.back().codePoint;
      if (end() + dots <= cutWidth_ && !IsSpace(c) && !NoBreakAfter(c)) break;
      layout_.glyphs.pop_back();
      --line.count;
    }
    const int64_t x = line.count > 0 ? end() : 0;
    layout_.glyphs.push_back({kEllipsis, static_cast<int32_t>(x), line.count > 0 ? layout_.glyphs.back().color : firstColor});
    ++line.count;
    line.width = static_cast<int32_t>(x + dots);
    lastEndsInEllipsis_ = true;
  }

  int64_t Advance(char32_t c) { return std::clamp(metrics_.Advance(c), 0, kMaxLineWidth); }

  FontMetrics& metrics_;
  TextLayout layout_;
  std::vector<Char> chars_;
  int32_t wrapWidth_ = 0;
  int32_t cutWidth_ = kMaxLineWidth;
  size_t maxLines_ = kMaxLines;
  bool ellipsis_ = false;
  bool lastEndsInEllipsis_ = false;
  bool stopped_ = false;  // lines were left out past the caps
};

}  // namespace

std::string TextLayout::LineText(size_t n) const {
  std::string out;
  if (n >= lines.size()) return out;
  for (size_t k = lines[n].first; k < lines[n].first + lines[n].count; ++k) utf8::Append(out, glyphs[k].codePoint);
  return out;
}

TextLayout LayOutText(const std::vector<TextRun>& runs, FontMetrics& metrics, const TextLayoutOptions& options) {
  Builder builder(metrics, options);
  builder.Read(runs);
  return builder.Build();
}

}  // namespace engine
