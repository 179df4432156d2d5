/*
 * Checks on which frame a wait ends and when a coroutine frame is freed, by running routines
 * inside a real Runtime at a fixed 1/60 s step. A test starts a routine on a component, which runs
 * it to its first wait, and then moves time forward with Frames, whose ticks resume it. The
 * routines report through pointers to counters, flags and vectors owned by the test or fixture.
 * Stops, host changes, exceptions and nested routines are judged by what those variables, the log
 * and the running count show.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60;

class Host : public Component {
  NOLT_COMPONENT("RoutineHost")
};

// Sets its flag when destroyed: shows whether a coroutine frame was freed.
struct FrameGuard {
  // Not owned. It must outlive the coroutine frame, which may be freed as late as the runtime's
  // teardown.
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

int64_t Frame() { return Runtime::Get().GetClock().FrameCount(); }

struct FakeOperation : AsyncOperation {
  bool done = false;
  bool IsDone() const override { return done; }
};

// Notes the frame number at the start and after each of its five waits, so a full run leaves six
// entries. The operation comes in by value: the coroutine frame then holds its own share of it
// while suspended.
Routine RecordWaits(std::vector<int64_t>* frames, bool* flag, std::shared_ptr<FakeOperation> op) {
  frames->push_back(Frame());
  co_await NextFrame();
  frames->push_back(Frame());
  co_await NextFrame();
  frames->push_back(Frame());
  co_await WaitSeconds(0.5f);
  frames->push_back(Frame());
  co_await WaitUntil([flag] { return *flag; });
  frames->push_back(Frame());
  co_await WaitFor(op);
  frames->push_back(Frame());
}

// Counts wake-ups, not the start, because the increment follows the wait: the count is 0 after
// StartRoutine and 3 after three frames. The loop has no exit, so guard is destroyed when
// something ends the routine from outside.
Routine Forever(int* resumes, bool* destroyed) {
  FrameGuard guard{destroyed};
  for (;;) {
    co_await NextFrame();
    ++*resumes;
  }
}

class RoutineTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Frame(kDt);
  }
  // Before the runtime, so routines still running when it tears down write to live memory.
  int resumes = 0;
  bool destroyed = false;
  Runtime runtime;
  World& world = runtime.GetWorld();
  SceneObject* object = world.CreateObject("host");
  Host* host = object->AddComponent<Host>();
};

TEST_F(RoutineTest, EachWaitWakesAtItsFrame) {
  std::vector<int64_t> frames;
  bool flag = false;
  auto op = std::make_shared<FakeOperation>();
  RoutineId id = StartRoutine(host, RecordWaits(&frames, &flag, op));
  ASSERT_NE(id, 0);
  EXPECT_EQ(frames, (std::vector<int64_t>{0}));  // ran synchronously to its first wait
  Frames(2);
  EXPECT_EQ(frames, (std::vector<int64_t>{0, 1, 2}));
  // Half a second from frame 2 is 30 frames of 1/60 s later.
  Frames(29);
  // Frame 31 is one short of 2 + 30, so the wait that began at frame 2 must still hold.
  EXPECT_EQ(frames.size(), 3u);
  Frames(1);
  EXPECT_EQ(frames.back(), 32);
  Frames(5);
  EXPECT_EQ(frames.size(), 4u);
  flag = true;
  Frames(1);
  EXPECT_EQ(frames.back(), 38);
  Frames(3);
  op->done = true;
  EXPECT_TRUE(IsRoutineRunning(id));
  Frames(1);
  EXPECT_EQ(frames.back(), 42);
  EXPECT_FALSE(IsRoutineRunning(id));
  EXPECT_EQ(runtime.Routines().RunningCount(), 0u);
}

// A routine started in Update waits for the next frame's tick, like one resumed in a tick does.
class StartsInUpdate : public Component {
  NOLT_COMPONENT("StartsInUpdate")
 public:
  std::vector<int64_t> frames;

 protected:
  void Update() override {
    if (Frame() == 1) StartRoutine(this, Run(&frames));
  }

 private:
  static Routine Run(std::vector<int64_t>* frames) {
    co_await NextFrame();
    frames->push_back(Frame());
    // Even a zero wait costs a frame: it begins in the tick of frame 2 and ends in that of frame
    // 3.
    co_await WaitSeconds(0);
    frames->push_back(Frame());
  }
};

TEST_F(RoutineTest, WaitsBegunInUpdateOrInATickNeverEndInTheSameTick) {
  auto* starter = object->AddComponent<StartsInUpdate>();
  Frames(4);
  EXPECT_EQ(starter->frames, (std::vector<int64_t>{2, 3}));
}

// Takes its id by pointer because the body runs to its first wait before StartRoutine has returned
// the id. Reading *self is valid only after that wait, once the caller has stored it.
Routine StopsItself(RoutineId* self, std::vector<std::string>* log) {
  log->push_back("first");
  co_await NextFrame();
  StopRoutine(*self);
  log->push_back("after stop");  // runs on to the next wait
  co_await NextFrame();
  log->push_back("never");
}

// Overwrites *other with the replacement's id, so a caller that still needs the old id must copy
// it first.
Routine StopsOther(RoutineId* other, Component* host, int* resumes, bool* destroyed) {
  co_await NextFrame();
  StopRoutine(*other);
  *other = StartRoutine(host, Forever(resumes, destroyed));
}

TEST_F(RoutineTest, StopFromOutsideAndInsideFreesTheFrameAndNeverResumes) {
  RoutineId id = StartRoutine(host, Forever(&resumes, &destroyed));
  Frames(3);
  EXPECT_EQ(resumes, 3);
  StopRoutine(id);
  // No frame runs between the stop and this check, so a routine stopped from outside is freed at
  // once.
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsRoutineRunning(id));
  Frames(2);
  EXPECT_EQ(resumes, 3);
  StopRoutine(id);  // finished and unknown ids are harmless
  StopRoutine(0);
  StopRoutine(987654);

  std::vector<std::string> log;
  RoutineId self = 0;
  self = StartRoutine(host, StopsItself(&self, &log));
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "after stop"}));
  EXPECT_FALSE(IsRoutineRunning(self));

  // One routine stops another and starts a replacement while the tick walks them.
  int otherResumes = 0, newResumes = 0;
  bool otherDestroyed = false, newDestroyed = false;
  RoutineId other = StartRoutine(host, Forever(&otherResumes, &otherDestroyed));
  RoutineId first = other;
  StartRoutine(host, StopsOther(&other, host, &newResumes, &newDestroyed));
  Frames(1);
  EXPECT_TRUE(otherDestroyed);
  EXPECT_FALSE(IsRoutineRunning(first));
  EXPECT_TRUE(IsRoutineRunning(other));
  EXPECT_EQ(newResumes, 0);  // started during the tick, it waits for the next one
  Frames(2);
  EXPECT_EQ(newResumes, 2);
  StopAllRoutines(host);
  EXPECT_TRUE(newDestroyed);
  EXPECT_EQ(runtime.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, HostDestroyedDeactivatedOrDisabledEndsItsRoutines) {
  struct Case {
    const char* name;
    void (*act)(World&, SceneObject*, Host*);
  };
  const Case cases[] = {
      {"destroyed", [](World& w, SceneObject* o, Host*) { w.Destroy(o); }},
      {"deactivated", [](World&, SceneObject* o, Host*) { o->SetActive(false); }},
      {"disabled", [](World&, SceneObject*, Host* h) { h->SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = world.CreateObject(c.name);
    Host* h = o->AddComponent<Host>();
    // Turns false once the object is destroyed, which keeps the reactivation below from touching
    // dead pointers in that case.
    Ref<SceneObject> alive(o);
    resumes = 0;
    destroyed = false;
    RoutineId id = StartRoutine(h, Forever(&resumes, &destroyed));
    Frames(1);
    c.act(world, o, h);
    Frames(1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsRoutineRunning(id));
    // Taken after the routine has ended: switching the host back on must not revive it, so the
    // count has to stay here.
    int seen = resumes;
    if (alive) {
      o->SetActive(true);
      h->SetEnabled(true);
    }
    Frames(2);
    EXPECT_EQ(resumes, seen);
    StopRoutine(id);
  }
}

// The three refusals are an empty routine, a null host and a host on an inactive object. Together
// they must leave three log lines and nothing running.
TEST_F(RoutineTest, RefusedStartsLogAndReturnZero) {
  LogCapture capture;
  EXPECT_EQ(StartRoutine(host, Routine()), 0);
  EXPECT_EQ(StartRoutine(nullptr, Forever(&resumes, &destroyed)), 0);
  object->SetActive(false);
  EXPECT_EQ(StartRoutine(host, Forever(&resumes, &destroyed)), 0);
  EXPECT_TRUE(capture.Contains("inactive or disabled", LogSeverity::Warning));
  EXPECT_EQ(capture.Lines().size(), 3u);
  EXPECT_EQ(runtime.Routines().RunningCount(), 0u);
}

Routine Throws(int* resumes) {
  co_await NextFrame();
  ++*resumes;
  throw std::runtime_error("broken step");
}

Routine Child(std::vector<std::string>* log, bool* destroyed) {
  FrameGuard guard{destroyed};
  log->push_back("child start");
  co_await NextFrame();
  log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log, bool* childDestroyed) {
  log->push_back("parent start");
  co_await Child(log, childDestroyed);
  log->push_back("parent after child");
  co_await NextFrame();
  co_await Child(log, childDestroyed);
  log->push_back("parent end");
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineWithOneErrorLine) {
  LogCapture capture;
  int thrown = 0;
  RoutineId bad = StartRoutine(host, Throws(&thrown));
  RoutineId good = StartRoutine(host, Forever(&resumes, &destroyed));
  Frames(3);
  EXPECT_EQ(thrown, 1);
  EXPECT_FALSE(IsRoutineRunning(bad));
  EXPECT_TRUE(IsRoutineRunning(good));
  EXPECT_EQ(resumes, 3);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_TRUE(capture.Contains("broken step", LogSeverity::Error));
}

TEST_F(RoutineTest, AwaitedRoutineRunsInlineAndStopsWithItsParent) {
  std::vector<std::string> log;
  bool childDestroyed = false;
  RoutineId id = StartRoutine(host, Parent(&log, &childDestroyed));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  Frames(1);
  // The child's end and the parent's next step fall in the same tick; the parent then stops at its
  // own NextFrame.
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
  EXPECT_TRUE(childDestroyed);
  // Cleared so that the flag now speaks for the second child, which starts in the next frame and
  // is still suspended when its parent is stopped.
  childDestroyed = false;
  Frames(1);
  EXPECT_EQ(log.back(), "child start");
  StopRoutine(id);
  EXPECT_TRUE(childDestroyed);
  Frames(2);
  EXPECT_EQ(log.back(), "child start");
}

}  // namespace
}  // namespace engine
