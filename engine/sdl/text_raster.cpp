#include "engine/sdl/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace engine {
namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Fonts of this many sizes stay open; past that the cache starts over.
constexpr size_t kMaxOpenSizes = 16;

// Characters a line may break before and after (Chinese, Japanese and Korean scripts, their
// punctuation and full-width forms, and the dashes, quotes and ellipsis Chinese text uses).
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF) ||
         c == 0x2014 || c == 0x2026 || (c >= 0x2018 && c <= 0x201F);
}

// Closing punctuation: never the first character of a line.
bool NoBreakBefore(char32_t c) {
  static constexpr std::u32string_view kClosers = U"、。，．：；！？）］｝」』》〉】〕〗”’…—·・％,.!?;:)]}%";
  return kClosers.find(c) != std::u32string_view::npos;
}

// Opening punctuation: never the last character of a line.
bool NoBreakAfter(char32_t c) {
  static constexpr std::u32string_view kOpeners = U"（［｛「『《〈【〔〖“‘([{";
  return kOpeners.find(c) != std::u32string_view::npos;
}

// The smallest piece of text a line may not break inside: a Latin word, one Chinese character
// (with any punctuation glued to it), a space or a line feed.
struct Unit {
  enum class Kind { Word, Space, LineFeed } kind = Kind::Word;
  std::vector<LinePiece> parts;  // x unused here
  int width = 0;
};

void AppendPart(std::vector<LinePiece>& parts, std::string_view text, Color color) {
  if (!parts.empty() && parts.back().color == color) {
    parts.back().text += text;
  } else {
    parts.push_back({std::string(text), color, 0});
  }
}

std::vector<Unit> SplitUnits(const std::vector<TextRun>& runs) {
  std::vector<Unit> units;
  Unit current;
  bool currentEndsBreakable = false;  // its last character lets a line break after it
  bool glueNext = false;              // its last character is opening punctuation
  auto flush = [&] {
    if (!current.parts.empty()) units.push_back(std::move(current));
    current = Unit{};
  };
  for (const TextRun& run : runs) {
    std::string_view text = run.text;
    for (size_t i = 0; i < text.size();) {
      const utf8::Decoded decoded = utf8::DecodeAt(text, i);
      const char32_t c = decoded.codePoint;
      std::string_view bytes = text.substr(i, decoded.bytes);
      i += decoded.bytes;
      if (c == '\r') continue;
      if (c == '\n' || c == ' ' || c == '\t') {
        flush();
        Unit u;
        u.kind = c == '\n' ? Unit::Kind::LineFeed : Unit::Kind::Space;
        if (c != '\n') AppendPart(u.parts, " ", run.color);
        units.push_back(std::move(u));
        currentEndsBreakable = glueNext = false;
        continue;
      }
      bool glue = glueNext || NoBreakBefore(c);
      if (glue && current.parts.empty() && !units.empty() && units.back().kind == Unit::Kind::Word) {
        current = std::move(units.back());
        units.pop_back();
      }
      if (!glue && (BreaksAnywhere(c) || currentEndsBreakable)) flush();
      AppendPart(current.parts, bytes, run.color);
      currentEndsBreakable = BreaksAnywhere(c);
      glueNext = NoBreakAfter(c);
    }
  }
  flush();
  return units;
}

// The "over" operator on straight (not premultiplied) ARGB pixels.
uint32_t Over(uint32_t src, uint32_t dst) {
  uint32_t sa = src >> 24, da = dst >> 24;
  if (sa == 255 || da == 0) return src;
  if (sa == 0) return dst;
  uint32_t outA = sa + da * (255 - sa) / 255;
  auto channel = [&](int shift) {
    uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    return ((s * sa + d * da * (255 - sa) / 255) / outA) & 0xFF;
  };
  return (outA << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Composes an ARGB8888 glyph surface onto an ARGB8888 target at (x, y), clipped to the target.
void ComposeOnto(SDL_Surface* target, const SDL_Surface* glyphs, int x, int y) {
  for (int row = 0; row < glyphs->h; ++row) {
    int ty = y + row;
    if (ty < 0 || ty >= target->h) continue;
    const auto* src =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(glyphs->pixels) + row * glyphs->pitch);
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + ty * target->pitch);
    for (int col = 0; col < glyphs->w; ++col) {
      int tx = x + col;
      if (tx >= 0 && tx < target->w) dst[tx] = Over(src[col], dst[tx]);
    }
  }
}

bool FindWithFontconfig(std::string* path, long* index) {
  // A configuration of our own, dropped afterwards: the process keeps no fontconfig state.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  bool found = false;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn"))) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    FcLangSet* langs = nullptr;
    FcChar8* file = nullptr;
    int fileIndex = 0;
    // The best match may be any font at all when no installed one covers the language.
    if (match && FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) != FcLangDifferentLang &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      *path = reinterpret_cast<const char*>(file);
      *index = FcPatternGetInteger(match, FC_INDEX, 0, &fileIndex) == FcResultMatch ? fileIndex : 0;
      found = true;
    }
    if (match) FcPatternDestroy(match);
  }
  FcConfigDestroy(config);
  return found;
}

}  // namespace

