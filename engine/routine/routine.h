#pragma once
// Frame-sliced routines on C++20 coroutines, hosted by components.
//
//   Routine TipWnd::Dealy() {
//     co_await WaitSeconds(1);
//     ...
//   }
//   dealyId = StartRoutine(this, Dealy());
//
// A routine runs synchronously up to its first wait, then is resumed by the scheduler after
// Update each frame once its wait is over. It ends when its body returns, when it is stopped,
// when an exception escapes it (logged) or when its host is destroyed, disabled or deactivated
// (checked at each tick): its coroutine frame is destroyed and it is never resumed again.
// Routines may co_await another Routine, which then runs inline as part of the same routine.
#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/object.h"

namespace engine {

class Component;
class World;

/// Something a routine can wait for; asset requests derive from it.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  /// True once the operation has finished (successfully or not).
  virtual bool IsDone() const = 0;
};

/// Identifies a started routine; 0 means none.
using RoutineId = int;

namespace routine_internal {
struct Entry;
struct Scheduler;
}

/// The return type of a routine coroutine. Move-only; it owns the coroutine until it is started.
/// @warning A coroutine lambda's captures live in the lambda object, not in the routine: make
/// routines of member functions or free functions taking their data by value.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    routine_internal::Entry* entry = nullptr;   // the scheduler record of the routine it runs in
    std::coroutine_handle<> parent;             // the routine awaiting this one, if nested
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle self) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Whether this holds a coroutine not yet handed to the scheduler.
  bool Valid() const { return static_cast<bool>(handle_); }

  /// Awaiting a routine runs it inline, to its end, inside the awaiting routine.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() && noexcept { return {handle_}; }

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

/// What a routine is waiting for.
enum class RoutineWait { None, NextFrame, Seconds, RealSeconds, Until, Operation };

/// Awaitable returned by the wait functions below; use only with co_await inside a Routine.
struct RoutineAwaiter {
  RoutineWait kind = RoutineWait::None;
  float seconds = 0;
  std::function<bool()> until;
  std::shared_ptr<AsyncOperation> operation;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle awaiting) noexcept;
  void await_resume() const noexcept {}
};

/// Resumes in the next frame's routine tick.
RoutineAwaiter NextFrame();
/// Resumes at the first tick at which seconds of engine time have passed since the wait began
/// (at the earliest at the next tick).
RoutineAwaiter WaitSeconds(float seconds);
/// The same in real time: it runs out also while the game's time stands (Clock::SetTimeScale).
RoutineAwaiter WaitRealSeconds(float seconds);
/// Resumes at the first later tick at which predicate() is true (checked once per tick).
RoutineAwaiter WaitUntil(std::function<bool()> predicate);
/// Resumes at the first later tick at which the operation is done (a null operation counts as done).
RoutineAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation);

/// Starts a routine on host, running it synchronously to its first wait. Returns its id, or 0
/// (with a logged line) when the host is null or not active and enabled, or routine is empty.
RoutineId StartRoutine(Component* host, Routine routine);
/// Stops a routine; safe on a finished or unknown id. A routine stopping itself ends at its next wait.
void StopRoutine(RoutineId id);
/// Stops every routine hosted by host.
void StopAllRoutines(Component* host);
/// Whether the routine has started and not yet ended.
bool IsRoutineRunning(RoutineId id);

/// Runs the routines of the runtime (reached through Runtime::Routines()).
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Resumes every routine whose wait is over. Called once per frame after Update.
  void Tick();

  /// See the free functions of the same names.
  RoutineId Start(Component* host, Routine routine);
  void Stop(RoutineId id);
  void StopAll(Component* host);
  bool IsRunning(RoutineId id) const;
  /// Number of routines started and not yet ended.
  size_t RunningCount() const;

 private:
  std::unique_ptr<routine_internal::Scheduler> impl_;
};

}  // namespace engine
