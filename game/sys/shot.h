#pragma once
// What the stage asks of a barrage shot it fires: what to fly at. The shot's controller
// implements it, so the stage fires shots without knowing the controller.
namespace engine {
class SceneObject;
}

namespace GameData::Scripts::Sys {

class Shot {
 public:
  virtual ~Shot() = default;
  /// Flies at target on a curve whose centre lies offset world units below the midpoint.
  virtual void Aim(engine::SceneObject* target, float offset) = 0;
};

}  // namespace GameData::Scripts::Sys
