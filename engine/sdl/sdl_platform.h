#pragma once
// The desktop platform services: the system clipboard through SDL; the rest as on every front end.
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/platform.h"

namespace engine {

class SdlPlatform final : public Platform {
 public:
  /// The system clipboard's text; the last text this process set when SDL video is not running
  /// or the clipboard cannot be read.
  std::string GetClipboardText() const override;
  /// Puts the text on the system clipboard (and keeps it in the process as well).
  void SetClipboardText(std::string_view text) override;
};

}  // namespace engine
