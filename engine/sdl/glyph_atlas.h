#pragma once
// The characters texts are drawn with, each drawn once per pixel size into a few shared textures
// (pages), so what text costs in memory is bounded by the characters on screen, not by the
// length of the texts.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class TextRaster;

class GlyphAtlas {
 public:
  /// Where one character's image is: a rectangle of a page, placed from the pen and the line's top.
  struct Glyph {
    SDL_Texture* page = nullptr;  ///< null: nothing to draw (no ink, or no room)
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, top = 0;
  };

  /// Side of a page, in pixels.
  static constexpr int kPageSide = 1024;
  /// Pages kept from one frame to the next; past that, every glyph goes at the next frame.
  static constexpr size_t kKeptPages = 8;
  /// Pages never exceed this: what does not fit is not drawn.
  static constexpr size_t kMaxPages = 16;

  /// Draws pages on target with the raster's font; both stay the caller's.
  GlyphAtlas(SDL_Renderer* target, TextRaster& raster);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  /// The character at that pixel size, drawn into a page the first time it is asked for.
  const Glyph& Find(int pixelSize, char32_t codePoint);
  /// Called between frames: lets every glyph and page go when more than kKeptPages are held;
  /// true when it did (whatever was drawn with them must be drawn again).
  bool StartFrame();

  /// Whether the texture is one of the pages.
  bool Holds(const SDL_Texture* texture) const;
  size_t PageCount() const { return pages_.size(); }
  size_t GlyphCount() const { return glyphs_.size(); }
  /// Bytes of texture the pages hold.
  int64_t Bytes() const { return static_cast<int64_t>(pages_.size()) * kPageSide * kPageSide * 4; }

 private:
  struct Shelf {
    int y, height, x;
  };
  struct Page {
    SDL_Texture* texture;
    std::vector<Shelf> shelves;
    int used;  // rows taken by shelves
  };
  /// Finds room for a w × h image; false when the pages are full.
  bool Place(int w, int h, Page** page, int* x, int* y);

  SDL_Renderer* target_;
  TextRaster& raster_;
  std::vector<Page> pages_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  bool reportedFull_ = false;
};

}  // namespace engine
