/*
 * Converts colours between hexadecimal text, float RGBA and HSV. The text side works in whole
 * bytes, 0 to 255, divided or multiplied by 255. The HSV side stays in floats and treats hue as a
 * fraction of one turn cut into six sectors. No state is kept between calls.
 */
#include "framework/util/color_utils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace NoltFramework::Util {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

engine::Color ColorUtils::HexRGB2Color(std::string_view hex) {
  size_t n = hex.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return engine::Color::Clear();
  bool shortForm = n <= 4;
  size_t components = shortForm ? n : n / 2;
  // Alpha starts at 1, so the 3- and 6-digit forms, which never write c[3], come out opaque.
  std::array<float, 4> c = {0, 0, 0, 1};
  for (size_t i = 0; i < components; ++i) {
    int value = 0;
    if (shortForm) {
      int d = HexDigit(hex[i]);
      if (d < 0) return engine::Color::Clear();
      // Times 17 doubles the digit: F gives 15 * 17 = 255, the same as FF.
      value = d * 17;
    } else {
      int hi = HexDigit(hex[2 * i]);
      int lo = HexDigit(hex[2 * i + 1]);
      if (hi < 0 || lo < 0) return engine::Color::Clear();
      value = hi * 16 + lo;
    }
    c[i] = static_cast<float>(value) / 255.0f;
  }
  return {c[0], c[1], c[2], c[3]};
}

std::string ColorUtils::Color2Hex(engine::Color color, bool alpha) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  auto put = [&](float component) {
    // Clamping first keeps value within 0–255, so both digit indexes stay inside kDigits; 0.5
    // becomes 128, written "80".
    int value = static_cast<int>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
    out += kDigits[value >> 4];
    out += kDigits[value & 15];
  };
  put(color.r);
  put(color.g);
  put(color.b);
  if (alpha) put(color.a);
  return out;
}

void ColorUtils::Color2HSV(engine::Color color, float& h, float& s, float& v) {
  float max = std::max({color.r, color.g, color.b});
  float min = std::min({color.r, color.g, color.b});
  float delta = max - min;
  v = max;
  s = max > 0 ? delta / max : 0;
  // Greys have no hue, and delta is the divisor below.
  if (delta <= 0) {
    h = 0;
    return;
  }
  float sixths = 0;
  if (max == color.r) {
    sixths = (color.g - color.b) / delta;
  } else if (max == color.g) {
    sixths = 2 + (color.b - color.r) / delta;
  } else {
    sixths = 4 + (color.r - color.g) / delta;
  }
  h = sixths / 6;
  // Hues between magenta and red come out negative: magenta (1, 0, 1) gives -1/6, wrapped to about
  // 0.833.
  if (h < 0) h += 1;
}

engine::Color ColorUtils::HSV2Color(float h, float s, float v) {
  if (s <= 0) return {v, v, v, 1};
  float sixths = (h - std::floor(h)) * 6;
  // The remainder catches a tiny negative hue whose wrapped fraction rounds up to 1, making sixths
  // 6.
  int sector = static_cast<int>(sixths) % 6;
  float f = sixths - std::floor(sixths);
  float p = v * (1 - s);
  float q = v * (1 - s * f);
  float t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

}  // namespace NoltFramework::Util