TextRaster::TextRaster() {
  if (TTF_Init() != 0) {
    Log::Error(std::string("TextRaster: SDL_ttf could not start (") + TTF_GetError() + "); texts are not drawn");
    return;
  }
  ttfReady_ = true;
  std::error_code ec;
  if (FindWithFontconfig(&fontPath_, &fontIndex_) && std::filesystem::exists(fontPath_, ec)) return;
  fontIndex_ = 0;
  const char* env = std::getenv("NOLT_FONT");
  if (env && *env && std::filesystem::exists(env, ec)) {
    fontPath_ = env;
  } else if (std::filesystem::exists(kFallbackFont, ec)) {
    fontPath_ = kFallbackFont;
  } else {
    fontPath_.clear();
    Log::Error(
        "TextRaster: no font with Chinese glyphs was found (install fonts-wqy-microhei or set NOLT_FONT); texts are "
        "not drawn");
  }
}

TextRaster::~TextRaster() {
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  if (ttfReady_) TTF_Quit();
}

TTF_Font* TextRaster::Font(int pixelSize) {
  if (!ttfReady_ || fontPath_.empty() || pixelSize < 1) return nullptr;
  if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
  if (fonts_.size() >= kMaxOpenSizes) {
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
  }
  TTF_Font* font = TTF_OpenFontIndex(fontPath_.c_str(), pixelSize, fontIndex_);
  if (!font) {
    if (!reportedFontError_) Log::Error("TextRaster: cannot open the font " + fontPath_ + ": " + TTF_GetError());
    reportedFontError_ = true;
    return nullptr;
  }
  fonts_[pixelSize] = font;
  return font;
}

int TextRaster::Measure(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : 0;
}

int TextRaster::LineSkip(int pixelSize) {
  TTF_Font* font = Font(pixelSize);
  return font ? TTF_FontLineSkip(font) : 0;
}

std::vector<TextLine> TextRaster::Layout(const std::vector<TextRun>& runs, int pixelSize, int wrapWidth) {
  std::vector<TextLine> lines;
  TTF_Font* font = Font(pixelSize);
  if (!font) return lines;
  TextLine line;
  int x = 0;
  bool wrapped = false;  // the line under construction began at a wrap, not at a line feed
  auto place = [&](const LinePiece& part, int width) {
    if (!line.pieces.empty() && line.pieces.back().color == part.color) {
      line.pieces.back().text += part.text;
    } else {
      line.pieces.push_back({part.text, part.color, x});
    }
    x += width;
  };
  auto finish = [&](bool byWrap) {
    lines.push_back(std::move(line));
    line = TextLine{};
    x = 0;
    wrapped = byWrap;
  };
  for (Unit& unit : SplitUnits(runs)) {
    if (unit.kind == Unit::Kind::LineFeed) {
      finish(false);
      continue;
    }
    for (LinePiece& part : unit.parts) unit.width += Measure(font, part.text);
    if (unit.kind == Unit::Kind::Space) {
      if (line.pieces.empty() && wrapped) continue;  // a wrapped line does not start with a space
      if (wrapWidth > 0 && x + unit.width > wrapWidth && x > 0) {
        finish(true);
        continue;
      }
      place(unit.parts.front(), unit.width);
      continue;
    }
    if (wrapWidth > 0 && x + unit.width > wrapWidth && x > 0) finish(true);
    if (wrapWidth > 0 && unit.width > wrapWidth) {
      // Longer than a whole line: it breaks between any two characters.
      for (const LinePiece& part : unit.parts) {
        for (size_t i = 0; i < part.text.size();) {
          const size_t bytes = utf8::DecodeAt(part.text, i).bytes;
          LinePiece one{part.text.substr(i, bytes), part.color, 0};
          i += bytes;
          int w = Measure(font, one.text);
          if (x + w > wrapWidth && x > 0) finish(true);
          place(one, w);
          line.width = x;
        }
      }
      continue;
    }
    for (const LinePiece& part : unit.parts) place(part, Measure(font, part.text));
    line.width = x;  // trailing spaces do not count
  }
  if (!line.pieces.empty() || !lines.empty()) lines.push_back(std::move(line));
  return lines;
}

SDL_Surface* TextRaster::Draw(const std::vector<TextLine>& lines, int pixelSize, LineAlign align) {
  TTF_Font* font = Font(pixelSize);
  if (!font || lines.empty()) return nullptr;
  int width = 0;
  for (const TextLine& l : lines) width = std::max(width, l.width);
  int skip = TTF_FontLineSkip(font);
  int height = skip * static_cast<int>(lines.size());
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!target) {
    Log::Error(std::string("TextRaster: cannot make a text image: ") + SDL_GetError());
    return nullptr;
  }
  SDL_FillRect(target, nullptr, 0);
  for (size_t n = 0; n < lines.size(); ++n) {
    const TextLine& l = lines[n];
    int offset = align == LineAlign::Left ? 0 : align == LineAlign::Center ? (width - l.width) / 2 : width - l.width;
    for (const LinePiece& piece : l.pieces) {
      auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
      SDL_Color c{to8(piece.color.r), to8(piece.color.g), to8(piece.color.b), to8(piece.color.a)};
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, piece.text.c_str(), c);
      if (!glyphs) continue;  // only blanks, or nothing the font can draw
      SDL_Surface* argb = glyphs->format->format == SDL_PIXELFORMAT_ARGB8888
                              ? glyphs
                              : SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
      if (argb) ComposeOnto(target, argb, offset + piece.x, static_cast<int>(n) * skip);
      if (argb != glyphs) SDL_FreeSurface(argb);
      SDL_FreeSurface(glyphs);
    }
  }
  return target;
}

}  // namespace engine
