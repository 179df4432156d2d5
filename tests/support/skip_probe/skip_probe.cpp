// A test that skips itself, run by the test entry: the run must fail (tests/support/expect_skip_fails.cmake).
#include <gtest/gtest.h>

TEST(SkipProbe, SkipsItself) { GTEST_SKIP() << "a probe of the test entry's skip handling"; }
