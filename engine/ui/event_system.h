#pragma once
// Routes pointer input to the topmost raycast target.
namespace engine {

class Input;

class EventSystem {
 public:
  /// Turns this frame's pointer input into notices through the current event system, if any.
  static void ProcessCurrent(Input& input);
};

}  // namespace engine
