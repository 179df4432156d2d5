#pragma once
// Platform services: data folders, clipboard, screen size, culture-aware comparison.
#include <memory>

namespace engine {

class Platform {
 public:
  virtual ~Platform() = default;
};

/// Desktop defaults: XDG data home, the working directory's Assets, an in-process clipboard.
std::unique_ptr<Platform> MakeDefaultPlatform();

}  // namespace engine
