/*
 * Loads the game font through SDL_ttf and serves it at whatever pixel size is asked for. Measuring
 * and drawing both go through one cache of opened sizes, so a size is opened on first use and its
 * advances are remembered with it. If SDL_ttf or the font is missing, the cache hands out null,
 * and callers get null metrics or an empty image. A drawn glyph is converted to ARGB8888, cut to
 * its visible pixels and returned with its offset from the pen.
 */
#include "engine/sdl/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/font/game_font.h"

namespace engine {
namespace {

// Fonts of this many sizes stay open; past that the cache starts over.
constexpr size_t kMaxOpenSizes = 16;

}  // namespace

/// The font opened at one pixel size, with the advances asked of it so far.
class TextRaster::SizedFont : public FontMetrics {
 public:
  explicit SizedFont(TTF_Font* font) : font_(font) {}
  ~SizedFont() override { TTF_CloseFont(font_); }
  SizedFont(const SizedFont&) = delete;
  SizedFont& operator=(const SizedFont&) = delete;

  int Advance(char32_t c) override {
    auto [it, added] = advances_.try_emplace(c, 0);
    // A glyph SDL_ttf cannot measure keeps the 0 inserted here, so it takes no width and is not
    // asked for again.
    if (added) {
      int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
      if (TTF_GlyphMetrics32(font_, c, &minX, &maxX, &minY, &maxY, &advance) == 0) it->second = std::max(0, advance);
    }
    return it->second;
  }
  int LineSkip() override { return std::max(1, TTF_FontLineSkip(font_)); }
  TTF_Font* Get() const { return font_; }

 private:
  TTF_Font* font_;
  std::unordered_map<char32_t, int> advances_;
};

TextRaster::TextRaster() {
  if (TTF_Init() != 0) {
    Log::Error(std::string("TextRaster: SDL_ttf could not start (") + TTF_GetError() + "); texts are not drawn");
    return;
  }
  ttfReady_ = true;
  if (std::optional<FontFile> font = FindGameFont()) {
    fontPath_ = font->path;
    fontIndex_ = font->index;
  } else {
    Log::Error(
        "TextRaster: no font with Chinese glyphs was found (install fonts-wqy-microhei or set NOLT_FONT); texts are "
        "not drawn");
  }
}

TextRaster::~TextRaster() {
  // The cached sizes close their fonts when destroyed, which must happen while SDL_ttf is still
  // running.
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

TextRaster::SizedFont* TextRaster::Font(int pixelSize) {
  if (!ttfReady_ || fontPath_.empty() || pixelSize < 1) return nullptr;
  if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second.get();
  // A 17th size empties the whole cache, so a pointer returned for another size dangles after this
  // call.
  if (fonts_.size() >= kMaxOpenSizes) fonts_.clear();
  TTF_Font* font = TTF_OpenFontIndex(fontPath_.c_str(), pixelSize, fontIndex_);
  if (!font) {
    if (!reportedFontError_) Log::Error("TextRaster: cannot open the font " + fontPath_ + ": " + TTF_GetError());
    reportedFontError_ = true;
    return nullptr;
  }
  return (fonts_[pixelSize] = std::make_unique<SizedFont>(font)).get();
}

FontMetrics* TextRaster::Metrics(int pixelSize) { return Font(pixelSize); }

GlyphImage TextRaster::Draw(int pixelSize, char32_t codePoint) {
  SizedFont* sized = Font(pixelSize);
  if (!sized || codePoint == ' ' || codePoint == '\n') return {};
  TTF_Font* font = sized->Get();
  SDL_Surface* drawn = TTF_RenderGlyph32_Blended(font, codePoint, SDL_Color{255, 255, 255, 255});
  if (!drawn) return {};
  SDL_Surface* argb = drawn->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? drawn
                          : SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
  // A conversion makes a second surface, so the first is freed here, also when the conversion
  // failed and argb is null.
  if (argb != drawn) SDL_FreeSurface(drawn);
  if (!argb) return {};
  // The image of one character starts at its left bearing when that is negative, else at the pen.
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  // With minX -2 and ink from column 0, left becomes -2; with minX 3 the pen offset is 0 and the
  // ink's own column gives the 3.
  const int pen = TTF_GlyphMetrics32(font, codePoint, &minX, &maxX, &minY, &maxY, &advance) == 0 ? std::min(0, minX) : 0;
  // Cut to the pixels with ink: the atlas keeps and the renderer blends only those.
  int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
  for (int y = 0; y < argb->h; ++y) {
    // Rows are pitch bytes apart, which may be more than the width times four.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * static_cast<size_t>(argb->pitch));
    for (int x = 0; x < argb->w; ++x) {
      if ((row[x] >> 24) == 0) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  // x1 is still -1 when no pixel had any alpha.
  if (x1 < 0) {
    SDL_FreeSurface(argb);
    return {};
  }
  SDL_Surface* ink = SDL_CreateRGBSurfaceWithFormat(0, x1 - x0 + 1, y1 - y0 + 1, 32, SDL_PIXELFORMAT_ARGB8888);
  if (ink) {
    SDL_Rect from{x0, y0, ink->w, ink->h};
    // Without blending the pixels are copied as they are, alpha included, instead of being mixed
    // into the empty target.
    SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(argb, &from, ink, nullptr);
  }
  SDL_FreeSurface(argb);
  if (!ink) return {};
  return {ink, pen + x0, y0};
}

}  // namespace engine
