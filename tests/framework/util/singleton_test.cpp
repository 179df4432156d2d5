#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "framework/util/nolt_log.h"
#include "framework/util/singleton.h"

namespace NoltFramework::Util {
namespace {

struct Counted {
  Counted() { ++made; }
  static inline int made = 0;
  int value = 42;
};

class PlotSysLike : public MonoSingleton<PlotSysLike> {
  NOLT_COMPONENT("PlotSysLike")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Sys.PlotSys";
};

class MonoSingletonTest : public ::testing::Test {
 protected:
  void SetUp() override { NoltLog::ResetForTests(); }
  void TearDown() override { NoltLog::ResetForTests(); }
  engine::Runtime runtime;
  engine::World& world = runtime.GetWorld();
  engine::LogCapture log;
};

TEST(SingletonTest, FirstCallMakesTheOneInstance) {
  Counted* a = Singleton<Counted>::Instance();
  Counted* b = Singleton<Counted>::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->value, 42);
  EXPECT_EQ(Counted::made, 1);
}

TEST_F(MonoSingletonTest, NullUntilTheEngineCreatesOne) {
  EXPECT_EQ(PlotSysLike::Instance(), nullptr);
  auto* first = world.CreateObject("sys")->AddComponent<PlotSysLike>();
  EXPECT_EQ(PlotSysLike::Instance(), first);
}

TEST_F(MonoSingletonTest, SecondInstanceLogsItsFullNameAndTheFirstStays) {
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
  ASSERT_GE(lines[0].text.size(), tail.size());
  EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - tail.size()), tail);
}

TEST_F(MonoSingletonTest, ReadsNullOnceTheComponentIsGone) {
  auto* first = world.CreateObject("a")->AddComponent<PlotSysLike>();
  ASSERT_EQ(PlotSysLike::Instance(), first);
  world.DestroyImmediate(first->GetSceneObject());
  EXPECT_EQ(PlotSysLike::Instance(), nullptr);
  auto* next = world.CreateObject("b")->AddComponent<PlotSysLike>();
  EXPECT_EQ(PlotSysLike::Instance(), next);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace NoltFramework::Util
