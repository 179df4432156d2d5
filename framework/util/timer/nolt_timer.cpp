/*
 * Schedules callbacks by wall-clock time or by tick count and runs them from Update, called by the
 * owner or by the scheduler's own thread. Adds and deletion requests go to waiting lists under
 * short locks; a full tick merges the waiting tasks, runs what is due, applies deletions, frees
 * ids and records the earliest next due time and tick. Those two values and the changed flag let
 * the next tick skip the work when nothing is due. Active lists belong to the recursive tick lock,
 * and running_ tells the run loop when a callback changed its own slot.
 */
#include "framework/util/timer/nolt_timer.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <typeinfo>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace NoltFramework::Util::Timer {
namespace {

// 100 ns ticks between 0001-01-01 and the Unix epoch, the scheduler's epoch.
constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;

// count − 1 with two's-complement wrap, so a negative count keeps counting down without overflow.
int32_t CountDown(int32_t count) { return static_cast<int32_t>(static_cast<uint32_t>(count) - 1u); }

// Goes through unsigned because signed overflow is undefined: 2147483647 + 1 gives -2147483648.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// "type: message" of the exception being handled.
std::string DescribeCurrentException() {
  // Must be called inside a catch block: the bare throw rethrows the current exception to sort it
  // by type, and with none active it would end the process.
  try {
    throw;
  } catch (const std::exception& e) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it is released with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                     &std::free);
    return std::string(status == 0 && name ? name.get() : typeid(e).name()) + ": " + e.what();
  } catch (...) {
    return "unknown exception (not derived from std::exception)";
  }
}

