#include "framework/util/date_util.h"

#include <ctime>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace NoltFramework::Util {
namespace {

// Appends value as exactly `width` decimal digits (leading zeros; higher digits dropped).
void AppendDigits(std::string& out, int value, int width) {
  if (value < 0) value = 0;
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<size_t>(width));
}

// The broken-down time as "yyyy/MM/dd HH:mm:ss", built digit by digit so no locale applies.
std::string Format(const std::tm& time) {
  std::string out;
  out.reserve(19);
  AppendDigits(out, time.tm_year + 1900, 4);
  out += '/';
  AppendDigits(out, time.tm_mon + 1, 2);
  out += '/';
  AppendDigits(out, time.tm_mday, 2);
  out += ' ';
  AppendDigits(out, time.tm_hour, 2);
  out += ':';
  AppendDigits(out, time.tm_min, 2);
  out += ':';
  AppendDigits(out, time.tm_sec, 2);
  return out;
}

}  // namespace

std::string DateUtil::DateTimeNow() {
  if (!engine::Runtime::Exists()) {
    engine::Log::Error("DateUtil.DateTimeNow: no engine runtime is alive, no time to read");
    return {};
  }
  return Format(engine::Runtime::Get().GetClock().LocalTime());
}

}  // namespace NoltFramework::Util
