/*
 * Checks how long singletons live relative to engine::Runtime. Plain singletons are made on first
 * use and belong to the current runtime, or to a fallback when there is none; component singletons
 * exist only once a scene object carries them. Teardown order is read from a shared trace that the
 * Traced types and a scene component write to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "framework/util/singleton.h"
#include "tests/support/lifetime_trace.h"

namespace NoltFramework::Util {
namespace {

// The static counter spans runtimes and tests, so a test that compares it has to reset it first.
struct Counted {
  Counted() { ++made; }
  static inline int made = 0;
  int value = 42;
};

using nolt::testing::Traced;
std::vector<std::string>& Trace() { return nolt::testing::LifetimeTrace(); }
using A = Traced<'A'>;
using C = Traced<'C'>;
/// Reaches A while it is made and while it is destroyed.
struct B : Traced<'B'> {
  // The Traced base is built before this body runs, so "make B" is recorded before "make A",
  // although A is finished first.
  B() { Singleton<A>::Instance(); }
  // Runs before the Traced base is destroyed, so A must still be present before "drop B" is
  // recorded.
  ~B() { EXPECT_NE(engine::Runtime::Get().Slots().Find<A>(), nullptr); }
};

/// Reaches B from OnDestroy: the scene goes while the singletons are still whole.
class UsesB : public engine::Component {
  NOLT_COMPONENT("SingletonTestUsesB")

 protected:
  void OnDestroy() override {
    Trace().push_back(engine::Runtime::Get().Slots().Find<B>() ? "scene sees B" : "B is gone");
  }
};

class PlotSysLike : public MonoSingleton<PlotSysLike> {
  NOLT_COMPONENT("PlotSysLike")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Sys.PlotSys";
};

class MonoSingletonTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  // Bound to the runtime above, which must therefore be declared first.
  engine::World& world = runtime.GetWorld();
  engine::LogCapture log;
};

TEST(SingletonTest, EachRuntimeMakesItsOwnInstanceOnFirstUse) {
  Counted::made = 0;
  Counted* first = nullptr;
  {
    engine::Runtime runtime;
    first = Singleton<Counted>::Instance();
    // Marks the instance, so that one carried over to the next runtime would show 7 instead of 42.
    first->value = 7;
    EXPECT_EQ(Singleton<Counted>::Instance(), first);
    EXPECT_EQ(Counted::made, 1);
  }
  engine::Runtime next;
  Counted* fresh = Singleton<Counted>::Instance();
  // Count and value are compared, not addresses: the new object may land where the old one was.
  EXPECT_EQ(Counted::made, 2);
  EXPECT_EQ(fresh->value, 42) << "the new runtime's instance starts from its constructor";
}

TEST(SingletonTest, TheRuntimeDropsTheSceneThenTheSingletonsLastMadeFirst) {
  Trace().clear();
  {
    engine::Runtime runtime;
    runtime.GetWorld().CreateObject("user")->AddComponent<UsesB>();
    Singleton<C>::Instance();
    Singleton<B>::Instance();
    // Only looks A up, since B's constructor has already made it.
    Singleton<A>::Instance();
  }
  // Construction finishes in the order C, A, B, because A is completed inside B's constructor.
  // Dropping in reverse gives B, A, C, so B can still reach A. The scene goes before all of them.
  EXPECT_EQ(Trace(),
            (std::vector<std::string>{"make C", "make B", "make A", "scene sees B", "drop B", "drop A", "drop C"}))
      << "A, made inside B's constructor, is taken down after B";
}

TEST(SingletonTest, WithoutRuntimeTheFallbackInstanceServesAndARuntimeHasItsOwn) {
  // The fallback is used only while no runtime exists, so one left alive by another test would
  // void this check.
  ASSERT_FALSE(engine::Runtime::Exists());
  Counted* outside = Singleton<Counted>::Instance();
  EXPECT_EQ(Singleton<Counted>::Instance(), outside);
  engine::Runtime runtime;
  EXPECT_NE(Singleton<Counted>::Instance(), outside);
}

TEST_F(MonoSingletonTest, NullUntilTheEngineCreatesOne) {
  EXPECT_EQ(PlotSysLike::Instance(), nullptr);
  auto* first = world.CreateObject("sys")->AddComponent<PlotSysLike>();
  EXPECT_EQ(PlotSysLike::Instance(), first);
}

TEST_F(MonoSingletonTest, SecondInstanceLogsItsFullNameAndTheFirstStays) {
  // Between BeginLoad and EndLoad neither component registers, so Instance is still null with both
  // in place. EndLoad then registers "a" first and reports "b".
  world.BeginLoad();
  auto* first = world.CreateObject("a")->AddComponent<PlotSysLike>();
  world.CreateObject("b")->AddComponent<PlotSysLike>();
  EXPECT_EQ(PlotSysLike::Instance(), nullptr);
  world.EndLoad();
  EXPECT_EQ(PlotSysLike::Instance(), first);
  std::vector<engine::LogLine> lines = log.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, engine::LogSeverity::Error);
  const std::string tail = " >>> Get a second instance of this class GameData.Scripts.Sys.PlotSys >> Unknow Log Type\n";
  // Only the end of the line is compared, because this fixture does not pin the clock and the
  // leading stamp varies.
  ASSERT_GE(lines[0].text.size(), tail.size());
  EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - tail.size()), tail);
}

TEST(MonoSingletonRuntimeTest, ANewRuntimeStartsWithNoneRegistered) {
  {
    engine::Runtime runtime;
    runtime.GetWorld().CreateObject("a")->AddComponent<PlotSysLike>();
    ASSERT_NE(PlotSysLike::Instance(), nullptr);
  }
  engine::Runtime next;
  engine::LogCapture log;
  EXPECT_EQ(PlotSysLike::Instance(), nullptr);
  auto* fresh = next.GetWorld().CreateObject("b")->AddComponent<PlotSysLike>();
  EXPECT_EQ(PlotSysLike::Instance(), fresh);
  EXPECT_TRUE(log.Lines().empty()) << "no second-instance error across runtimes";
}

TEST_F(MonoSingletonTest, ReadsNullOnceTheComponentIsGone) {
  auto* first = world.CreateObject("a")->AddComponent<PlotSysLike>();
  ASSERT_EQ(PlotSysLike::Instance(), first);
  world.DestroyImmediate(first->GetSceneObject());
  EXPECT_EQ(PlotSysLike::Instance(), nullptr);
  // The destroyed component has given up its registration, so a successor is accepted without the
  // second-instance error.
  auto* next = world.CreateObject("b")->AddComponent<PlotSysLike>();
  EXPECT_EQ(PlotSysLike::Instance(), next);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace NoltFramework::Util
