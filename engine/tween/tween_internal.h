#pragma once
// Internals shared by the tween files: what a tween drives, and how a driven tween is made.
#include <memory>
#include <random>

#include "engine/tween/tween.h"

namespace engine::tween_internal {

/// Drives one tweened value: reads its start when the tween starts, then applies progress.
class Driver {
 public:
  virtual ~Driver() = default;
  /// Reads the start value; rng is the engine's shake generator.
  virtual void Capture(std::mt19937& rng) = 0;
  /// Applies the eased progress (0 start, 1 end; may overshoot with OutBack).
  virtual void Apply(float progress) = 0;
};

/// Registers a tween of the driver on target (null: none) with the given default ease; caller
/// names the public function in log lines. Returns a null tween (logged) without a runtime or
/// when target is already gone.
Tween MakeTween(const char* caller, Ref<Object> target, std::unique_ptr<Driver> driver, float duration, Ease ease);

}  // namespace engine::tween_internal
