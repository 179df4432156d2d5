/*
 * Runs coroutines in slices: a started routine gets one Entry record, which its own promise, the
 * promises of routines it awaits and the wait awaiters all reach by pointer. A co_await stores the
 * wait in the Entry and suspends; a later Tick tests it with Ready and resumes the innermost
 * coroutine through leaf. Ending goes through Finish, which destroys the root frame at once but
 * only marks the Entry as ended, since callers up the stack may still hold a reference to it.
 * Ended entries are freed by Sweep when the busy count falls to zero. The free functions at the
 * end forward to the scheduler of the live Runtime.
 */
#include "engine/routine/routine.h"

#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace routine_internal {

// Frame times are sums of float frame lengths; a wait this close to its end counts as over.
constexpr double kTimeTolerance = 1e-5;

// Process-wide, so an id from an earlier runtime never names a routine of a later one.
RoutineId g_nextRoutineId = 1;

// Held through unique_ptr in the map, so its address stays fixed across a rehash while promises
// point at it.
struct Entry {
  Scheduler* scheduler = nullptr;
  RoutineId id = 0;
  Ref<Component> host;
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // the innermost running coroutine: where a resume continues
  RoutineWait wait = RoutineWait::None;
  int64_t waitSerial = 0;  // tick serial when the wait began; never resumed in that tick
  int64_t waitFrame = 0;
  // Measured on the unscaled clock for RealSeconds and on the scaled one for Seconds; other waits
  // do not read it.
  double wakeTime = 0;
  std::function<bool()> until;
  std::shared_ptr<AsyncOperation> operation;
  bool running = false;
  bool stopRequested = false;
  bool failed = false;
  bool ended = false;
};

std::string HostLabel(const Ref<Component>& host) {
  Component* c = host.Get();
  if (!c) return "(destroyed host)";
  SceneObject* so = c->GetSceneObject();
  return std::string(c->TypeName()) + " on \"" + (so ? so->Name() : std::string()) + "\"";
}

// Rethrows the exception being handled to learn its type, so it may be called only from inside a
// catch block.
std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

struct Scheduler {
  std::unordered_map<RoutineId, std::unique_ptr<Entry>> entries;
  std::vector<RoutineId> order;  // start order; ended ids are swept out
  // Entries not yet ended per host id; lets StopHost return at once for the destroyed objects that
  // host nothing.
  std::unordered_map<ObjectId, int> hostCounts;
  std::vector<RoutineId> tickIds;  // reused by every tick
  World* watchedWorld = nullptr;
  int64_t tickSerial = 0;
  int busy = 0;  // resumes, ticks and frame destructions in progress; ended entries are freed at 0
  bool ticking = false;
  bool sweepPending = false;

  ~Scheduler() {
    // The runtime tears the scene down first, which ends every hosted routine; this is a backstop.
    ++busy;
    // The count raised above is not lowered here, so Finish cannot trigger a sweep that shrinks
    // order under this loop.
    for (RoutineId id : order) {
      if (Entry* e = Find(id)) Finish(*e);
    }
  }

  Entry* Find(RoutineId id) const {
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : it->second.get();
  }

  void Watch(World& world) {
    if (watchedWorld == &world) return;
    watchedWorld = &world;
    // The listener captures this, so the scheduler must outlive the world; Runtime resets the
    // world first.
    world.AddDestroyListener([this](Object* o) { OnDestroyed(o); });
  }

  RoutineId Start(Component* host, Routine::Handle handle) {
    Watch(host->GetWorld());
    auto owned = std::make_unique<Entry>();
    Entry& e = *owned;
    e.scheduler = this;
    e.id = g_nextRoutineId++;
    e.host = host;
    e.root = handle;
    e.leaf = handle;
    // Must be set before the first resume: the body's first wait finds its Entry through the
    // promise.
    handle.promise().entry = &e;
    entries.emplace(e.id, std::move(owned));
    order.push_back(e.id);
    ++hostCounts[host->GetInstanceId()];
    // Copied out because a routine that ends before its first wait may have its Entry freed inside
    // Resume.
    RoutineId id = e.id;
    Resume(e);
    return id;
  }

  // The closing Release may free e, so a caller that holds no busy count of its own must not touch
  // e afterwards.
  void Resume(Entry& e) {
    ++busy;
    // The old wait is cleared before resuming, because the body records its next wait during the
    // resume.
    e.wait = RoutineWait::None;
    e.until = nullptr;
    e.operation.reset();
    e.running = true;
    e.leaf.resume();
    e.running = false;
    // An exception in a nested routine leaves the root suspended rather than done, so failed has
    // to be tested separately.
    if (e.failed || e.stopRequested || e.root.done()) Finish(e);
    Release();
  }

