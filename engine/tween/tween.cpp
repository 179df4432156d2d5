#include "engine/tween/tween.h"

namespace engine {
void TweenManager::Tick(float dt) {}
}  // namespace engine
