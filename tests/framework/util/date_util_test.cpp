/*
 * Fixes the time zone at UTC+8 and the wall clock at a known millisecond count, then checks the
 * text DateTimeNow gives, so the result does not depend on the machine. Without a runtime there is
 * no clock to read.
 */
#include <gtest/gtest.h>

#include <locale>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/date_util.h"
#include "framework/util/local_time_guard.h"

namespace NoltFramework::Util {
namespace {

// A locale whose numbers group every digit with a comma: formatting through it would show.
struct GroupingPunct : std::numpunct<char> {
  char do_thousands_sep() const override { return ','; }
  std::string do_grouping() const override { return "\1"; }
};

TEST(DateUtilTest, LocalTimeOfTheEngineClockAsFixedText) {
  Testing::TimeZoneGuard zone(Testing::kUtcPlus8);
  engine::Runtime runtime;
  runtime.GetClock().SetWallSource([] { return Testing::kMarch7Utc0105; });
  EXPECT_EQ(DateUtil::DateTimeNow(), "2024/03/07 09:05:30");

  // The locale owns the facet and deletes it. A stream using it would print 2024 as 2,0,2,4; the
  // old locale is restored before the check.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
  std::string underGrouping = DateUtil::DateTimeNow();
  std::locale::global(previous);
  EXPECT_EQ(underGrouping, "2024/03/07 09:05:30");

  // Fifteen hours after 09:05:30 crosses local midnight, so the date must move too.
  runtime.GetClock().SetWallSource([] { return Testing::kMarch7Utc0105 + 15 * 3600 * 1000LL; });
  EXPECT_EQ(DateUtil::DateTimeNow(), "2024/03/08 00:05:30");
}

TEST(DateUtilTest, NoRuntimeGivesEmptyTextAndAnErrorLine) {
  engine::LogCapture log;
  EXPECT_EQ(DateUtil::DateTimeNow(), "");
  EXPECT_TRUE(log.Contains("no engine runtime", engine::LogSeverity::Error));
}

}  // namespace
}  // namespace NoltFramework::Util