  void Stop(Entry& e) {
    if (e.ended) return;
    // A frame cannot be destroyed while its body executes; the request is noted and Resume
    // finishes the routine once control returns.
    if (e.running) {
      e.stopRequested = true;
      return;
    }
    Finish(e);
  }

  // Ends the routine now: its frame (and those of routines it awaits) is destroyed.
  void Finish(Entry& e) {
    if (e.ended) return;
    // Set before the frame goes, so a destructor in it that stops this same routine returns at the
    // check above.
    e.ended = true;
    if (auto it = hostCounts.find(e.host.Id()); it != hostCounts.end() && --it->second <= 0) hostCounts.erase(it);
    ++busy;
    e.until = nullptr;
    e.operation.reset();
    // Awaited Routine objects live in the frame of the routine awaiting them, so destroying the
    // root takes the nested frames along.
    if (Routine::Handle root = std::exchange(e.root, {})) root.destroy();
    sweepPending = true;
    Release();
  }

  // For a routine that ends within a tick, busy goes 1 (Tick), 2 (Resume), 3 (Finish), then back
  // down; the sweep runs only at Tick's own Release.
  void Release() {
    if (--busy == 0 && sweepPending) Sweep();
  }

  void Sweep() {
    sweepPending = false;
    std::erase_if(order, [&](RoutineId id) {
      Entry* e = Find(id);
      return !e || e->ended;
    });
    std::erase_if(entries, [](const auto& kv) { return kv.second->ended; });
  }

  void OnDestroyed(Object* o) { StopHost(o->GetInstanceId()); }

  void StopHost(ObjectId hostId) {
    if (!hostCounts.contains(hostId)) return;
    ++busy;
    // Walks by index because destructors run by Stop may start routines, and the push onto order
    // could invalidate iterators.
    for (size_t i = 0; i < order.size(); ++i) {
      Entry* e = Find(order[i]);
      if (e && e->host.Id() == hostId) Stop(*e);
    }
    Release();
  }

  // Whether the wait is over; false also when checking it ended the routine.
  bool Ready(Entry& e, const Clock& clock) {
    switch (e.wait) {
      case RoutineWait::None:
        return true;
      case RoutineWait::NextFrame:
        return clock.FrameCount() > e.waitFrame;
      case RoutineWait::Seconds:
        // With a wake time of 3.0, a clock at 2.999995 already counts, as 2.999995 + 0.00001
        // passes 3.0.
        return clock.Time() + kTimeTolerance >= e.wakeTime;
      case RoutineWait::RealSeconds:
        return clock.UnscaledTime() + kTimeTolerance >= e.wakeTime;
      case RoutineWait::Operation:
        return !e.operation || e.operation->IsDone();
      case RoutineWait::Until:
        break;
    }
    bool ready = true;
    try {
      ready = !e.until || e.until();
    } catch (...) {
      Log::Error("Routine of " + HostLabel(e.host) + " ended: its wait condition threw: " + CurrentExceptionText());
      Finish(e);
      return false;
    }
    return ready && !e.ended && !e.stopRequested;
  }

  void Tick() {
    // tickIds is shared by all ticks, so a nested one would overwrite the list the outer loop is
    // walking.
    if (ticking) {
      Log::Error("RoutineScheduler::Tick called from inside a routine tick; ignored");
      return;
    }
    ticking = true;
    ++busy;
    ++tickSerial;
    const Clock& clock = Runtime::Get().GetClock();
    // A copy, so routines started during this tick are not visited until the next one.
    tickIds = order;
    for (RoutineId id : tickIds) {
      Entry* e = Find(id);
      if (!e || e->ended || e->running) continue;
      Component* host = e->host.Get();
      // Tested before the wait, so a disabled host ends its routine even when the wait has long to
      // go.
      if (!host || !host->IsActiveAndEnabled()) {
        Finish(*e);
        continue;
      }
      // A wait begun during tick 7, or between it and the next, stores 7; tick 8 is the first that
      // can resume it, even for a wait of zero seconds.
      if (e->waitSerial == tickSerial || !Ready(*e, clock)) continue;
      Resume(*e);
    }
    ticking = false;
    Release();
  }
};

}  // namespace routine_internal

using routine_internal::Entry;

// --- Routine ----------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

// Destroys a coroutine that was never started or was awaited by another; starting one empties
// handle_ and passes the frame to the scheduler.
Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// A finished nested routine hands control straight to its parent, after pointing leaf back at it
// so that later waits resume the parent. A root or failed routine returns to Resume instead, which
// then finishes the whole chain.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle self) noexcept {
  promise_type& p = self.promise();
  if (p.parent && p.entry && !p.entry->failed) {
    p.entry->leaf = p.parent;
    return p.parent;
  }
  return std::noop_coroutine();
}

