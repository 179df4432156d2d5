#include "engine/routine/routine.h"

namespace engine {
void RoutineScheduler::Tick() {}
}  // namespace engine
