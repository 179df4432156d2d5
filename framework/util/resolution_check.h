#pragma once
// Screen shape tests on the platform's screen size in pixels.

namespace NoltFramework::Util {

class ResolutionCheck {
 public:
  /// The longer screen side over the shorter; 0 with an error line when no engine runtime is alive.
  static float GetAspectRatio();
  /// Whether the aspect ratio lies strictly within ±0.05 of dstAspectRatio (compared in double).
  static bool IsAspectRange(float dstAspectRatio);
  /// 4:3 screens.
  static bool IsPadResolution();
  /// 16:9 screens.
  static bool IsPhoneResolution();
  /// 2436:1125 screens.
  static bool IsiPhoneXResolution();
};

}  // namespace NoltFramework::Util
