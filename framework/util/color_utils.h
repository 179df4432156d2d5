#pragma once
// Colours from and to hexadecimal text, and between RGB and HSV. Components are 0–1.
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace NoltFramework::Util {

class ColorUtils {
 public:
  /// The story's orange, as hexadecimal text without "#".
  static inline std::string orange = "FF7F27";

  /// Parses hexadecimal text without "#": RRGGBB (alpha 1), RRGGBBAA, or the short forms RGB and
  /// RGBA (one digit per component), digits in either case. Text that does not parse gives all
  /// four components 0, without a message (a colour nobody sees is the whole consequence).
  static engine::Color HexRGB2Color(std::string_view hex);
  /// Upper-case RRGGBB, or RRGGBBAA when alpha; each component clamped to 0–1, scaled to 0–255
  /// and rounded to the nearest whole number.
  static std::string Color2Hex(engine::Color color, bool alpha);
  /// Hue, saturation and value (each 0–1) of the colour; alpha is ignored.
  static void Color2HSV(engine::Color color, float& h, float& s, float& v);
  /// The colour of hue, saturation and value (each 0–1; a hue outside wraps around), alpha 1.
  static engine::Color HSV2Color(float h, float s, float v);
};

}  // namespace NoltFramework::Util
