#include "engine/core/clock.h"

#include <chrono>
#include <cmath>

namespace engine {

namespace {
// 100 ns ticks between 0001-01-01 and 1970-01-01.
constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
}  // namespace

Clock::Clock() : wallStart_(SystemWallMilliseconds()) {}

void Clock::Advance(float dt) {
  unscaledDeltaTime_ = dt;
  unscaledTime_ += dt;
  deltaTime_ = dt * timeScale_;
  time_ += deltaTime_;
  ++frameCount_;
  elapsedMilliseconds_.store(static_cast<int64_t>(unscaledTime_ * 1000.0), std::memory_order_relaxed);
}

void Clock::SetTimeScale(float scale) { timeScale_ = scale > 0 && std::isfinite(scale) ? scale : 0.0f; }

int64_t Clock::WallMilliseconds() const {
  if (wallSource_) return wallSource_();
  return wallStart_.load(std::memory_order_relaxed) + elapsedMilliseconds_.load(std::memory_order_relaxed);
}

int64_t Clock::WallTicks() const { return kTicksAtUnixEpoch + WallMilliseconds() * 10000; }

std::tm Clock::LocalTime() const {
  std::time_t seconds = static_cast<std::time_t>(WallMilliseconds() / 1000);
  // Every log line asks for it, many in the same second: the conversion is kept for that second
  // (per thread, as the clock may be read from the timer thread too).
  thread_local std::time_t convertedSecond = 0;
  thread_local std::tm converted{};
  thread_local bool haveConverted = false;
  if (!haveConverted || seconds != convertedSecond) {
    converted = std::tm{};
    localtime_r(&seconds, &converted);
    convertedSecond = seconds;
    haveConverted = true;
  }
  return converted;
}

void Clock::SetWallSource(WallSource source) { wallSource_ = std::move(source); }

void Clock::SetWallStart(int64_t utcMilliseconds) { wallStart_.store(utcMilliseconds, std::memory_order_relaxed); }

int64_t Clock::SystemWallMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