// The exception is not rethrown, so an awaiting routine cannot catch what its child throws; the
// failure ends both.
void Routine::promise_type::unhandled_exception() {
  std::string label = entry ? routine_internal::HostLabel(entry->host) : std::string("(no host)");
  Log::Error("Routine of " + label + " ended by an exception: " + routine_internal::CurrentExceptionText());
  if (entry) entry->failed = true;
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle awaiting) noexcept {
  promise_type& p = child.promise();
  p.entry = awaiting.promise().entry;
  p.parent = awaiting;
  // From here on a tick resumes the child directly, without passing through the routines that
  // await it.
  if (p.entry) p.entry->leaf = child;
  return child;
}

// --- Waits ------------------------------------------------------------------------------------

void RoutineAwaiter::await_suspend(Routine::Handle awaiting) noexcept {
  Entry* e = awaiting.promise().entry;
  if (!e) return;
  const Clock& clock = Runtime::Get().GetClock();
  e->wait = kind;
  e->waitSerial = e->scheduler->tickSerial;
  e->waitFrame = clock.FrameCount();
  e->wakeTime = (kind == RoutineWait::RealSeconds ? clock.UnscaledTime() : clock.Time()) + seconds;
  e->until = std::move(until);
  e->operation = std::move(operation);
}

RoutineAwaiter NextFrame() { return {RoutineWait::NextFrame, 0, nullptr, nullptr}; }

RoutineAwaiter WaitSeconds(float seconds) { return {RoutineWait::Seconds, seconds, nullptr, nullptr}; }

RoutineAwaiter WaitRealSeconds(float seconds) { return {RoutineWait::RealSeconds, seconds, nullptr, nullptr}; }

RoutineAwaiter WaitUntil(std::function<bool()> predicate) {
  return {RoutineWait::Until, 0, std::move(predicate), nullptr};
}

RoutineAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation) {
  return {RoutineWait::Operation, 0, nullptr, std::move(operation)};
}

// --- Scheduler --------------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler() : impl_(std::make_unique<routine_internal::Scheduler>()) {}
// Defined here because unique_ptr needs the complete Scheduler type to delete it, and the header
// only declares it.
RoutineScheduler::~RoutineScheduler() = default;

void RoutineScheduler::Tick() { impl_->Tick(); }

// Takes the routine by value, so on a refused start the parameter's destructor frees the coroutine
// without running it.
RoutineId RoutineScheduler::Start(Component* host, Routine routine) {
  if (!routine.handle_) {
    Log::Error("StartRoutine: the routine is empty (it was started already)");
    return 0;
  }
  if (!host) {
    Log::Error("StartRoutine: no host component given; the routine was not started");
    return 0;
  }
  if (!host->IsActiveAndEnabled()) {
    Log::Warning("StartRoutine: " + routine_internal::HostLabel(host) +
                 " is inactive or disabled; the routine was not started");
    return 0;
  }
  return impl_->Start(host, std::exchange(routine.handle_, {}));
}

void RoutineScheduler::Stop(RoutineId id) {
  if (Entry* e = impl_->Find(id)) impl_->Stop(*e);
}

void RoutineScheduler::StopAll(Component* host) {
  if (host) impl_->StopHost(host->GetInstanceId());
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  Entry* e = impl_->Find(id);
  return e && !e->ended && !e->stopRequested;
}

size_t RoutineScheduler::RunningCount() const {
  size_t n = 0;
  // Counted by flags rather than by map size, since ended entries can stay in the map while busy
  // is above zero.
  for (const auto& [id, e] : impl_->entries) n += !e->ended && !e->stopRequested;
  return n;
}

// --- Free functions ---------------------------------------------------------------------------

RoutineId StartRoutine(Component* host, Routine routine) {
  if (!Runtime::Exists()) {
    Log::Error("StartRoutine: no engine runtime is alive");
    return 0;
  }
  return Runtime::Get().Routines().Start(host, std::move(routine));
}

void StopRoutine(RoutineId id) {
  // Does nothing when no runtime is alive, where Runtime::Get would assert.
  if (id && Runtime::Exists()) Runtime::Get().Routines().Stop(id);
}

void StopAllRoutines(Component* host) {
  if (Runtime::Exists()) Runtime::Get().Routines().StopAll(host);
}

bool IsRoutineRunning(RoutineId id) { return id && Runtime::Exists() && Runtime::Get().Routines().IsRunning(id); }

}  // namespace engine
