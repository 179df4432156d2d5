#include "engine/core/clock.h"

#include <chrono>

namespace engine {

namespace {
// 100 ns ticks between 0001-01-01 and 1970-01-01.
constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
}  // namespace

Clock::Clock() : wallStart_(SystemWallMilliseconds()) {}

void Clock::Advance(float dt) {
  deltaTime_ = dt;
  time_ += dt;
  ++frameCount_;
  elapsedMilliseconds_.store(static_cast<int64_t>(time_ * 1000.0), std::memory_order_relaxed);
}

int64_t Clock::WallMilliseconds() const {
  if (wallSource_) return wallSource_();
  return wallStart_.load(std::memory_order_relaxed) + elapsedMilliseconds_.load(std::memory_order_relaxed);
}

int64_t Clock::WallTicks() const { return kTicksAtUnixEpoch + WallMilliseconds() * 10000; }

std::tm Clock::LocalTime() const {
  std::time_t seconds = static_cast<std::time_t>(WallMilliseconds() / 1000);
  std::tm out{};
  localtime_r(&seconds, &out);
  return out;
}

void Clock::SetWallSource(WallSource source) { wallSource_ = std::move(source); }

void Clock::SetWallStart(int64_t utcMilliseconds) { wallStart_.store(utcMilliseconds, std::memory_order_relaxed); }

int64_t Clock::SystemWallMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
