/*
 * Drives tweens and sequences through a real Runtime in fixed steps of 1/60 s and compares values,
 * handles and completion counts with results worked out by hand. The fixture owns the runtime, one
 * target object and a float that its Value helper tweens; a test builds its tweens, advances them
 * with Frames and reads the float back. Time is counted in frames, 30 to the half second, so a
 * different step would upset the expected numbers. Tweens progress while frames run, but Restart
 * and a completing Kill write their value at once, which is why some checks follow a call with no
 * frame between.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/routine/routine.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60;
// A sixtieth has no exact binary form, so summed frame times drift slightly; checks in the middle
// of a tween need this allowance.
constexpr float kEps = 1e-3f;

class TweenTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Frame(kDt);
  }
  // A float owned by `object`, tweened to end over seconds.
  Tween Value(float end, float seconds) {
    // The getter is read when the tween starts, not when it is made. A value changed during the
    // delay is therefore the start, and a later tween in a sequence starts from where the earlier
    // one ended.
    return TweenFloat(
        object, [this] { return value; }, [this](float v) { value = v; ++sets; }, end, seconds);
  }
  // These three are declared before runtime and so outlive it; the lambdas held by its tweens
  // reach them through the fixture.
  float value = 0;
  int sets = 0;
  int completions = 0;
  Runtime runtime;
  // Members initialise in declaration order: world needs runtime, and object needs world, so the
  // three must stay in this order.
  World& world = runtime.GetWorld();
  SceneObject* object = world.CreateObject("target");
};

// While the game's time stands (a modal window), game-time tweens and waits hold and real-time
// ones go on, and the wall clock keeps running.
Routine WaitBoth(bool* game, bool* real) {
  // The waits run one after the other. The game-time wait begins once the real-time one is over,
  // so with a time scale of 0 the routine sets real and then stays at the second wait.
  co_await WaitRealSeconds(0.5f);
  *real = true;
  co_await WaitSeconds(0.5f);
  *game = true;
}

// Has no behaviour of its own; StartRoutine needs a component to run the routine on.
class RoutineHost : public Component {
  NOLT_COMPONENT("TweenTimeHost")
};

TEST_F(TweenTest, WhileTheGamesTimeStandsOnlyRealTimeMoves) {
  float real = 0;
  TweenFloat(
      object, [&] { return real; }, [&](float v) { real = v; }, 1, 0.5f)
      .SetEase(Ease::Linear)
      .SetUnscaled();
  Value(1, 0.5f).SetEase(Ease::Linear);
  bool gameWoke = false, realWoke = false;
  StartRoutine(object->AddComponent<RoutineHost>(), WaitBoth(&gameWoke, &realWoke));
  const int64_t wallBefore = runtime.GetClock().WallMilliseconds();
  runtime.GetClock().SetTimeScale(0);
  // A full second of real time, twice what the unscaled tween and the real-time wait need, while
  // the game clock's delta stays 0.
  Frames(60);
  EXPECT_EQ(value, 0.0f) << "a game-time tween holds";
  EXPECT_NEAR(real, 1.0f, kEps) << "a real-time tween runs";
  EXPECT_TRUE(realWoke);
  EXPECT_FALSE(gameWoke);
  EXPECT_EQ(runtime.GetClock().DeltaTime(), 0.0f);
  EXPECT_NEAR(runtime.GetClock().WallMilliseconds() - wallBefore, 1000, 20) << "the wall clock runs on";
  runtime.GetClock().SetTimeScale(1);
  // 40 frames are about 0.67 s, enough for the 0.5 s that the held tween and the game-time wait
  // both still have before them.
  Frames(40);
  EXPECT_NEAR(value, 1.0f, kEps) << "and goes on where it stood";
  EXPECT_TRUE(gameWoke);
}

TEST_F(TweenTest, EaseCurvesMeetTheirEndsAndKnownMidpoints) {
  struct Case {
    Ease ease;
    float mid;
  };
  // Each curve is pinned at half time, where the In and Out forms differ: 0.5² = 0.25 for InQuad
  // and 1 - 0.5² = 0.75 for OutQuad. OutBack is above 1 there because it overshoots its end before
  // settling.
  const Case cases[] = {{Ease::Linear, 0.5f},    {Ease::InQuad, 0.25f},    {Ease::OutQuad, 0.75f},
                        {Ease::InOutQuad, 0.5f}, {Ease::InCubic, 0.125f},  {Ease::OutCubic, 0.875f},
                        {Ease::InOutCubic, 0.5f}, {Ease::OutBack, 1.0876975f}, {Ease::InOutSine, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, 0), 0, 1e-6);
    EXPECT_NEAR(EaseValue(c.ease, 1), 1, 1e-6);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.mid, 1e-5);
  }
  EXPECT_NEAR(EaseValue(Ease::InQuad, 0.25f), 0.0625f, 1e-6);
  // Without the clamp the formula 1 - (1 - 2)² would give 0, so this input tells the two apart.
  EXPECT_NEAR(EaseValue(Ease::OutQuad, 2.0f), 1, 1e-6);  // clamped
}

TEST_F(TweenTest, DefaultEaseMidpointEndAndOneCompletion) {
  value = 2;
  Tween t = Value(10, 1.0f).OnComplete([this] { ++completions; });
  EXPECT_EQ(sets, 0);  // nothing moves before the first frame
  Frames(30);
  EXPECT_NEAR(value, 2 + 8 * 0.75f, kEps);  // ease-out quadratic at half time
  EXPECT_NEAR(t.Elapsed(), 0.5f, kEps);
  EXPECT_TRUE(t.IsPlaying());
  Frames(30);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
  // Half a second past the end, to show that the completion is not reported again and that the
  // finished tween has left the active list.
  Frames(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(runtime.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValue) {
  Tween t = Value(10, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  // The delay is 30 frames. The value changes after 15 of them, and the 30th frame makes the
  // tween's first set, which writes the 4 it has just read.
  Frames(15);
  value = 4;  // changed during the delay: the tween starts from here
  Frames(15);
  EXPECT_EQ(sets, 1);  // started at the end of the delay, at its first point
  EXPECT_FLOAT_EQ(value, 4);
  Frames(30);
  // Half-way from 4 to 10 is 7; had the start been read when the tween was made, it would be 5.
  // Elapsed leaves the delay out, so it says 0.5 after a full second of frames.
  EXPECT_NEAR(value, 7, kEps);
  EXPECT_NEAR(t.Elapsed(), 0.5f, kEps);
}

TEST_F(TweenTest, PausedTweenRestartsFromItsStartWithItsDelay) {
  value = 1;
  Tween t = Value(5, 1.0f).SetDelay(0.25f).OnComplete([this] { ++completions; });
  // 15 frames of delay and 30 of movement, so the pause falls at half time, with value at 1 + 4 *
  // 0.75 = 4.
  Frames(45);
  t.Pause();
  float paused = value;
  EXPECT_GT(paused, 1);
  EXPECT_FALSE(t.IsPlaying());
  Frames(20);
  EXPECT_FLOAT_EQ(value, paused);
  // Restart also ends the pause, writes the start value without waiting for a frame, and by
  // default runs the delay again.
  t.Restart();
  EXPECT_FLOAT_EQ(value, 1);  // back at the start at once
  EXPECT_TRUE(t.IsPlaying());
  Frames(15);  // the delay again
  EXPECT_FLOAT_EQ(value, 1);
  Frames(30);
  EXPECT_NEAR(value, 1 + 4 * 0.75f, kEps);
  Frames(30);
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_EQ(completions, 1);

  // Without the delay, play resumes at the start on the next frame.
  value = 0;
  Tween u = Value(6, 1.0f).SetDelay(1.0f).SetEase(Ease::Linear);
  Frames(90);
  u.Restart(false);
  EXPECT_FLOAT_EQ(value, 0);
  // Half-way to 6 after 30 frames. Had the one-second delay been repeated, value would still be 0.
  Frames(30);
  EXPECT_NEAR(value, 3, kEps);
}

TEST_F(TweenTest, KillLeavesOrCompletes) {
  Tween a = Value(10, 1.0f).OnComplete([this] { ++completions; });
  Frames(30);
  float mid = value;
  a.Kill();
  Frames(40);
  EXPECT_FLOAT_EQ(value, mid);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(a.IsActive());
  a.Kill(true);  // harmless on a killed tween, as every call is
  a.Restart();
  // Setters on a dead handle can still be chained, but the callback is not kept: completions stays
  // 0 below.
  a.OnComplete([this] { ++completions; }).SetLoops(3);
  EXPECT_EQ(a.Elapsed(), 0);
  EXPECT_EQ(completions, 0);

  Tween b = Value(-3, 1.0f).SetDelay(5).OnComplete([this] { ++completions; });
  b.Kill(true);  // even before it started: straight to the end value
  EXPECT_FLOAT_EQ(value, -3);
  EXPECT_EQ(completions, 1);

  // An endless tween has no end to jump to, so a completing Kill stops it without calling
  // OnComplete; the count stays at the 1 that b left.
  Tween endless = Value(8, 1.0f).SetLoops(-1).OnComplete([this] { ++completions; });
  Frames(10);
  endless.Kill(true);
  EXPECT_FALSE(endless.IsActive());
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndCompleteOnceAtTheEnd) {
  Value(4, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([this] { ++completions; });
  Frames(30);
  EXPECT_NEAR(value, 2, kEps);
  // 75 frames in all: one second up to 4, then a quarter of the way back, which is 3. With two
  // yoyo passes the tween ends on its start value, not on 4.
  Frames(45);
  EXPECT_NEAR(value, 3, kEps);  // on the way back
  Frames(45);
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_EQ(completions, 1);

  value = 0;
  Value(4, 1.0f).SetEase(Ease::Linear).SetLoops(3);
  Frames(90);
  EXPECT_NEAR(value, 2, kEps);  // half-way through the second pass, from the start again
}

TEST_F(TweenTest, EndlessBlinkSequenceLoopsAndNeverCompletes) {
  value = 0;
  int passes = 0;
  Sequence blink = NewSequence();
  blink.Append(Value(1, 1.0f)).Append(Value(0, 1.0f)).AppendCallback([&] { ++passes; }).SetLoops(-1);
  blink.OnComplete([this] { ++completions; });
  // Two tweens of one second each; the callback takes up no time.
  EXPECT_FLOAT_EQ(blink.Duration(), 2);
  Frames(30);
  EXPECT_NEAR(value, 0.75f, kEps);
  Frames(30);
  EXPECT_NEAR(value, 1, kEps);
  Frames(30);
  EXPECT_NEAR(value, 0.25f, kEps);  // fading out from 1 with ease-out
  Frames(30);
  EXPECT_NEAR(value, 0, kEps);
  EXPECT_EQ(passes, 1);
  Frames(30);
  EXPECT_NEAR(value, 0.75f, kEps);  // the second pass fades in from 0 again
  // This brings the total to 660 frames, or 11 s. Passes end at 2, 4, 6, 8 and 10 s, hence five
  // callbacks.
  Frames(60 * 9 - 30);
  EXPECT_EQ(passes, 5);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(blink.IsActive());
  // The sequence and its two inner tweens are counted separately, and killing the sequence below
  // removes all three.
  EXPECT_EQ(runtime.Tweens().ActiveCount(), 3u);
  Frames(30);
  EXPECT_NEAR(value, 0.25f, kEps);
  // The second tween began from 1, so rewinding it alone would leave value at 1; the restart has
  // to go back to the 0 the first one read.
  blink.Restart();  // mid fade-out: back to the first tween's start, not the second's
  EXPECT_FLOAT_EQ(value, 0);
  Frames(30);
  EXPECT_NEAR(value, 0.75f, kEps);
  blink.Kill();
  EXPECT_EQ(runtime.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, SequenceTimelineOfAppendJoinIntervalAndCallbacks) {
  float other = 0;
  std::vector<float> calls;
  auto now = [this] { return static_cast<float>(runtime.GetClock().Time()); };
  Sequence s = NewSequence();
  // Join starts its tween together with the one appended before it, so both begin at 0. The joined
  // one lasts longer and ends at 1.0 s, the interval runs from there to 1.5 s, and the second
  // callback falls at that point. A null target is accepted here: the tween then belongs to no
  // object.
  s.AppendCallback([&] { calls.push_back(now()); })
      .Append(Value(1, 0.5f))
      .Join(TweenFloat(nullptr, [&] { return other; }, [&](float v) { other = v; }, 1, 1.0f))
      .AppendInterval(0.5f)
      .AppendCallback([&] { calls.push_back(now()); })
      .OnComplete([this] { ++completions; });
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  Frames(30);
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_GT(other, 0.5f);
  EXPECT_LT(other, 1);
  Frames(60);
  EXPECT_FLOAT_EQ(other, 1);
  ASSERT_EQ(calls.size(), 2u);
  // The callback at time 0 runs in the first frame, when the clock already reads one step.
  EXPECT_NEAR(calls[0], kDt, kEps);
  EXPECT_NEAR(calls[1], 1.5f, kEps);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, RefusedSequenceEditsLogAndChangeNothing) {
  LogCapture capture;
  Tween started = Value(1, 1.0f);
  Frames(1);
  Sequence s = NewSequence();
  // Four appends are refused, with one log line each: a tween that has started, an empty handle,
  // the sequence itself, and a tween another sequence already holds. Pausing inner is the fifth,
  // since a tween inside a sequence cannot be controlled on its own. Only the append of inner to s
  // counts, giving a duration of 1.
  s.Append(started);
  s.Append(Tween());
  s.Append(s);
  Tween inner = Value(2, 1.0f);
  s.Append(inner);
  Sequence other = NewSequence();
  other.Append(inner);
  inner.Pause();
  EXPECT_FLOAT_EQ(s.Duration(), 1);
  EXPECT_FLOAT_EQ(other.Duration(), 0);
  EXPECT_EQ(capture.Lines().size(), 5u);
  EXPECT_EQ(capture.Count("Sequence.Append"), 4);
  EXPECT_TRUE(inner.IsPlaying());
  // After this frame s has started, and a sequence that is running takes no more edits.
  Frames(1);
  s.AppendInterval(1);
  EXPECT_FLOAT_EQ(s.Duration(), 1);
  EXPECT_TRUE(capture.Contains("Sequence.AppendInterval", LogSeverity::Warning));
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweensDuringTheTick) {
  float b = 0, c = 0;
  Tween tb = TweenFloat(object, [&] { return b; }, [&](float v) { b = v; }, 1, 1.0f);
  Tween tc;
  // The lambda holds ta by reference because it is built before ta has its value; the callback
  // reads it during Frames, when the handle is set. 0.1 s is 6 frames, so the completion falls in
  // the last frame of the next call.
  Tween ta = Value(1, 0.1f).OnComplete([&] {
    tb.Kill();
    ta.Kill();  // killing the tween that is completing is harmless
    tc = TweenFloat(object, [&] { return c; }, [&](float v) { c = v; }, 1, 0.5f).SetEase(Ease::Linear);
  });
  Frames(6);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  float frozen = b;
  EXPECT_TRUE(tc.IsActive());
  EXPECT_FLOAT_EQ(c, 0);  // made during the tick: it starts on the next one
  Frames(15);
  EXPECT_NEAR(c, 0.5f, kEps);
  EXPECT_FLOAT_EQ(b, frozen);
}

TEST_F(TweenTest, DestroyedTargetKillsItsTweensSilently) {
  SceneObject* doomed = world.CreateObject("doomed");
  ObjectId doomedId = doomed->GetInstanceId();
  float dv = 0;
  int doomedSets = 0;
  auto doomedTween = [&] {
    return TweenFloat(doomed, [&] { return dv; }, [&](float v) { dv = v;
      ++doomedSets; }, 1, 1.0f)
        .OnComplete([this] { ++completions; });
  };
  Tween alone = doomedTween();
  Tween paused = doomedTween();
  paused.Pause();
  Sequence s = NewSequence();
  s.Append(doomedTween()).Join(Value(1, 1.0f)).OnComplete([this] { ++completions; });
  Frames(10);
  world.Destroy(doomed);
  Frames(1);
  // Counted one frame after Destroy, so a set made while the destruction was still being carried
  // out does not fail the test.
  int setsAtDeath = doomedSets;
  Frames(60);
  EXPECT_FALSE(alone.IsActive());
  EXPECT_FALSE(paused.IsActive());
  EXPECT_EQ(doomedSets, setsAtDeath);
  EXPECT_FLOAT_EQ(value, 1);  // the sequence's other tween played on
  // The three tweens on the destroyed object had completion callbacks too, and none of them ran;
  // the sequence lost one tween but still played to its end.
  EXPECT_EQ(completions, 1);  // only the sequence's own completion
  EXPECT_EQ(runtime.Tweens().ActiveCount(), 0u);

  LogCapture capture;
  // Each of these three is refused with one log line and an inactive handle: a target that is
  // already destroyed, a missing getter, and a move without an object.
  EXPECT_FALSE(TweenFloat(Ref<Object>::FromId(doomedId), [] { return 0.0f; }, [](float) {}, 1, 1)
                   .IsActive());
  EXPECT_FALSE(TweenFloat(nullptr, nullptr, [](float) {}, 1, 1).IsActive());
  EXPECT_FALSE(DoLocalMove(nullptr, {}, 1).IsActive());
  EXPECT_EQ(capture.Lines().size(), 3u);
}

TEST_F(TweenTest, TargetControlsPauseAndRestartItsMoves) {
  object->SetLocalPosition({100, 50, 0});
  DoLocalMove(object, {950, 407, 0}, 4.0f).OnComplete([this] { ++completions; });
  DoLocalMoveY(object, 0, 1.0f).SetDelay(10);  // another axis on the same target
  Frames(60);
  PauseTweensOf(object);
  object->SetLocalPosition({300, 300, 0});  // dragged meanwhile
  Frames(30);
  EXPECT_EQ(object->LocalPosition(), (Vec3{300, 300, 0}));
  RestartTweensOf(object);
  EXPECT_EQ(object->LocalPosition(), (Vec3{100, 50, 0}));
  // Restart begins the full 4 s again, 240 frames, not the 3 s that were left. The move must still
  // be running after 239 frames and complete on the next.
  Frames(239);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(object->LocalPosition().x, 950, kEps);
  // The Y move is still inside its 10 s delay, so one tween is left for this call to remove.
  KillTweensOf(object);
  EXPECT_EQ(runtime.Tweens().ActiveCount(), 0u);

  DoLocalMoveX(object, 0, 1.0f);
  DoLocalMoveZ(object, 5, 1.0f);
  // Completing puts each tween at its end though no frame has run. Each writes its own axis alone,
  // so y keeps the 407 from the first move.
  KillTweensOf(object, true);
  EXPECT_EQ(object->LocalPosition(), (Vec3{0, 407, 5}));
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndReturnsExactlyToItsStart) {
  const Vec3 start{10, -20, 3};
  const Vec3 strength{3, 3, 0};
  auto shake = [&](uint32_t seed) {
    // Seeded before the shake is made, so a run depends on nothing drawn by an earlier one and the
    // paths can be compared exactly.
    runtime.Tweens().SetRandomSeed(seed);
    object->SetLocalPosition(start);
    std::vector<Vec3> path;
    Tween t = DoShakePosition(object, 1.0f, strength);
    while (t.IsActive()) {
      Frames(1);
      path.push_back(object->LocalPosition());
    }
    return path;
  };
  std::vector<Vec3> path = shake(7);
  ASSERT_EQ(path.size(), 60u);
  float widest = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    Vec3 d = path[i] - start;
    EXPECT_LE(std::abs(d.x), strength.x + kEps);
    EXPECT_LE(std::abs(d.y), strength.y + kEps);
    EXPECT_EQ(d.z, 0);
    widest = std::max(widest, Vec2(d.x, d.y).Length());
    // The last six of 60 frames. Together with the minimum width checked below, this rules out
    // both a shake that keeps its strength to the end and one that hardly moves.
    if (i >= 54) {
      EXPECT_LT(Vec2(d.x, d.y).Length(), 1.0f);  // faded out towards the end
    }
  }
  EXPECT_GT(widest, 1.5f);
  // Compared exactly, not within kEps: the last frame must restore the stored start without
  // leaving any remainder from the offsets.
  EXPECT_EQ(path.back(), start);
  EXPECT_EQ(shake(7), path);   // same seed, same shake
  EXPECT_NE(shake(8), path);

  runtime.Tweens().SetRandomSeed(7);
  object->SetLocalPosition({0.4f, 0.4f, 0});
  Tween snapped = DoShakePosition(object, 0.5f, {2, 2, 0}, 10, 90, true, false);
  // 0.5 s is 30 frames. The first 29 must stand on whole units, measured on the position and not
  // on the offset; the last returns to 0.4, which is not whole.
  for (int i = 0; i < 29; ++i) {
    Frames(1);
    Vec3 p = object->LocalPosition();
    EXPECT_EQ(p.x, std::round(p.x));
    EXPECT_EQ(p.y, std::round(p.y));
  }
  Frames(1);
  EXPECT_FALSE(snapped.IsActive());
  EXPECT_EQ(object->LocalPosition(), (Vec3{0.4f, 0.4f, 0}));
}

}  // namespace
}  // namespace engine
