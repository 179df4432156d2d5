#pragma once
// Time stamp text of the log lines and the save slots.
#include <string>

namespace NoltFramework::Util {

class DateUtil {
 public:
  /// The engine clock's local time as "yyyy/MM/dd HH:mm:ss" (24-hour, zero-padded), whatever the
  /// locale; "" with an error line when no engine runtime is alive.
  static std::string DateTimeNow();
};

}  // namespace NoltFramework::Util
