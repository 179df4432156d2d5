#pragma once
// Tweens of alpha, colour, local position and shake, with sequences.
namespace engine {

class TweenManager {
 public:
  /// Advances every running tween by dt seconds. Called once per frame after the routines.
  void Tick(float dt);
};

}  // namespace engine
