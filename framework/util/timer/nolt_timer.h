#pragma once
// The timer scheduler: time tasks due after a delay in wall-clock milliseconds and frame tasks due
// after a number of ticks, each run once, n times or until deleted, and named by a task id (tid).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace NoltFramework::Util::Timer {

enum class TimeUnit : int32_t { Millisecond = 0, Second = 1, Minute = 2, Hour = 3, Day = 4 };

/// What a task runs; it receives its own tid.
using TaskCallback = std::function<void(int32_t tid)>;

/// One scheduled time task, owned by the scheduler's lists.
struct TimeTask {
  /// Stores each value unchanged.
  TimeTask(int32_t tid, TaskCallback callback, double destTime, double delay, int32_t count)
      : tid(tid), destTime(destTime), callback(std::move(callback)), delay(delay), count(count) {}
  int32_t tid;
  double destTime;        // next due time, milliseconds since the Unix epoch
  TaskCallback callback;  // may be empty
  double delay;           // period in milliseconds, added to destTime after each run
  int32_t count;          // runs left: 0 = unlimited, 1 = last run, n > 1 = n runs left
};

/// One scheduled frame task, owned by the scheduler's lists.
struct FrameTask {
  /// Stores each value unchanged.
  FrameTask(int32_t tid, TaskCallback callback, int32_t destFrame, int32_t delay, int32_t count)
      : tid(tid), callback(std::move(callback)), destFrame(destFrame), delay(delay), count(count) {}
  int32_t tid;
  TaskCallback callback;
  int32_t destFrame;  // tick number at which it is due
  int32_t delay;      // period in ticks
  int32_t count;      // as TimeTask::count
};

/// Adding and deleting tasks is safe from any thread; the scheduler advances on Update, called by
/// its owner's frame loop or, when made with a non-zero interval, by its own timer thread.
///
/// Time base: the engine clock's wall clock (engine::Runtime::Get().GetClock()), so tests move time
/// by installing a fake wall source; the timer thread only paces the ticks.
///
/// Locks: the three process-wide locks guard the ids in use and the waiting and deletion lists of
/// each kind, as every scheduler in the process shares them. On top of them each scheduler has a
/// recursive tick lock held through Update and by the operations that touch the active lists
/// (Replace*, DelAllTimeTask, Reset, SetLog, SetHandle), so those are safe from any thread too and
/// callbacks may call them. A callback runs from a slot outside the list, so a callback that
/// replaces or drops its own task (or all of them) is safe.
///
/// A tick with nothing to do (no task added, replaced or deleted since the last tick, none of the
/// active ones due) takes no lock: it reads three atomics, samples the time and counts the tick.
///
/// Failures (an unknown time unit, a callback that throws) go to taskLog, or to the engine's error
/// log while no taskLog is set, so none goes unreported.
class NoltTimer {
 public:
  using LogCallback = std::function<void(const std::string& text)>;
  /// Receives every due task instead of it being run directly (to run it on a thread of choice).
  using HandleCallback = std::function<void(const TaskCallback& callback, int32_t tid)>;

  /// interval 0: ticked by the owner. interval > 0: a timer thread calls Update every interval ms
  /// until Reset or destruction. A negative interval writes an error line and starts no thread.
  explicit NoltTimer(int32_t interval);
  /// Stops and joins the timer thread: no callback runs once this returns.
  /// @warning Never destroy a scheduler from one of its own callbacks.
  ~NoltTimer();
  NoltTimer(const NoltTimer&) = delete;
  NoltTimer& operator=(const NoltTimer&) = delete;

  /// Sets the sink of the scheduler's own messages (null clears it).
  void SetLog(LogCallback log);
  /// Sets the handler that receives due tasks (null: tasks are run directly).
  void SetHandle(HandleCallback handle);
  /// Passes the text to taskLog, if set.
  void LogInfo(const std::string& info);

  /// One tick: activates waiting tasks, runs due time tasks then due frame tasks, applies the
  /// deletions requested since the last tick, frees the ids of finished tasks.
  void Update();

  /// Queues a time task due delay (in timeUnit) from now; it is activated at the next tick.
  int32_t AddTimeTask(TaskCallback callback, double delay, TimeUnit timeUnit, int32_t count);
  /// Requests deletion of a time task; applied at the next tick, after that tick's runs.
  void DelTimeTask(int32_t tid);
  /// Replaces a live (active or waiting) time task in place, due delay from now; false and nothing
  /// added when the tid is not live. The delay is converted in single precision.
  bool ReplaceTimeTask(int32_t tid, TaskCallback callback, float delay, TimeUnit timeUnit, int32_t count);
  /// Drops every active time task. Waiting tasks, requested deletions and frame tasks stay, and
  /// the dropped tasks' ids stay reserved until Reset.
  void DelAllTimeTask();

  /// Queues a frame task due delay ticks from the current tick; activated at the next tick.
  int32_t AddFrameTask(TaskCallback callback, int32_t delay, int32_t count);
  /// Requests deletion of a frame task; applied at the next tick, after that tick's runs.
  void DelFrameTask(int32_t tid);
  /// Replaces a live frame task in place, due delay ticks from now; false when the tid is not live.
  bool ReplaceFrameTask(int32_t tid, TaskCallback callback, int32_t delay, int32_t count);

