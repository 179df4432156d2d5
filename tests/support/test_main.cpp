// Test entry: the engine log stays quiet on standard error unless NOLT_TEST_LOG is set, and a
// skipped test fails the run, so no check passes by not running.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace {

/// Counts the tests that skipped themselves and names each on standard error.
class SkipsFail : public testing::EmptyTestEventListener {
 public:
  int skipped = 0;

 private:
  void OnTestEnd(const testing::TestInfo& test) override {
    if (!test.result()->Skipped()) return;
    ++skipped;
    std::fprintf(stderr, "test_main: %s.%s was skipped; a skipped test fails the run: make it run or remove it\n",
                 test.test_suite_name(), test.name());
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("NOLT_TEST_LOG")) engine::Log::SetStderrEnabled(false);
  auto* skips = new SkipsFail;  // the listener list owns it
  testing::UnitTest::GetInstance()->listeners().Append(skips);
  const int result = RUN_ALL_TESTS();
  return result != 0 ? result : (skips->skipped > 0 ? 1 : 0);
}
