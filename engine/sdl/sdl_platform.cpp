/*
 * Ties the clipboard and fullscreen state of the base Platform to SDL. The base class's own
 * clipboard takes over while SDL's video is not running or when reading the system's fails.
 */
#include "engine/sdl/sdl_platform.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

std::string SdlPlatform::GetClipboardText() const {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return Platform::GetClipboardText();
  char* text = SDL_GetClipboardText();
  if (!text) {
    Log::Warning(std::string("SdlPlatform: cannot read the system clipboard: ") + SDL_GetError());
    return Platform::GetClipboardText();
  }
  std::string result(text);
  SDL_free(text);
  return result;
}

void SdlPlatform::SetClipboardText(std::string_view text) {
  // Stored in the base first, so GetClipboardText has this text to fall back on.
  Platform::SetClipboardText(text);
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  // Copied into a string because a string_view need not end in a zero.
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
    Log::Warning(std::string("SdlPlatform: cannot write the system clipboard: ") + SDL_GetError());
  }
}

void SdlPlatform::SetWindow(SDL_Window* window) {
  window_ = window;
  // Applies a fullscreen state that is already set to the new window.
  if (window_ && Fullscreen()) SetFullscreen(true);
}

void SdlPlatform::SetFullscreen(bool fullscreen) {
  if (window_ && SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("SdlPlatform: cannot ") + (fullscreen ? "go fullscreen" : "leave fullscreen") + ": " +
                 SDL_GetError());
    return;
  }
  // Reached without a window too; after a failed switch the recorded state stays as it was.
  Platform::SetFullscreen(fullscreen);
}

}  // namespace engine