// The result tells the deletion steps whether a task existed, so that only ids of removed tasks
// are queued for reuse.
template <class Task>
bool RemoveFirst(std::vector<Task>& list, int32_t tid) {
  auto it = std::find_if(list.begin(), list.end(), [tid](const Task& t) { return t.tid == tid; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

NoltTimer::NoltTimer(int32_t interval) {
  if (interval < 0) {
    engine::Log::Error("NoltTimer: interval " + std::to_string(interval) +
                       " ms is negative, no timer thread started; tick the scheduler with Update");
    return;
  }
  if (interval > 0) StartSystemTimer(interval);
}

NoltTimer::~NoltTimer() {
  StopSystemTimer();
  // Still joinable only when StopSystemTimer returned early because this thread is inside a tick.
  // Destroying a joinable std::thread calls std::terminate, hence the detach.
  if (srvTimer_.joinable()) {
    engine::Log::Error("NoltTimer: destroyed from inside one of its own ticks; the timer thread is left detached");
    srvTimer_.detach();
  }
}

void NoltTimer::SetLog(LogCallback log) {
  std::lock_guard lock(tickMutex_);
  taskLog_ = std::move(log);
}

void NoltTimer::SetHandle(HandleCallback handle) {
  std::lock_guard lock(tickMutex_);
  taskHandle_ = std::move(handle);
}

void NoltTimer::LogInfo(const std::string& info) {
  std::lock_guard lock(tickMutex_);
  if (taskLog_) taskLog_(info);
}

// Reached from Invoke with the tick lock already held, which works because that lock is recursive.
void NoltTimer::LogFailure(const std::string& text) {
  std::lock_guard lock(tickMutex_);
  if (taskLog_) {
    taskLog_(text);
  } else {
    engine::Log::Error(text);
  }
}

// --- Ids ------------------------------------------------------------------------------------------

int32_t NoltTimer::NextTid(int32_t last, const std::vector<int32_t>& inUse) {
  int32_t tid = last;
  do {
    tid = tid + 1 == std::numeric_limits<int32_t>::max() ? 0 : tid + 1;
  } while (std::find(inUse.begin(), inUse.end(), tid) != inUse.end());
  return tid;
}

int32_t NoltTimer::GetTid() {
  std::lock_guard lock(lockTid_);
  // Choosing and reserving the id under one lock keeps two threads adding tasks from getting the
  // same one. tid_ starts at 0, so the first id is 1.
  tid_ = NextTid(tid_, tidLst_);
  tidLst_.push_back(tid_);
  return tid_;
}

// recTidLst_ is filled and emptied only under the tick lock, so the empty check needs no lockTid_.
// A freed id is not handed out at once, because NextTid goes on counting from the last one given.
void NoltTimer::RecycleTid() {
  if (recTidLst_.empty()) return;
  std::lock_guard lock(lockTid_);
  for (int32_t tid : recTidLst_) {
    auto it = std::find(tidLst_.begin(), tidLst_.end(), tid);
    if (it != tidLst_.end()) tidLst_.erase(it);
  }
  recTidLst_.clear();
}

// --- Time -----------------------------------------------------------------------------------------

double NoltTimer::GetUTCMilliseconds() {
  if (!engine::Runtime::Exists()) {
    if (!warnedNoRuntime_.exchange(true)) {
      engine::Log::Error("NoltTimer: no engine runtime is alive, the time stands still until one is");
    }
    return nowTime_.load();
  }
  // There are 10000 ticks in a millisecond, so 15000 ticks past the epoch give 1.5. The epoch is
  // subtracted before the conversion because a double of that size can only step by 128 ticks.
  return static_cast<double>(engine::Runtime::Get().GetClock().WallTicks() - kTicksAtUnixEpoch) / 10000.0;
}

std::tm NoltTimer::GetLocalDateTime() const {
  // floor keeps times before 1970 in the right second: -500 ms becomes second -1, where a plain
  // cast would give 0.
  std::time_t seconds = static_cast<std::time_t>(std::floor(nowTime_.load() / 1000.0));
  std::tm out{};
  localtime_r(&seconds, &out);
  return out;
}

std::string NoltTimer::GetTimeStr(int32_t time) {
  return time > 9 ? std::to_string(time) : "0" + std::to_string(time);
}

std::string NoltTimer::GetLocalTimeStr() const {
  // One broken-down time serves all three fields, so they cannot come from different samples.
  std::tm t = GetLocalDateTime();
  return GetTimeStr(t.tm_hour) + ":" + GetTimeStr(t.tm_min) + ":" + GetTimeStr(t.tm_sec);
}

int32_t NoltTimer::GetYear() const { return GetLocalDateTime().tm_year + 1900; }
int32_t NoltTimer::GetMonth() const { return GetLocalDateTime().tm_mon + 1; }
int32_t NoltTimer::GetDay() const { return GetLocalDateTime().tm_mday; }
int32_t NoltTimer::GetWeek() const { return GetLocalDateTime().tm_wday; }

double NoltTimer::ConvertDelay(double delay, TimeUnit unit) { return ConvertIn(delay, unit); }

// Replacing a task keeps the single-precision arithmetic of its float delay.
float NoltTimer::ConvertDelay(float delay, TimeUnit unit) { return ConvertIn(delay, unit); }

template <class T>
T NoltTimer::ConvertIn(T delay, TimeUnit unit) {
  switch (unit) {
    case TimeUnit::Millisecond: return delay;
    case TimeUnit::Second: return delay * 1000;
    case TimeUnit::Minute: return delay * 1000 * 60;
    case TimeUnit::Hour: return delay * 1000 * 60 * 60;
    case TimeUnit::Day: return delay * 1000 * 60 * 60 * 24;
  }
  // Not fatal: the caller goes on with the delay taken as milliseconds.
  LogFailure("Add Task TimeUnit Type Error...");
  return delay;
}

// --- Tasks ----------------------------------------------------------------------------------------

int32_t NoltTimer::AddTimeTask(TaskCallback callback, double delay, TimeUnit timeUnit, int32_t count) {
  double ms = ConvertDelay(delay, timeUnit);
  int32_t tid = GetTid();
  double now = GetUTCMilliseconds();
  nowTime_.store(now);
  {
    std::lock_guard lock(lockTime_);
    tmpTimeLst_.emplace_back(tid, std::move(callback), now + ms, ms, count);
  }
  // Set after the task is in the list. Set earlier, a tick in between could clear the flag without
  // seeing the task, and later idle ticks would leave it waiting.
  NoteTasksChanged();
  return tid;
}

// Only queues the id, so a callback may delete its own task while it runs; the request is then
// applied at the end of that same tick.
void NoltTimer::DelTimeTask(int32_t tid) {
  {
    std::lock_guard lock(lockTime_);
    tmpDelTimeLst_.push_back(tid);
  }
  NoteTasksChanged();
}

bool NoltTimer::ReplaceTimeTask(int32_t tid, TaskCallback callback, float delay, TimeUnit timeUnit, int32_t count) {
  std::lock_guard tick(tickMutex_);
  float ms = ConvertDelay(delay, timeUnit);
  double now = GetUTCMilliseconds();
  nowTime_.store(now);
  // May come before the change here, because the held tick lock keeps other threads from starting
  // the full tick that would clear the flag.
  NoteTasksChanged();
  return ReplaceTask(taskTimeLst_, tmpTimeLst_, lockTime_, TimeTask(tid, std::move(callback), now + ms, ms, count));
}

template <class Task>
bool NoltTimer::ReplaceTask(std::vector<Task>& active, std::vector<Task>& waiting, std::mutex& waitingLock, Task task) {
  auto same = [tid = task.tid](const Task& t) { return t.tid == tid; };
  if (auto it = std::find_if(active.begin(), active.end(), same); it != active.end()) {
    // Without this note, RunDue would put the old callback back over the replacement and count
    // down the new task.
    NoteListChanged(&active, static_cast<size_t>(it - active.begin()), false);
    *it = std::move(task);
    return true;
  }
  std::lock_guard lock(waitingLock);
  if (auto it = std::find_if(waiting.begin(), waiting.end(), same); it != waiting.end()) {
    *it = std::move(task);
    return true;
  }
  return false;
}

void NoltTimer::DelAllTimeTask() {
  std::lock_guard tick(tickMutex_);
  // When a time callback calls this, the note stops RunDue from touching its slot in the emptied
  // list.
  NoteListChanged(&taskTimeLst_, 0, true);
  taskTimeLst_.clear();
  NoteTasksChanged();
}

int32_t NoltTimer::AddFrameTask(TaskCallback callback, int32_t delay, int32_t count) {
  int32_t tid = GetTid();
  {
    std::lock_guard lock(lockFrame_);
    // With the counter at 10, a delay of 1 is due at tick 11, the next one counted. A delay of 0
    // is due at 10 and so also runs at tick 11.
    tmpFrameLst_.emplace_back(tid, std::move(callback), WrappingAdd(frameCounter_.load(), delay), delay, count);
  }
  NoteTasksChanged();
  return tid;
}

void NoltTimer::DelFrameTask(int32_t tid) {
  {
    std::lock_guard lock(lockFrame_);
    tmpDelFrameLst_.push_back(tid);
  }
  NoteTasksChanged();
}

bool NoltTimer::ReplaceFrameTask(int32_t tid, TaskCallback callback, int32_t delay, int32_t count) {
  std::lock_guard tick(tickMutex_);
  NoteTasksChanged();
  return ReplaceTask(taskFrameLst_, tmpFrameLst_, lockFrame_,
                     FrameTask(tid, std::move(callback), WrappingAdd(frameCounter_.load(), delay), delay, count));
}

void NoltTimer::Reset() {
  // Comes before the tick lock is taken: the timer thread needs that lock to finish its Update, so
  // joining it while holding the lock could wait forever.
  StopSystemTimer();
  std::lock_guard tick(tickMutex_);
  NoteListChanged(&taskTimeLst_, 0, true);
  NoteListChanged(&taskFrameLst_, 0, true);
  {
    std::lock_guard lock(lockTid_);
    tid_ = 0;
    tidLst_.clear();
  }
  // Ids still queued for release must go too, or a later RecycleTid could free a new task's id
  // with the same number.
  recTidLst_.clear();
  taskTimeLst_.clear();
  taskFrameLst_.clear();
  {
    std::lock_guard lock(lockTime_);
    tmpTimeLst_.clear();
  }
  {
    std::lock_guard lock(lockFrame_);
    tmpFrameLst_.clear();
  }
  taskLog_ = nullptr;
  NoteTasksChanged();
}

// --- The tick -------------------------------------------------------------------------------------

void NoltTimer::Update() {
  if (IdleTick()) return;
  std::lock_guard tick(tickMutex_);
  // The recursive lock lets the ticking thread in again, so this check is what stops a callback
  // from nesting ticks. Other threads simply wait at the lock.
  if (tickingThread_.load() == std::this_thread::get_id()) {
    LogFailure("NoltTimer.Update: called from inside a tick, ignored");
    return;
  }
  tickingThread_.store(std::this_thread::get_id());
  // Cleared before the lists are read: a change made from here on (by a callback, or from another
  // thread) makes the next tick a full one.
  tasksChanged_.store(false, std::memory_order_release);
  CheckTimeTask();
  CheckFrameTask();
  DelTimeTask();
  DelFrameTask();
  RecycleTid();
  // Runs after the deletions so that removed tasks no longer count. Tasks still waiting are not
  // included; the changed flag set when they were added forces the next full tick.
  NoteNextDue();
  tickingThread_.store(std::thread::id());
}

bool NoltTimer::IdleTick() {
  if (tasksChanged_.load(std::memory_order_acquire) || tickingThread_.load() != std::thread::id()) return false;
  const double now = GetUTCMilliseconds();
  const int32_t frame = WrappingAdd(frameCounter_.load(), 1);
  // With the earliest frame task due at 20, a counter at 18 gives frame 19 and stays idle, while
  // 19 gives 20 and needs a full tick. Nothing is stored before this test, since the full tick
  // counts itself.
  if (now >= nextTimeDue_.load() || frame >= nextFrameDue_.load()) return false;
  nowTime_.store(now);
  frameCounter_.store(frame);
  return true;
}

void NoltTimer::NoteNextDue() {
  // A task whose due time is not a number is never due, and std::min passes over it.
  double time = std::numeric_limits<double>::infinity();
  for (const TimeTask& task : taskTimeLst_) time = std::min(time, task.destTime);
  int32_t frame = std::numeric_limits<int32_t>::max();
  for (const FrameTask& task : taskFrameLst_) frame = std::min(frame, task.destFrame);
  nextTimeDue_.store(time);
  nextFrameDue_.store(frame);
}

// Between callbacks running_.list is null, so changes made outside a callback match nothing.
void NoltTimer::NoteListChanged(const void* list, size_t index, bool wholeList) {
  if (running_.list == list && (wholeList || running_.index == index)) running_.invalidated = true;
}

void NoltTimer::Invoke(const TaskCallback& callback, int32_t tid) {
  try {
    // The handler gets a reference to RunDue's local callback, which is moved back into its slot
    // afterwards, so a handler that runs it later must keep a copy.
    if (taskHandle_) {
      taskHandle_(callback, tid);
    } else if (callback) {
      callback(tid);
    }
  } catch (...) {
    // Caught here so that one throwing task does not stop the others; the throwing run still
    // counts as a run.
    LogFailure("NoltTimer: task " + std::to_string(tid) + " threw " + DescribeCurrentException());
  }
}

template <class Task, class IsDue, class Advance>
void NoltTimer::RunDue(std::vector<Task>& active, IsDue isDue, Advance advance) {
  size_t index = 0;
  // Works by index and reads the size on each pass, because a callback may empty the list.
  while (index < active.size()) {
    if (!isDue(active[index])) {
      ++index;
      continue;
    }
    const int32_t tid = active[index].tid;
    // The callback runs from here, so the callback may replace or drop its own slot.
    TaskCallback callback = std::move(active[index].callback);
    running_ = {&active, index, false};
    Invoke(callback, tid);
    const bool slotChanged = running_.invalidated;
    running_ = {};
    // The slot now holds a replacement or is gone, so it is neither restored nor counted down. A
    // replacement is first tested at the next tick.
    if (slotChanged) {
      ++index;
      continue;
    }
    Task& task = active[index];
    task.callback = std::move(callback);
    // A count of 3 runs three times: 3 becomes 2, then 1, and the third run erases the task. The
    // index stays put then, as the next task has moved into this slot.
    if (task.count == 1) {
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(index));
      recTidLst_.push_back(tid);
      continue;
    }
    if (task.count != 0) task.count = CountDown(task.count);
    advance(task);
    ++index;
  }
}

void NoltTimer::CheckTimeTask() {
  {
    // Released before any callback runs, since a callback may call AddTimeTask, which takes this
    // non-recursive lock. Tasks it adds wait for the next tick, so the active list never grows
    // during the loop.
    std::lock_guard lock(lockTime_);
    if (!tmpTimeLst_.empty()) {
      taskTimeLst_.insert(taskTimeLst_.end(), std::make_move_iterator(tmpTimeLst_.begin()),
                          std::make_move_iterator(tmpTimeLst_.end()));
      tmpTimeLst_.clear();
    }
  }
  const double now = GetUTCMilliseconds();
  nowTime_.store(now);
  // The period is added to the old due time, not to now, so late runs are made up one per tick:
  // due at 1000 with a delay of 100, a tick at 1250 moves it to 1100, and the next tick runs it
  // again.
  RunDue(
      taskTimeLst_, [now](const TimeTask& t) { return now >= t.destTime; },
      [](TimeTask& t) { t.destTime += t.delay; });
}

void NoltTimer::CheckFrameTask() {
  {
    // This merge follows the time callbacks, so a frame task added by one of them is already
    // active in the same tick.
    std::lock_guard lock(lockFrame_);
    if (!tmpFrameLst_.empty()) {
      taskFrameLst_.insert(taskFrameLst_.end(), std::make_move_iterator(tmpFrameLst_.begin()),
                           std::make_move_iterator(tmpFrameLst_.end()));
      tmpFrameLst_.clear();
    }
  }
  const int32_t frame = WrappingAdd(frameCounter_.load(), 1);
  frameCounter_.store(frame);
  RunDue(
      taskFrameLst_, [frame](const FrameTask& t) { return frame >= t.destFrame; },
      [](FrameTask& t) { t.destFrame = WrappingAdd(t.destFrame, t.delay); });
}

void NoltTimer::DelTimeTask() {
  std::lock_guard lock(lockTime_);
  for (int32_t tid : tmpDelTimeLst_) {
    // The waiting list is searched as well, for a task that was added and deleted by callbacks of
    // this tick. An unknown id is ignored.
    if (RemoveFirst(taskTimeLst_, tid) || RemoveFirst(tmpTimeLst_, tid)) recTidLst_.push_back(tid);
  }
  tmpDelTimeLst_.clear();
}

void NoltTimer::DelFrameTask() {
  std::lock_guard lock(lockFrame_);
  for (int32_t tid : tmpDelFrameLst_) {
    // Only frame lists are searched, so a time task's id has no effect here.
    if (RemoveFirst(taskFrameLst_, tid) || RemoveFirst(tmpFrameLst_, tid)) recTidLst_.push_back(tid);
  }
  tmpDelFrameLst_.clear();
}

// --- The timer thread -----------------------------------------------------------------------------

void NoltTimer::StartSystemTimer(int32_t interval) {
  srvTimer_ = std::thread([this, interval] { RunSystemTimer(interval); });
}

void NoltTimer::RunSystemTimer(int32_t interval) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(interval);
  // The steady clock paces the ticks, so changes to the wall clock do not stretch or shorten the
  // wait.
  auto next = Clock::now() + period;
  std::unique_lock lock(srvMutex_);
  while (!srvStop_) {
    if (srvWake_.wait_until(lock, next, [this] { return srvStop_; })) break;
    // Unlocked during the tick so that StopSystemTimer can set the flag meanwhile, even from a
    // callback on this very thread.
    lock.unlock();
    Update();
    lock.lock();
    // Counting from the last deadline avoids drift. With a 100 ms interval, a tick for deadline
    // 100 that ends at 130 is followed by one at 200; if it ends at 350, the next is at 450.
    next += period;
    // Elapses missed while a tick ran long are dropped, not run back to back.
    if (const auto now = Clock::now(); next <= now) next = now + period;
  }
}

void NoltTimer::StopSystemTimer() {
  {
    // Setting the flag under the lock keeps the wake-up from falling between the loop's check of
    // it and its sleep.
    std::lock_guard lock(srvMutex_);
    srvStop_ = true;
  }
  srvWake_.notify_all();
  if (!srvTimer_.joinable()) return;
  // From inside a tick on this thread (a callback calling Reset) the join has to wait: the loop ends
  // when the tick returns and the thread is joined at destruction.
  if (tickingThread_.load() == std::this_thread::get_id()) return;
  srvTimer_.join();
}

}  // namespace NoltFramework::Util::Timer
