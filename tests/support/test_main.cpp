// Test entry: the engine log stays quiet on standard error unless NOLT_TEST_LOG is set, and a
// skipped test fails the run, so no check passes by not running. The player's preferences are
// never read or written: the tests and the programs they start use a config folder of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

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
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("nolt-test-config-" + std::to_string(::getpid()));
  ::setenv("NOLT_CONFIG_DIR", config.c_str(), 1);
  if (!std::getenv("NOLT_TEST_LOG")) engine::Log::SetStderrEnabled(false);
  auto* skips = new SkipsFail;  // the listener list owns it
  testing::UnitTest::GetInstance()->listeners().Append(skips);
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  return result != 0 ? result : (skips->skipped > 0 ? 1 : 0);
}
