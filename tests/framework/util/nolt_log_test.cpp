/*
 * Drives the static NoltLog front end through its sinks and checks the exact text, severity and
 * destination of the lines. The fixture pins the time zone and the wall clock, so each stamp
 * equals kStamp; engine lines are read back from a LogCapture, console lines from a redirected
 * std::cout. A test starts out open and without a sink, so neither choice may carry over from the
 * test before it.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/local_time_guard.h"
#include "framework/util/nolt_log.h"

namespace NoltFramework::Util {
namespace {

using engine::LogSeverity;

constexpr const char* kStamp = "2024/03/07 09:05:30";

// Redirects std::cout into a string while it lives.
class CoutCapture {
 public:
  // rdbuf with an argument returns the previous buffer, so one call both redirects the stream and
  // saves what the destructor must put back.
  CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(old_); }
  std::string Text() const { return buffer_.str(); }

 private:
  // Must stay declared before old_, whose initialiser already uses it.
  std::ostringstream buffer_;
  std::streambuf* old_;
};

class NoltLogTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime.GetClock().SetWallSource([] { return Testing::kMarch7Utc0105; }); }

  // Declared before runtime, so the zone is in force before the runtime is built and is restored
  // only after it is gone.
  Testing::TimeZoneGuard zone{Testing::kUtcPlus8};
  engine::Runtime runtime;
  engine::LogCapture log;
};

TEST_F(NoltLogTest, WithoutSinkEveryLevelGoesToEngineErrorWithUnknownTypeSuffix) {
  NoltLog::Log("a");
  NoltLog::LogWarn("b");
  // Null text is logged as empty, which leaves two spaces between the markers in the third
  // expected line.
  NoltLog::LogError(static_cast<const char*>(nullptr));
  std::vector<engine::LogLine> lines = log.Take();
  ASSERT_EQ(lines.size(), 3u);
  const char* expected[] = {" >>> a >> Unknow Log Type\n", " >>> b >> Unknow Log Type\n", " >>>  >> Unknow Log Type\n"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].severity, LogSeverity::Error);
    EXPECT_EQ(lines[i].text, std::string(kStamp) + expected[i]);
  }
}

TEST_F(NoltLogTest, EngineSinkWritesEachLevelAtItsSeverityWithBlankedPrefix) {
  NoltLog::InitLog(LogType::Engine);
  NoltLog::Log("x");
  NoltLog::LogWarn("x");
  NoltLog::LogError("x");
  std::vector<engine::LogLine> lines = log.Take();
  ASSERT_EQ(lines.size(), 3u);
  const std::string body = std::string(kStamp) + " >>> x";
  EXPECT_EQ(lines[0].severity, LogSeverity::Info);
  EXPECT_EQ(lines[0].text, "Info: " + body);
  EXPECT_EQ(lines[1].severity, LogSeverity::Warning);
  EXPECT_EQ(lines[1].text, "Warn: " + body);
  EXPECT_EQ(lines[2].severity, LogSeverity::Error);
  EXPECT_EQ(lines[2].text, "Error: " + body);

  // Take has emptied the capture, so this checks the one call alone: level 3 lies outside 0 to 2
  // and writes nothing.
  NoltLog::EngineSink("ignored", 3);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(NoltLogTest, ConsoleSinkWritesBannerThenUnblankedPrefix) {
  NoltLog::InitLog(LogType::Console);
  CoutCapture out;
  NoltLog::LogWarn("x");
  EXPECT_EQ(out.Text(), std::string("//--------------------Warn--------------------//\nWarn:") + kStamp + " >>> x\n");
  EXPECT_TRUE(log.Lines().empty());
}

// An unlisted level such as 7 gets the Error banner but no prefix, and ends in two newlines: one
// from the suffix, one from the sink.
TEST_F(NoltLogTest, ConsoleSinkLevelTable) {
  struct Case {
    int32_t level;
    std::string expected;
  } cases[] = {
      {0, "//--------------------Info--------------------//\nInfo:m\n"},
      {1, "//--------------------Warn--------------------//\nWarn:m\n"},
      {2, "//--------------------Error--------------------//\nError:m\n"},
      {7, "//--------------------Error--------------------//\nm >> Unknow Log Type\n\n"},
  };
  for (const Case& c : cases) {
    CoutCapture out;
    NoltLog::ConsoleSink("m", c.level);
    EXPECT_EQ(out.Text(), c.expected) << "level " << c.level;
  }
}

TEST_F(NoltLogTest, ClosingIsForGoodAndKeepsTheSinkSwitchable) {
  NoltLog::InitEngine();
  NoltLog::SetLog(false, nullptr);
  EXPECT_FALSE(NoltLog::IsOpen());
  NoltLog::InitConsole();
  // SetLog(true) does not reopen a closed log; the sink it is given must stay silent.
  NoltLog::SetLog(true, [](const std::string&, int32_t) { ADD_FAILURE() << "a closed log called its sink"; });
  NoltLog::InitLog(LogType::Engine);
  CoutCapture out;
  NoltLog::Log("a");
  NoltLog::LogError("b");
  EXPECT_FALSE(NoltLog::IsOpen());
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(out.Text(), "");
}

TEST_F(NoltLogTest, SetLogWithEmptyCallbackKeepsTheSink) {
  std::vector<std::pair<std::string, int32_t>> got;
  NoltLog::SetLog(true, [&](const std::string& m, int32_t level) { got.emplace_back(m, level); });
  NoltLog::SetLog(true, nullptr);
  NoltLog::LogError("e");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, std::string(kStamp) + " >>> e");
  EXPECT_EQ(got[0].second, 2);
}

}  // namespace
}  // namespace NoltFramework::Util
