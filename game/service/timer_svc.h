#pragma once
// The game's timer service: the one scene component that owns a NoltTimer and ticks it each frame.
#include <cstdint>
#include <memory>

#include "framework/util/singleton.h"
#include "framework/util/timer/nolt_timer.h"

namespace GameData::Scripts::Service {

/// Ticked from the frame loop only (no timer thread); every callback runs on the main thread.
/// The scheduler is owned here (unique_ptr) and made by InitSvc, or lazily by the first tick.
class TimerSvc : public NoltFramework::Util::MonoSingleton<TimerSvc> {
  NOLT_COMPONENT("TimerSvc")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Service.TimerSvc";
  using TimeUnit = NoltFramework::Util::Timer::TimeUnit;
  using TaskCallback = NoltFramework::Util::Timer::TaskCallback;

  /// Makes a fresh scheduler without a timer thread whose messages go to NoltLog.Log.
  void InitSvc();

  /// Queues a time task (see NoltTimer::AddTimeTask); -1 with an error line before InitSvc.
  int32_t AddTimeTask(TaskCallback callback, double delay, TimeUnit timeUnit, int32_t count);
  /// Replaces a live time task; an id that is not live is ignored.
  void ReplaceTimeTask(int32_t tid, TaskCallback callback, float delay, TimeUnit timeUnit, int32_t count);
  /// Requests deletion of a time task, applied at the next tick.
  void DelTimeTask(int32_t tid);
  /// The same as DelTimeTask.
  void DelTask(int32_t tid) { DelTimeTask(tid); }
  /// Drops every active time task (tasks added this frame stay).
  void DelAllTimeTask();
  /// The scheduler's last sampled time, milliseconds since the Unix epoch; 0 before InitSvc.
  double GetNowTime() const;

 protected:
  /// Ticks the scheduler; with none yet, warns "timer == null" and makes one first.
  void Update() override;

 private:
  bool Ready(const char* operation) const;

  std::unique_ptr<NoltFramework::Util::Timer::NoltTimer> tt_;
};

}  // namespace GameData::Scripts::Service
