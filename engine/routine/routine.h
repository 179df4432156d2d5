#pragma once
// Frame-sliced routines on C++20 coroutines, hosted by components.
namespace engine {

class RoutineScheduler {
 public:
  /// Resumes every routine whose wait is over. Called once per frame after Update.
  void Tick();
};

}  // namespace engine