  /// Stops the timer thread, then empties every task list and the ids, clears taskLog and restarts
  /// the ids from 1. The tick counter, the time, the handle and requested deletions are kept.
  void Reset();

  /// The engine wall clock in milliseconds since the Unix epoch (with the sub-millisecond part);
  /// the last sampled time, with one error line, while no engine runtime is alive.
  double GetUTCMilliseconds();
  /// The time last sampled (at each tick, AddTimeTask and ReplaceTimeTask).
  double GetMillisecondsTime() const { return nowTime_.load(); }
  /// The sampled time as local broken-down time.
  std::tm GetLocalDateTime() const;
  /// The number in decimal, with "0" in front of any value not above 9 (7 → 07, 0 → 00, 10 → 10).
  static std::string GetTimeStr(int32_t time);
  /// Hour, minute and second of the local time as HH:mm:ss.
  std::string GetLocalTimeStr() const;
  /// The local year of the sampled time.
  int32_t GetYear() const;
  /// The local month of the sampled time, 1–12.
  int32_t GetMonth() const;
  /// The local day of the month of the sampled time, 1–31.
  int32_t GetDay() const;
  /// The local day of week of the sampled time, Sunday = 0 … Saturday = 6.
  int32_t GetWeek() const;

  /// The id after last that is not in inUse: counts up by one, and after 2147483646 comes 0.
  static int32_t NextTid(int32_t last, const std::vector<int32_t>& inUse);

 private:
  // The task slot whose callback is running, so list changes made by that callback are noticed.
  struct RunningSlot {
    const void* list = nullptr;
    size_t index = 0;
    bool invalidated = false;
  };

  int32_t GetTid();
  void RecycleTid();
  /// The tick when it has nothing to do: moves the time and the tick counter; false (nothing
  /// changed) when a task waits, a change is pending or a tick runs.
  bool IdleTick();
  /// Marks the task lists as changed since the last tick, so the next tick does its full work.
  void NoteTasksChanged() { tasksChanged_.store(true, std::memory_order_release); }
  /// Notes the earliest due time and tick of the active tasks, for IdleTick.
  void NoteNextDue();
  void CheckTimeTask();
  void CheckFrameTask();
  void DelTimeTask();
  void DelFrameTask();
  template <class Task, class IsDue, class Advance>
  void RunDue(std::vector<Task>& active, IsDue isDue, Advance advance);
  void Invoke(const TaskCallback& callback, int32_t tid);
  void LogFailure(const std::string& text);
  double ConvertDelay(double delay, TimeUnit unit);
  float ConvertDelay(float delay, TimeUnit unit);
  /// Milliseconds of delay in unit, in T's own arithmetic; an unknown unit is logged and kept as is.
  template <class T>
  T ConvertIn(T delay, TimeUnit unit);
  void NoteListChanged(const void* list, size_t index, bool wholeList);
  /// Puts task in place of the task with its id: in the active list, else in the waiting list
  /// (under waitingLock). False when neither holds it.
  template <class Task>
  bool ReplaceTask(std::vector<Task>& active, std::vector<Task>& waiting, std::mutex& waitingLock, Task task);
  void StartSystemTimer(int32_t interval);
  void RunSystemTimer(int32_t interval);
  void StopSystemTimer();

  static inline std::mutex lockTid_;
  static inline std::mutex lockTime_;
  static inline std::mutex lockFrame_;

  std::recursive_mutex tickMutex_;
  std::atomic<std::thread::id> tickingThread_{};
  RunningSlot running_;
  std::atomic<bool> warnedNoRuntime_{false};

  LogCallback taskLog_;
  HandleCallback taskHandle_;

  std::thread srvTimer_;
  std::mutex srvMutex_;
  std::condition_variable srvWake_;
  bool srvStop_ = false;

  std::atomic<double> nowTime_{0.0};

  // What the idle tick reads: whether a list changed outside a tick (set by every add, deletion
  // request, replacement, DelAllTimeTask and Reset; cleared when a full tick begins), and the
  // earliest due time and tick of the active tasks as the last full tick left them.
  std::atomic<bool> tasksChanged_{false};
  std::atomic<double> nextTimeDue_{std::numeric_limits<double>::infinity()};
  std::atomic<int32_t> nextFrameDue_{std::numeric_limits<int32_t>::max()};

  int32_t tid_ = 0;
  std::vector<int32_t> tidLst_;
  std::vector<int32_t> recTidLst_;

  std::vector<TimeTask> taskTimeLst_;
  std::vector<TimeTask> tmpTimeLst_;
  std::vector<int32_t> tmpDelTimeLst_;

  std::atomic<int32_t> frameCounter_{0};
  std::vector<FrameTask> taskFrameLst_;
  std::vector<FrameTask> tmpFrameLst_;
  std::vector<int32_t> tmpDelFrameLst_;
};

}  // namespace NoltFramework::Util::Timer
