#pragma once
// Test helpers: a fixed process time zone for the duration of a test, and a settable wall clock.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace NoltFramework::Util::Testing {

/// 2024-03-07 01:05:30 UTC, which is 09:05:30 in the zone "CST-8" (UTC+8, no tzdata needed).
inline constexpr int64_t kMarch7Utc0105 = 1709773530000LL;
inline constexpr const char* kUtcPlus8 = "CST-8";

/// Sets TZ for its lifetime and restores the previous value afterwards.
class TimeZoneGuard {
 public:
  explicit TimeZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneGuard() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZoneGuard(const TimeZoneGuard&) = delete;
  TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace NoltFramework::Util::Testing
