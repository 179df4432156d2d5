#pragma once
// The base of the scene controllers: the timer service, and a way to clear a node's children.
// No controller of the game derives from it; it is there for controllers that need timers.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/service/timer_svc.h"

namespace GameData::Scripts::Controller {

class Controller : public engine::Component {
 public:
  engine::Ref<Service::TimerSvc> timerSvc;

  /// Takes the timer service singleton.
  virtual void Init();
  /// Destroys the scene object of every child of parent (at the end of the frame).
  void RemoveAllChildren(engine::SceneObject* parent);

 protected:
  Controller() = default;
};

}  // namespace GameData::Scripts::Controller
