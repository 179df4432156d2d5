/*
 * Exercises NoltTimer with an interval of 1, where the timer ticks on a thread of its own.
 * Callbacks report through data guarded by a mutex; the tests wait for a number of runs, stop the
 * timer, and watch briefly for stray ones. The wall clock is fake and stands still unless a test
 * moves it, so tasks with delay 0 stay due.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/clock.h"
#include "engine/runtime/runtime.h"
#include "framework/util/timer/nolt_timer.h"

namespace NoltFramework::Util::Timer {
namespace {

using namespace std::chrono_literals;

// Generous: only a stuck thread comes near it.
constexpr auto kDeadline = 10s;
// How long a stopped timer is watched for a stray callback.
constexpr auto kQuietWatch = 20ms;

// Callback bookkeeping shared with the timer thread.
struct Runs {
  // Guards count and threads, which the timer thread writes while the test reads them.
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  std::set<std::thread::id> threads;

  // The callback keeps a pointer to this object, so it must outlive the timer that runs it.
  TaskCallback Counter() {
    return [this](int32_t) {
      std::lock_guard lock(mutex);
      ++count;
      threads.insert(std::this_thread::get_id());
      changed.notify_all();
    };
  }
  bool WaitFor(int atLeast) {
    std::unique_lock lock(mutex);
    // The predicate covers runs that happened before the wait as well as spurious wake-ups; the
    // result is false only if the deadline passes first.
    return changed.wait_for(lock, kDeadline, [&] { return count >= atLeast; });
  }
  int Count() {
    std::lock_guard lock(mutex);
    return count;
  }
};

class NoltTimerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime.GetClock().SetWallSource([this] { return now.load(); });
  }
  // Atomic because the timer thread reads it through the clock source while a test may change it.
  std::atomic<int64_t> now{1700000000000LL};
  engine::Runtime runtime;
  Runs runs;
};

TEST_F(NoltTimerThreadTest, TicksOnItsOwnThreadAndResetStopsIt) {
  NoltTimer timer(1);
  timer.AddTimeTask(runs.Counter(), 0, TimeUnit::Millisecond, 0);
  ASSERT_TRUE(runs.WaitFor(3));
  {
    // The timer is still ticking, so the set may only be read under the lock.
    std::lock_guard lock(runs.mutex);
    EXPECT_EQ(runs.threads.size(), 1u);
    EXPECT_FALSE(runs.threads.contains(std::this_thread::get_id()));
  }
  timer.Reset();
  int atStop = runs.Count();
  // Adding a task after Reset must not start the thread again; moving the clock on makes sure the
  // task would be due.
  timer.AddTimeTask(runs.Counter(), 0, TimeUnit::Millisecond, 0);
  now += 1000;
  std::this_thread::sleep_for(kQuietWatch);
  EXPECT_EQ(runs.Count(), atStop);
}

TEST_F(NoltTimerThreadTest, TasksAddedFromAnotherThreadEachRunOnce) {
  NoltTimer timer(1);
  constexpr int kTasks = 200;
  std::mutex mutex;
  // A multiset keeps duplicates: 200 entries that reduce to the set of added ids mean that each
  // task ran exactly once.
  std::multiset<int32_t> ran;
  std::set<int32_t> added;
  for (int i = 0; i < kTasks; ++i) {
    added.insert(timer.AddTimeTask(
        [&](int32_t tid) {
          std::lock_guard lock(mutex);
          ran.insert(tid);
        },
        0, TimeUnit::Millisecond, 1));
    // Gives the timer thread a chance to tick between adds, so that adding and ticking overlap.
    if (i % 50 == 0) std::this_thread::yield();
  }
  auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(mutex);
      if (ran.size() >= static_cast<size_t>(kTasks)) break;
    }
    std::this_thread::sleep_for(1ms);
  }
  // Comes before the lock, since a callback waiting for this mutex could otherwise hold up the
  // stop.
  timer.Reset();
  std::lock_guard lock(mutex);
  EXPECT_EQ(ran.size(), static_cast<size_t>(kTasks));
  EXPECT_EQ(std::set<int32_t>(ran.begin(), ran.end()), added);
}

TEST_F(NoltTimerThreadTest, DestructionJoinsTheThread) {
  {
    NoltTimer timer(1);
    timer.AddTimeTask(runs.Counter(), 0, TimeUnit::Millisecond, 0);
    ASSERT_TRUE(runs.WaitFor(1));
  }
  int atStop = runs.Count();
  std::this_thread::sleep_for(kQuietWatch);
  EXPECT_EQ(runs.Count(), atStop);
}

TEST_F(NoltTimerThreadTest, ResetFromItsOwnCallbackStopsWithoutDeadlock) {
  NoltTimer timer(1);
  TaskCallback count = runs.Counter();
  timer.AddTimeTask(
      [&](int32_t tid) {
        // Runs on the timer's own thread, which cannot join itself. Counting only afterwards means
        // that WaitFor returns once the reset is done.
        timer.Reset();
        count(tid);
      },
      0, TimeUnit::Millisecond, 0);
  timer.AddTimeTask(runs.Counter(), 0, TimeUnit::Millisecond, 0);
  ASSERT_TRUE(runs.WaitFor(1));
  std::this_thread::sleep_for(kQuietWatch);
  EXPECT_EQ(runs.Count(), 1) << "the reset dropped the second task before it ran";
}

}  // namespace
}  // namespace NoltFramework::Util::Timer
