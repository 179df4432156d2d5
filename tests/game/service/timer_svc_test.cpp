/*
 * Drives the timer service frame by frame on a fake wall clock, so that due times are exact and no
 * test has to sleep. FrameAt sets the clock and runs one frame, and the service, being a component
 * in the world, ticks from that frame; callbacks note their runs in a shared list. InitSvc
 * normally comes before other calls, and the last two tests show what happens without it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/service/timer_svc.h"

namespace GameData::Scripts::Service {
namespace {

using NoltFramework::Util::NoltLog;
using TimeUnit = TimerSvc::TimeUnit;

class TimerSvcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NoltLog::InitEngine();
    runtime.GetClock().SetWallSource([this] { return now.load(); });
    svc = runtime.GetWorld().CreateObject("TimerSvc")->AddComponent<TimerSvc>();
  }
  // One frame at the given wall time (milliseconds after the start).
  void FrameAt(int64_t ms) {
    // The clock must move before the frame runs, because the tick in that frame compares due times
    // with it.
    now = 1700000000000LL + ms;
    runtime.Frame(1.0f / 60);
  }

  std::atomic<int64_t> now{1700000000000LL};
  engine::Runtime runtime;
  engine::LogCapture log;
  TimerSvc* svc = nullptr;
  std::vector<int32_t> runs;
};

TEST_F(TimerSvcTest, IsTheSingletonAndTicksFromTheFrameLoop) {
  ASSERT_EQ(TimerSvc::Instance(), svc);
  svc->InitSvc();
  int32_t once = svc->AddTimeTask([this](int32_t tid) { runs.push_back(tid); }, 0.5, TimeUnit::Second, 1);
  int32_t repeat = svc->AddTimeTask([this](int32_t tid) { runs.push_back(tid); }, 1, TimeUnit::Second, 0);
  FrameAt(499);
  EXPECT_TRUE(runs.empty());
  FrameAt(1000);
  // The 0.5 s task was not yet due at 499; at 1000 both are due and run in the same frame, the
  // earlier one first.
  EXPECT_EQ(runs, (std::vector<int32_t>{once, repeat}));
  EXPECT_DOUBLE_EQ(svc->GetNowTime(), 1700000001000.0);
  svc->DelTask(repeat);
  FrameAt(2000);
  FrameAt(3000);
  // One more run of repeat is still expected after DelTask, and just one over the frames at 2000
  // and 3000.
  EXPECT_EQ(runs, (std::vector<int32_t>{once, repeat, repeat}));
  EXPECT_EQ(log.Count("timer == null"), 0);
}

TEST_F(TimerSvcTest, ReplaceAndDelAllForward) {
  svc->InitSvc();
  int32_t tid = svc->AddTimeTask([this](int32_t) { runs.push_back(1); }, 1, TimeUnit::Second, 1);
  svc->ReplaceTimeTask(tid, [this](int32_t) { runs.push_back(2); }, 2, TimeUnit::Second, 1);
  // An unknown id must not add a task: with a delay of 0 it would have put a 3 in the list.
  svc->ReplaceTimeTask(tid + 100, [this](int32_t) { runs.push_back(3); }, 0, TimeUnit::Second, 1);
  FrameAt(1000);
  FrameAt(2000);
  EXPECT_EQ(runs, std::vector<int32_t>{2});
  svc->AddTimeTask([this](int32_t) { runs.push_back(4); }, 0, TimeUnit::Second, 0);
  FrameAt(2100);
  svc->DelAllTimeTask();
  FrameAt(2200);
  // The endless task ran once at 2100; DelAllTimeTask kept it from running at 2200.
  EXPECT_EQ(runs, (std::vector<int32_t>{2, 4}));
}

TEST_F(TimerSvcTest, TickWithoutSchedulerWarnsOnceThenWorksAndLogsThroughNoltLog) {
  FrameAt(0);
  FrameAt(10);
  EXPECT_EQ(log.Count("Warn: "), 1);
  EXPECT_EQ(log.Count("timer == null"), 1);
  EXPECT_TRUE(log.Contains(" >>> timer == null", engine::LogSeverity::Warning));
  // 8 is no TimeUnit: the call logs that, yet the task is still added and runs in the next frame.
  svc->AddTimeTask([this](int32_t tid) { runs.push_back(tid); }, 0, static_cast<TimeUnit>(8), 1);
  EXPECT_TRUE(log.Contains("Info: ", engine::LogSeverity::Info));
  EXPECT_TRUE(log.Contains("Add Task TimeUnit Type Error...", engine::LogSeverity::Info));
  FrameAt(20);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(TimerSvcTest, CallsBeforeInitSvcFailWithALine) {
  EXPECT_EQ(svc->AddTimeTask([](int32_t) {}, 1, TimeUnit::Second, 1), -1);
  svc->DelTimeTask(1);
  EXPECT_EQ(svc->GetNowTime(), 0.0);
  EXPECT_EQ(log.Count("call InitSvc first"), 3);
}

}  // namespace
}  // namespace GameData::Scripts::Service
