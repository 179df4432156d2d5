#include "engine/asset/asset_system.h"

namespace engine {
void AssetSystem::Tick() {}
}  // namespace engine
