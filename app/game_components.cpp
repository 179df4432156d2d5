#include "app/game_components.h"

#include "engine/core/component_registry.h"
#include "game/service/timer_svc.h"

namespace GameData::Scripts {

void RegisterGameComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<Service::TimerSvc>();
}

}  // namespace GameData::Scripts
