#pragma once
// The desktop platform services: the system clipboard and the window's fullscreen state through
// SDL; the rest as on every front end.
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/platform.h"

struct SDL_Window;

namespace engine {

class SdlPlatform final : public Platform {
 public:
  /// The system clipboard's text; the last text this process set when SDL video is not running
  /// or the clipboard cannot be read.
  std::string GetClipboardText() const override;
  /// Puts the text on the system clipboard (and keeps it in the process as well).
  void SetClipboardText(std::string_view text) override;
  /// Puts the window on the desktop's resolution (SDL's desktop fullscreen) or back to a window.
  void SetFullscreen(bool fullscreen) override;
  /// The window the fullscreen state applies to; null: none yet (the wish is kept for it).
  void SetWindow(SDL_Window* window);

 private:
  SDL_Window* window_ = nullptr;
};

}  // namespace engine
