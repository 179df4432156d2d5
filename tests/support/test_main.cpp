// Test entry: the engine log stays quiet on standard error unless NOLT_TEST_LOG is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("NOLT_TEST_LOG")) engine::Log::SetStderrEnabled(false);
  return RUN_ALL_TESTS();
}
