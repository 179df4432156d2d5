/*
 * Drives a NoltTimer through hand-set wall-clock times and checks which tasks run, in which tick
 * and in what order. The fixture feeds a fake clock to an engine runtime, and tests move that
 * clock and call Update, while recording callbacks append their task id to a shared list that the
 * assertions read. Time tasks fall due by the clock and frame tasks by the number of ticks, so a
 * test can repeat a tick without moving the time. Adds, replacements and deletions are made both
 * between ticks and from inside callbacks, because the moment they take effect differs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/local_time_guard.h"
#include "framework/util/timer/nolt_timer.h"

namespace NoltFramework::Util::Timer {
namespace {

// Offsets passed to At and TickAt count from here, so a time such as 530 in a test means kStart +
// 530 ms.
constexpr int64_t kStart = 1700000000000LL;

// Member order matters: the clock source reads `now` through `this`, so `now` is declared first
// and outlives the runtime and the timer, which are destroyed before it.
class NoltTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime.GetClock().SetWallSource([this] { return now.load(); });
  }
  // Sets an absolute offset, not a step, and does not tick. Tests use it alone to make an add or a
  // replacement happen at a time when no tick runs.
  void At(int64_t ms) { now = kStart + ms; }
  void TickAt(int64_t ms) {
    At(ms);
    timer.Update();
  }
  // The callback holds `this` and logs the id it is given, so `runs` shows both how often and in
  // what order tasks ran.
  TaskCallback Record() {
    return [this](int32_t tid) { runs.push_back(tid); };
  }
  int RunsOf(int32_t tid) const { return static_cast<int>(std::count(runs.begin(), runs.end(), tid)); }

  std::atomic<int64_t> now{kStart};
  engine::Runtime runtime;
  NoltTimer timer{0};
  std::vector<int32_t> runs;
};

TEST(NoltTimerIdTest, NextTidCountsUpSkipsIdsInUseAndWraps) {
  // The highest id handed out is 2147483646, one below the int32_t maximum; after it the count
  // goes on at 0. Ids in use are stepped over across that wrap as well: from 2147483645 with
  // 2147483646 and 0 taken, the result is 1.
  struct Case {
    int32_t last;
    std::vector<int32_t> inUse;
    int32_t expected;
  } cases[] = {
      {0, {}, 1},
      {1, {2, 3}, 4},
      {2147483645, {}, 2147483646},
      {2147483646, {}, 0},
      {2147483646, {0, 1}, 2},
      {2147483645, {2147483646, 0}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(NoltTimer::NextTid(c.last, c.inUse), c.expected) << "after " << c.last;
}

// Both one-shot tasks are finished after the tick, yet the next id is 3 rather than 1. The frame
// task takes that 3, so time and frame tasks draw from one id sequence.
TEST_F(NoltTimerTest, IdsCountUpAndAFreedIdWaitsForTheWrap) {
  EXPECT_EQ(timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 1), 1);
  EXPECT_EQ(timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 1), 2);
  TickAt(0);
  EXPECT_EQ(runs, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(timer.AddFrameTask(Record(), 1, 1), 3);
}

TEST_F(NoltTimerTest, CountOneNAndUnlimited) {
  std::map<int32_t, int32_t> countOf;
  // A count of zero or below means no limit, so both 0 and -1 are tried.
  for (int32_t count : {1, 3, 0, -1}) countOf[timer.AddTimeTask(Record(), 10, TimeUnit::Millisecond, count)] = count;
  for (int t = 10; t <= 60; t += 10) TickAt(t);
  for (auto [tid, count] : countOf) {
    // Six ticks, 10 ms apart, match the period of 10 ms, so an unlimited task runs 6 times while
    // the others stop at their count.
    int expected = count == 1 ? 1 : count == 3 ? 3 : 6;
    EXPECT_EQ(RunsOf(tid), expected) << "count " << count;
    // ReplaceTimeTask serves as a probe here: it returns true only if the id still belongs to a
    // task.
    bool live = timer.ReplaceTimeTask(tid, Record(), 10, TimeUnit::Millisecond, count);
    EXPECT_EQ(live, count <= 0) << "count " << count << " is retired only after its last run";
  }
}

TEST_F(NoltTimerTest, DelayZeroRunsAtTheNextTickAndAddsFromCallbacksWait) {
  int32_t inner = -1;
  int32_t outer = timer.AddTimeTask(
      [&](int32_t tid) {
        runs.push_back(tid);
        inner = timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 1);
      },
      0, TimeUnit::Millisecond, 1);
  EXPECT_TRUE(runs.empty());
  TickAt(0);
  EXPECT_EQ(runs, std::vector<int32_t>{outer});
  // The clock has not moved since the last tick. The inner task runs now because its delay is zero
  // and it only had to wait for a new tick.
  TickAt(0);
  EXPECT_EQ(runs, (std::vector<int32_t>{outer, inner}));
}

TEST_F(NoltTimerTest, DeletionBetweenTicksLetsADueTaskRunOnceMore) {
  int32_t tid = timer.AddTimeTask(Record(), 10, TimeUnit::Millisecond, 0);
  TickAt(10);
  // The deletion is only queued: the tick at 20 still runs the due task, and the one at 30 no
  // longer finds it.
  timer.DelTimeTask(tid);
  TickAt(20);
  TickAt(30);
  EXPECT_EQ(RunsOf(tid), 2);

  int32_t waiting = timer.AddTimeTask(Record(), 100, TimeUnit::Millisecond, 1);
  timer.DelTimeTask(waiting);
  // This tick comes before the task is due at 100 and applies the deletion, so nothing is left to
  // run at 200.
  TickAt(40);
  TickAt(200);
  EXPECT_EQ(RunsOf(waiting), 0);
  EXPECT_FALSE(timer.ReplaceTimeTask(waiting, Record(), 1, TimeUnit::Millisecond, 1));
  // Deleting an id that no task has must be harmless, also when the following tick applies the
  // deletion.
  timer.DelTimeTask(12345);
  TickAt(300);
}

TEST_F(NoltTimerTest, DeletionFromACallbackAppliesInTheSameTick) {
  int32_t victim = -1;
  // `victim` is captured by reference because its id is known only after the second add. The
  // deleting task is added first, so the victim still runs after the deletion has been requested
  // in that tick.
  timer.AddTimeTask([&](int32_t) { timer.DelTimeTask(victim); }, 10, TimeUnit::Millisecond, 1);
  victim = timer.AddTimeTask(Record(), 10, TimeUnit::Millisecond, 0);
  TickAt(10);
  TickAt(20);
  EXPECT_EQ(RunsOf(victim), 1) << "it was due in the deleting tick, then gone";
}

TEST_F(NoltTimerTest, AfterAStallARepeatingTaskCatchesUpOnePeriodPerTick) {
  int32_t tid = timer.AddTimeTask(Record(), 100, TimeUnit::Millisecond, 0);
  TickAt(100);
  std::vector<int> perTick;
  for (int i = 0; i < 6; ++i) {
    size_t before = runs.size();
    TickAt(600);
    perTick.push_back(static_cast<int>(runs.size() - before));
  }
  // The next due time advances by one period per run, not from the current time. After the run at
  // 100, the runs due at 200, 300, 400, 500 and 600 take one tick each; the sixth tick finds the
  // next one due at 700.
  EXPECT_EQ(perTick, (std::vector<int>{1, 1, 1, 1, 1, 0}));
  TickAt(699);
  EXPECT_EQ(RunsOf(tid), 6);
  TickAt(700);
  EXPECT_EQ(RunsOf(tid), 7);
}

// A tick with nothing due takes no lock and walks no list, yet samples the time and counts the
// tick as a full one does: tasks added after a run of such ticks fall due exactly on time.
TEST_F(NoltTimerTest, IdleTicksSampleTheTimeAndCountTheTicks) {
  TickAt(10);
  const double first = timer.GetMillisecondsTime();
  TickAt(20);
  TickAt(30);
  EXPECT_EQ(timer.GetMillisecondsTime() - first, 20);
  int32_t frame = timer.AddFrameTask(Record(), 2, 1);  // tick 3 + 2
  int32_t later = timer.AddTimeTask(Record(), 500, TimeUnit::Millisecond, 1);
  int32_t time = timer.AddTimeTask(Record(), 25, TimeUnit::Millisecond, 1);  // at 30 + 25
  TickAt(40);
  EXPECT_EQ(RunsOf(frame), 0);
  // This is the fifth tick, so the frame task runs, while the time task due at 55 is still 1 ms
  // away.
  TickAt(54);
  EXPECT_EQ(RunsOf(frame), 1);
  EXPECT_EQ(RunsOf(time), 0);
  TickAt(55);
  EXPECT_EQ(RunsOf(time), 1);
  TickAt(529);
  EXPECT_EQ(RunsOf(later), 0);
  TickAt(530);
  // `later` has a lower id than `time` but is due at 30 + 500 = 530, so due time decides the order
  // across ticks.
  EXPECT_EQ(runs, (std::vector<int32_t>{frame, time, later}));
}

TEST_F(NoltTimerTest, ReplaceInTheWaitingAndActiveListsAndNotElsewhere) {
  std::vector<std::string> seen;
  int32_t tid = timer.AddTimeTask([&](int32_t) { seen.push_back("old"); }, 0, TimeUnit::Millisecond, 1);
  // No tick has run yet, so the task is still in the waiting list. The old callback had a delay of
  // zero and would show up at 49 if the replacement had not taken its place.
  EXPECT_TRUE(timer.ReplaceTimeTask(tid, [&](int32_t) { seen.push_back("waiting"); }, 50, TimeUnit::Millisecond, 0));
  TickAt(49);
  EXPECT_TRUE(seen.empty());
  TickAt(50);
  EXPECT_EQ(seen, std::vector<std::string>{"waiting"});

  At(60);
  EXPECT_TRUE(timer.ReplaceTimeTask(tid, [&](int32_t) { seen.push_back("active"); }, 1, TimeUnit::Second, 1));
  // The replaced task would have come due again here, at 50 + 50. The new one is due at 60 + 1000
  // = 1060.
  TickAt(100);
  TickAt(1059);
  EXPECT_EQ(seen.size(), 1u) << "replaced tasks are due from the time of the replacement";
  TickAt(1060);
  EXPECT_EQ(seen.back(), "active");

  EXPECT_FALSE(timer.ReplaceTimeTask(777, Record(), 0, TimeUnit::Millisecond, 1));
  TickAt(2000);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 1), tid + 1) << "a failed replace allocates no id";
}

TEST_F(NoltTimerTest, DelAllTimeTaskKeepsATaskAddedInTheSameFrame) {
  int32_t active = timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 0);
  int32_t frame = timer.AddFrameTask(Record(), 1, 0);
  TickAt(0);
  int32_t fresh = timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 1);
  // Unlike DelTimeTask between ticks, this keeps an active task that is due from running once
  // more. `fresh` survives because no tick has yet taken it out of the waiting list, and frame
  // tasks are not touched.
  timer.DelAllTimeTask();
  runs.clear();
  TickAt(10);
  EXPECT_EQ(RunsOf(active), 0);
  EXPECT_EQ(RunsOf(fresh), 1);
  EXPECT_EQ(RunsOf(frame), 1);
}

TEST_F(NoltTimerTest, AThrowingCallbackIsLoggedRetiredAndTheTickGoesOn) {
  std::vector<std::string> logged;
  timer.SetLog([&](const std::string& text) { logged.push_back(text); });
  int32_t bad = timer.AddTimeTask([](int32_t) { throw std::runtime_error("boom"); }, 0, TimeUnit::Millisecond, 1);
  int32_t good = timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 1);
  TickAt(0);
  // A second tick shows that the throwing task is not tried again, so exactly one line is logged.
  TickAt(10);
  EXPECT_EQ(runs, std::vector<int32_t>{good});
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("std::runtime_error: boom"), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find(std::to_string(bad)), std::string::npos);

  engine::LogCapture log;
  // Without a log callback, errors go to the engine log. The thrown int is no std::exception, so
  // there is no message text to report.
  timer.SetLog(nullptr);
  timer.AddTimeTask([](int32_t) { throw 7; }, 0, TimeUnit::Millisecond, 1);
  TickAt(20);
  EXPECT_TRUE(log.Contains("unknown exception", engine::LogSeverity::Error));
}

TEST_F(NoltTimerTest, UnitConversionsAndAnUnknownUnit) {
  struct Case {
    TimeUnit unit;
    double delay;
    int64_t dueMs;
  } cases[] = {
      {TimeUnit::Millisecond, 2.5, 3},   {TimeUnit::Second, 1.5, 1500},         {TimeUnit::Minute, 2, 120000},
      {TimeUnit::Hour, 1, 3600000},      {TimeUnit::Day, 1, 86400000},          {static_cast<TimeUnit>(9), 40, 40},
  };
  std::vector<std::string> logged;
  timer.SetLog([&](const std::string& text) { logged.push_back(text); });
  int64_t base = 0;
  for (const Case& c : cases) {
    At(base);
    int32_t tid = timer.AddTimeTask(Record(), c.delay, c.unit, 1);
    TickAt(base + c.dueMs - 1);
    EXPECT_EQ(RunsOf(tid), 0) << "delay " << c.delay << " unit " << static_cast<int>(c.unit);
    TickAt(base + c.dueMs);
    EXPECT_EQ(RunsOf(tid), 1) << "delay " << c.delay << " unit " << static_cast<int>(c.unit);
    // The next case starts at the moment this one came due, which keeps the clock from running
    // backwards.
    base += c.dueMs;
  }
  EXPECT_EQ(logged, std::vector<std::string>{"Add Task TimeUnit Type Error..."});
}

TEST_F(NoltTimerTest, CallbacksMayDropOrReplaceTheirOwnTask) {
  // Large captures live on the heap, so a callback freed while it runs would show under ASan.
  std::string payload(200, 'x');
  int32_t self = -1;
  self = timer.AddTimeTask(
      [&, payload](int32_t) {
        // The payload is read after the task has replaced itself, so the running callback must
        // stay alive until it returns. The second task checks the same for DelAllTimeTask.
        timer.ReplaceTimeTask(self, Record(), 5, TimeUnit::Millisecond, 1);
        runs.push_back(static_cast<int32_t>(payload.size()));
      },
      0, TimeUnit::Millisecond, 0);
  timer.AddTimeTask(
      [&, payload](int32_t) {
        timer.DelAllTimeTask();
        runs.push_back(static_cast<int32_t>(payload.size()) + 1);
      },
      0, TimeUnit::Millisecond, 0);
  TickAt(0);
  EXPECT_EQ(runs, (std::vector<int32_t>{200, 201}));
  TickAt(100);
  EXPECT_EQ(runs.size(), 2u) << "DelAllTimeTask dropped the replacement too";
}

TEST_F(NoltTimerTest, HandleReceivesDueTasksInsteadOfRunningThem) {
  std::vector<int32_t> handed;
  timer.SetHandle([&](const TaskCallback& callback, int32_t tid) {
    handed.push_back(tid);
    if (callback) callback(tid);
  });
  int32_t a = timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 1);
  // A task with a null callback is still handed over, so the handle has to test the callback
  // before calling it.
  int32_t b = timer.AddTimeTask(nullptr, 0, TimeUnit::Millisecond, 1);
  TickAt(0);
  EXPECT_EQ(handed, (std::vector<int32_t>{a, b}));
  EXPECT_EQ(runs, std::vector<int32_t>{a});
}

TEST_F(NoltTimerTest, FrameTasksCountTicks) {
  int32_t twice = timer.AddFrameTask(Record(), 2, 2);
  int32_t forever = timer.AddFrameTask(Record(), 1, 0);
  int32_t replaced = timer.AddFrameTask(Record(), 1, 1);
  EXPECT_TRUE(timer.ReplaceFrameTask(replaced, Record(), 3, 1));
  EXPECT_FALSE(timer.ReplaceFrameTask(999, Record(), 1, 1));
  std::vector<std::vector<int32_t>> perTick;
  for (int tick = 1; tick <= 5; ++tick) {
    runs.clear();
    timer.Update();
    perTick.push_back(runs);
    // As with time tasks, a deletion between ticks lets the task run once more: `forever` still
    // appears in tick 4 and is gone in tick 5.
    if (tick == 3) timer.DelFrameTask(forever);
  }
  EXPECT_EQ(perTick, (std::vector<std::vector<int32_t>>{
                         {forever}, {twice, forever}, {forever, replaced}, {twice, forever}, {}}));
}

TEST_F(NoltTimerTest, ResetEmptiesTasksRestartsIdsAndDropsTheLog) {
  int logged = 0;
  timer.SetLog([&](const std::string&) { ++logged; });
  timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 0);
  timer.AddFrameTask(Record(), 1, 0);
  TickAt(0);
  // At the reset one time task is active, this one is still waiting and a frame task repeats, so
  // each of the three lists has something to empty.
  timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 0);
  timer.Reset();
  runs.clear();
  TickAt(10);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(timer.AddTimeTask(Record(), 0, TimeUnit::Millisecond, 1), 1);
  engine::LogCapture log;
  // The unknown unit provokes an error line. It must reach the engine log and leave `logged` at 0,
  // since Reset dropped the callback.
  timer.AddTimeTask(Record(), 0, static_cast<TimeUnit>(-1), 1);
  EXPECT_EQ(logged, 0);
  EXPECT_TRUE(log.Contains("Add Task TimeUnit Type Error...", engine::LogSeverity::Error));
}

TEST_F(NoltTimerTest, UpdateFromInsideATickIsRefused) {
  engine::LogCapture log;
  timer.AddTimeTask(
      [&](int32_t tid) {
        // The nested call logs an error and returns, and the outer tick carries on, so the
        // callback finishes and is recorded once.
        timer.Update();
        runs.push_back(tid);
      },
      0, TimeUnit::Millisecond, 1);
  TickAt(0);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_TRUE(log.Contains("inside a tick", engine::LogSeverity::Error));
}

TEST_F(NoltTimerTest, TimeTextAndDateFieldsOfTheSampledTime) {
  // The text and date fields are in local time, so the zone is fixed before they are read;
  // 01:05:30 UTC becomes 09:05:30.
  Testing::TimeZoneGuard zone(Testing::kUtcPlus8);
  now = Testing::kMarch7Utc0105;
  timer.Update();
  EXPECT_DOUBLE_EQ(timer.GetMillisecondsTime(), static_cast<double>(Testing::kMarch7Utc0105));
  EXPECT_EQ(timer.GetLocalTimeStr(), "09:05:30");
  EXPECT_EQ(timer.GetYear(), 2024);
  EXPECT_EQ(timer.GetMonth(), 3);
  EXPECT_EQ(timer.GetDay(), 7);
  EXPECT_EQ(timer.GetWeek(), 4);
  now = Testing::kMarch7Utc0105 + 1000;
  EXPECT_EQ(timer.GetLocalTimeStr(), "09:05:30") << "only ticks and adds sample the clock";
  // A zero is put before any number below ten, negative ones included, which is why -3 gives
  // "0-3".
  for (auto [n, text] : std::vector<std::pair<int32_t, std::string>>{{7, "07"}, {0, "00"}, {10, "10"}, {59, "59"}, {-3, "0-3"}}) {
    EXPECT_EQ(NoltTimer::GetTimeStr(n), text);
  }
}

// Uses no fixture, since that would create a runtime. With time standing still, a repeating task
// with zero delay is due at every tick and runs twice, and the missing runtime is reported once,
// not per tick.
TEST(NoltTimerNoRuntimeTest, TimeStandsStillWithOneErrorLine) {
  engine::LogCapture log;
  NoltTimer timer(0);
  int runs = 0;
  timer.AddTimeTask([&](int32_t) { ++runs; }, 0, TimeUnit::Millisecond, 0);
  timer.Update();
  timer.Update();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(log.Count("no engine runtime"), 1);
}

}  // namespace
}  // namespace NoltFramework::Util::Timer
