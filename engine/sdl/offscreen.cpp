#include "engine/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/sdl/canvas_renderer.h"

namespace engine {

/// The surface drawn on and the software renderer that draws on it.
struct OffscreenRenderer::Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool drawn = false;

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
      target_.reset();
      return false;
    }
    canvases_ = std::make_unique<CanvasRenderer>(target_->renderer);
  }
  canvases_->Render();
  SDL_RenderPresent(target_->renderer);
  target_->drawn = true;
  return true;
}

bool OffscreenRenderer::SavePng(const std::string& file) const {
  if (!target_ || !target_->drawn) {
    Log::Error("OffscreenRenderer: nothing was drawn yet to write to " + file);
    return false;
  }
  if (IMG_SavePNG(target_->surface, file.c_str()) != 0) {
    Log::Error("OffscreenRenderer: cannot write " + file + ": " + IMG_GetError());
    return false;
  }
  return true;
}

Color OffscreenRenderer::PixelAt(int x, int y) const {
  if (!target_ || !target_->drawn) return Color::Black();
  SDL_Surface* s = target_->surface;
  int row = s->h - 1 - y;
  if (x < 0 || x >= s->w || row < 0 || row >= s->h) return Color::Black();
  uint32_t pixel = static_cast<const uint32_t*>(s->pixels)[row * (s->pitch / 4) + x];
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool WriteScreenshot(const std::string& file) {
  OffscreenRenderer renderer;
  return renderer.Render() && renderer.SavePng(file);
}

}  // namespace engine
