#include "engine/ui/event_system.h"

namespace engine {
void EventSystem::ProcessCurrent(Input&) {}
}  // namespace engine
