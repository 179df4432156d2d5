#pragma once
// The engine clock: frame time, time since start, the wall clock and local time.
// Front ends advance it; nothing in the engine reads the system clock behind it.
//
// The game's time runs at a scale (1, or 0 while it is stopped: under a modal window): the frame
// time, the time since start and everything driven by them (routines' waits, tweens, physics,
// particles) follow it. The unscaled times and the wall clock always run, for what must move
// while the game's time stands (a window's own motion, a tip).
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>

namespace engine {

class Clock {
 public:
  /// Source of the wall clock in UTC milliseconds since the Unix epoch.
  using WallSource = std::function<int64_t()>;

  Clock();

  /// Moves engine time by one frame of dt seconds. Called by the frame loop.
  void Advance(float dt);

  /// Seconds of game time the last frame took (0 before the first frame; 0 while time stands).
  float DeltaTime() const { return deltaTime_; }
  /// Seconds of game time since start.
  double Time() const { return time_; }
  /// Seconds the last frame took in real time, whatever the scale.
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// Seconds of real engine time since start.
  double UnscaledTime() const { return unscaledTime_; }
  /// How fast game time runs against real time: 1 normally, 0 stopped (negative and non-finite
  /// scales count as 0). Takes effect from the next frame.
  void SetTimeScale(float scale);
  float TimeScale() const { return timeScale_; }
  /// Frames completed since start.
  int64_t FrameCount() const { return frameCount_; }

  /// Wall clock, UTC milliseconds since the Unix epoch. Safe to call from any thread (the timer
  /// thread reads it) as long as the wall source is not being replaced at the same time.
  int64_t WallMilliseconds() const;
  /// Wall clock in 100 ns ticks since 0001-01-01 (the tick count save files and timers use).
  int64_t WallTicks() const;
  /// Local broken-down time of the wall clock, in the process's time zone.
  std::tm LocalTime() const;

  /// By default the wall clock is a fixed start (SetWallStart) plus engine time, so runs are
  /// deterministic. The desktop front end installs the system clock; tests may install a fake.
  void SetWallSource(WallSource source);
  /// Start of the engine-driven wall clock, UTC milliseconds (default: the real time at construction).
  void SetWallStart(int64_t utcMilliseconds);
  /// Reads the operating system's clock; what the desktop front end installs.
  static int64_t SystemWallMilliseconds();

 private:
  float deltaTime_ = 0;
  double time_ = 0;
  float unscaledDeltaTime_ = 0;
  double unscaledTime_ = 0;
  float timeScale_ = 1;
  int64_t frameCount_ = 0;
  std::atomic<int64_t> elapsedMilliseconds_{0};  // engine time as the wall clock sees it
  std::atomic<int64_t> wallStart_;
  WallSource wallSource_;
};

}  // namespace engine
