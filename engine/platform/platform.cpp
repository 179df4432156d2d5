#include "engine/platform/platform.h"

namespace engine {
std::unique_ptr<Platform> MakeDefaultPlatform() { return std::make_unique<Platform>(); }
}  // namespace engine
