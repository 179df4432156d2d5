/*
 * Init fetches the timer service, and RemoveAllChildren passes each direct child to the world's
 * Destroy, ignoring a null parent.
 */
#include "game/controller/controller.h"

#include "engine/core/world.h"

namespace GameData::Scripts::Controller {

void Controller::Init() { timerSvc = Service::TimerSvc::Instance(); }

void Controller::RemoveAllChildren(engine::SceneObject* parent) {
  if (!parent) return;
  for (engine::SceneObject* child : parent->Children()) parent->GetWorld().Destroy(child);
}

}  // namespace GameData::Scripts::Controller
