/*
 * Draws the running scene in software onto a memory surface, then gives the picture out as a PNG
 * or as single pixels. Render builds the surface, its renderer and the CanvasRenderer on first use
 * or after a change of screen size; later calls reuse them. SavePng and PixelAt read what the last
 * Render left and depend on its drawn flag. WriteScreenshot runs the whole path once with a
 * renderer of its own.
 */
#include "engine/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "engine/core/log.h"
#include "engine/platform/file_io.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/sdl/canvas_renderer.h"

namespace engine {
namespace {

/// An SDL stream that appends whatever is written to *out, so an encoded picture can be written
/// to its file whole (WriteFileAtomic) rather than into the file as it is made.
SDL_RWops* StringStream(std::string* out) {
  // The stream borrows out: the string must outlive it, and closing frees the stream alone.
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = out;
  rw->size = [](SDL_RWops* ctx) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size()); };
  rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
    // Only "where am I": the encoder writes front to back.
    if (offset != 0 || whence != RW_SEEK_CUR) return SDL_SetError("the picture stream cannot seek");
    return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  // SDL counts objects here, not bytes: size 4 and count 10 append 40 bytes and return 10.
  rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
    static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
  };
  rw->close = [](SDL_RWops* ctx) -> int {
    SDL_FreeRW(ctx);
    return 0;
  };
  return rw;
}

}  // namespace

/// The surface drawn on and the software renderer that draws on it.
struct OffscreenRenderer::Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool drawn = false;

  // The renderer draws into the surface, so it is destroyed first; either may still be null when
  // Render gave up halfway.
  ~Target() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

OffscreenRenderer::OffscreenRenderer() = default;

OffscreenRenderer::~OffscreenRenderer() {
  // Its textures belong to the target's renderer: they go first.
  canvases_.reset();
  target_.reset();
}

bool OffscreenRenderer::Render() {
  if (!Runtime::Exists()) {
    Log::Error("OffscreenRenderer: there is no running scene to draw");
    return false;
  }
  const Platform& platform = Runtime::Get().GetPlatform();
  int w = platform.ScreenWidth(), h = platform.ScreenHeight();
  if (!target_ || target_->surface->w != w || target_->surface->h != h) {
    canvases_.reset();
    target_ = std::make_unique<Target>();
    target_->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    target_->renderer = target_->surface ? SDL_CreateSoftwareRenderer(target_->surface) : nullptr;
    if (!target_->renderer) {
      Log::Error("OffscreenRenderer: cannot make a " + std::to_string(w) + " x " + std::to_string(h) +
                 " drawing surface: " + SDL_GetError());
      // A target that is kept has both surface and renderer, which the size check above relies on;
      // dropping a half-made one also lets the next Render try again.
      target_.reset();
      return false;
    }
    canvases_ = std::make_unique<CanvasRenderer>(target_->renderer);
  }
  canvases_->Render();
  // SDL may queue draw commands; presenting runs them, so the surface holds the finished picture
  // before drawn is set.
  SDL_RenderPresent(target_->renderer);
  target_->drawn = true;
  return true;
}

bool OffscreenRenderer::SavePng(const std::string& file, std::string* error) const {
  auto fail = [error](const std::string& why) {
    if (error) {
      *error = why;
    } else {
      Log::Error("OffscreenRenderer: " + why);
    }
    return false;
  };
  if (!target_ || !target_->drawn) return fail("nothing was drawn yet to write to \"" + file + "\"");
  std::string png, why;
  // The 1 makes SDL_image close the stream, which frees it through the close callback; png keeps
  // the bytes.
  if (IMG_SavePNG_RW(target_->surface, StringStream(&png), 1) != 0) {
    return fail("cannot encode the picture for \"" + file + "\": " + IMG_GetError());
  }
  if (!WriteFileAtomic(file, png, &why)) return fail(why);
  return true;
}

Color OffscreenRenderer::PixelAt(int x, int y) const {
  if (!target_ || !target_->drawn) return Color::Black();
  SDL_Surface* s = target_->surface;
  // Surface rows run top down while y runs bottom up: at height 720, y 0 reads row 719 and y 719
  // reads row 0.
  int row = s->h - 1 - y;
  if (x < 0 || x >= s->w || row < 0 || row >= s->h) return Color::Black();
  // pitch is the row length in bytes, padding included, so a quarter of it is the step in 32-bit
  // pixels.
  uint32_t pixel = static_cast<const uint32_t*>(s->pixels)[row * (s->pitch / 4) + x];
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool WriteScreenshot(const std::string& file, std::string* error) {
  OffscreenRenderer renderer;
  if (!renderer.Render()) {
    if (error) *error = "the scene could not be drawn for \"" + file + "\"";
    return false;
  }
  return renderer.SavePng(file, error);
}

}  // namespace engine
