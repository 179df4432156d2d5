/*
 * Packs character images into shared textures and remembers where each one lies. Find answers from
 * glyphs_ when it can; otherwise it has the raster draw the character, gets a slot from Place,
 * uploads the pixels and stores the position. Characters without an image or without room are
 * stored too, with a null page, so they are not tried again until StartFrame empties the atlas.
 * Pages are never freed singly, since stored glyphs point at them.
 */
#include "engine/sdl/glyph_atlas.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/sdl/text_raster.h"

namespace engine {
namespace {

// Transparent pixels kept around each image, so a glyph drawn scaled samples none of its neighbours.
constexpr int kPadding = 1;
// Shelves are this many pixels high or a multiple of it, so glyphs of one size share them.
constexpr int kShelfStep = 8;

}  // namespace

GlyphAtlas::GlyphAtlas(SDL_Renderer* target, TextRaster& raster) : target_(target), raster_(raster) {}

GlyphAtlas::~GlyphAtlas() {
  for (Page& page : pages_) SDL_DestroyTexture(page.texture);
}

// Pages and glyphs go together, because a glyph left behind would point at a destroyed texture.
bool GlyphAtlas::StartFrame() {
  if (pages_.size() <= kKeptPages) return false;
  for (Page& page : pages_) SDL_DestroyTexture(page.texture);
  pages_.clear();
  glyphs_.clear();
  reportedFull_ = false;
  return true;
}

bool GlyphAtlas::Holds(const SDL_Texture* texture) const {
  return std::any_of(pages_.begin(), pages_.end(), [texture](const Page& page) { return page.texture == texture; });
}

bool GlyphAtlas::Place(int w, int h, Page** page, int* x, int* y) {
  // Rounded up to a multiple of 8: a height of 17 gives (17 + 7) / 8 * 8 = 24. The caller has
  // checked that w and h fit a page, so a fresh page always has room.
  const int shelfHeight = (h + kShelfStep - 1) / kShelfStep * kShelfStep;
  for (Page& p : pages_) {
    for (Shelf& shelf : p.shelves) {
      if (shelf.height != shelfHeight || shelf.x + w > kPageSide) continue;
      *page = &p, *x = shelf.x, *y = shelf.y;
      shelf.x += w;
      return true;
    }
    if (p.used + shelfHeight <= kPageSide) {
      // The new shelf starts below the rows in use, and its first free column is just past this
      // image.
      p.shelves.push_back({p.used, shelfHeight, w});
      *page = &p, *x = 0, *y = p.used;
      p.used += shelfHeight;
      return true;
    }
  }
  if (pages_.size() >= kMaxPages) return false;
  SDL_Texture* texture = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSide, kPageSide);
  if (!texture) {
    Log::Error(std::string("GlyphAtlas: cannot make a page for the text's characters: ") + SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  pages_.push_back({texture, {{0, shelfHeight, w}}, shelfHeight});
  *page = &pages_.back(), *x = 0, *y = 0;
  return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::Find(int pixelSize, char32_t codePoint) {
  // Size in the upper 32 bits, code point in the lower, so no two pairs share a key.
  const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(pixelSize)) << 32 | codePoint;
  // The entry is made before drawing, so every early return below leaves an empty glyph behind.
  // References into the map survive later insertions, but not the clear in StartFrame.
  auto [it, added] = glyphs_.try_emplace(key);
  Glyph& glyph = it->second;
  if (!added) return glyph;
  GlyphImage image = raster_.Draw(pixelSize, codePoint);
  if (!image.surface) return glyph;
  const int w = image.surface->w + 2 * kPadding, h = image.surface->h + 2 * kPadding;
  Page* page = nullptr;
  int x = 0, y = 0;
  if (w > kPageSide || h > kPageSide || !Place(w, h, &page, &x, &y)) {
    if (!reportedFull_) Log::Warning("GlyphAtlas: no room for more characters this frame; some are not drawn");
    reportedFull_ = true;
    SDL_FreeSurface(image.surface);
    return glyph;
  }
  // The padding is cleared with the image: the page's pixels start undefined.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
  // Copied row by row, since the surface's pitch is in bytes and may be larger than the visible
  // width.
  for (int row = 0; row < image.surface->h; ++row) {
    const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(image.surface->pixels) +
                                                        row * static_cast<size_t>(image.surface->pitch));
    std::copy(src, src + image.surface->w, pixels.begin() + static_cast<ptrdiff_t>((row + kPadding) * w + kPadding));
  }
  SDL_FreeSurface(image.surface);
  const SDL_Rect area{x, y, w, h};
  if (SDL_UpdateTexture(page->texture, &area, pixels.data(), w * 4) != 0) return glyph;
  // The stored rectangle leaves out the padding: a 10 x 12 image takes a 12 x 14 slot, and at slot
  // 0, 0 its glyph is at 1, 1.
  glyph = {page->texture, x + kPadding, y + kPadding, w - 2 * kPadding, h - 2 * kPadding, image.left, image.top};
  return glyph;
}

}  // namespace engine
