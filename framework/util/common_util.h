#pragma once
// Clipboard and device helpers.
#include <string_view>

namespace NoltFramework::Util {

class CommonUtil {
 public:
  /// Puts text on the system clipboard (through the platform); false with an error line when no
  /// engine runtime is alive.
  static bool CopyText(std::string_view text);
  /// Whether the game runs in a device simulator: never.
  static bool GetIsSimulator() { return false; }
};

class StringUtil {
 public:
  /// The same as CommonUtil::CopyText.
  static bool CopyText(std::string_view text) { return CommonUtil::CopyText(text); }
};

}  // namespace NoltFramework::Util
