/*
 * Checks conversions between hex text, engine colours and hue, saturation and value. Tables of
 * cases feed the conversions, and ExpectColor compares the four channels within 1e-6 to absorb
 * float rounding.
 */
#include "framework/util/color_utils.h"

#include <gtest/gtest.h>

namespace NoltFramework::Util {
namespace {

void ExpectColor(engine::Color actual, engine::Color expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-6) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-6) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-6) << what;
}

TEST(ColorUtilsTest, HexRGB2ColorParsesLongAndShortFormsElseGivesClear) {
  struct Case {
    const char* hex;
    engine::Color expected;
  };
  // A short form doubles each digit, so "0f08" reads as 00 FF 00 88. Rejected text gives alpha 0,
  // which sets it apart from opaque black.
  const Case cases[] = {
      {"FF7F27", {1, 127 / 255.0f, 39 / 255.0f, 1}},
      {"ff7f2780", {1, 127 / 255.0f, 39 / 255.0f, 128 / 255.0f}},
      {"F00", {1, 0, 0, 1}},
      {"0f08", {0, 1, 0, 0x88 / 255.0f}},
      {"GG0000", {0, 0, 0, 0}},
      {"FF00 0", {0, 0, 0, 0}},
      {"12345", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"#FF0000", {0, 0, 0, 0}},  // the text comes without "#"
  };
  for (const Case& c : cases) ExpectColor(ColorUtils::HexRGB2Color(c.hex), c.expected, c.hex);
  ExpectColor(ColorUtils::HexRGB2Color(ColorUtils::orange), {1, 127 / 255.0f, 39 / 255.0f, 1}, "orange");
}

TEST(ColorUtilsTest, Color2HexRoundsClampsAndAppendsAlphaOnRequest) {
  EXPECT_EQ(ColorUtils::Color2Hex({1, 0, 0, 1}, false), "FF0000");
  EXPECT_EQ(ColorUtils::Color2Hex({1, 0, 0, 1}, true), "FF0000FF");
  // 0.999 * 255 = 254.7 rounds to FF and 0.25 * 255 = 63.75 to 40; cutting off the fraction would
  // give FE and 3F.
  EXPECT_EQ(ColorUtils::Color2Hex({0.2f, 0.6f, 0.999f, 0.25f}, true), "3399FF40");
  EXPECT_EQ(ColorUtils::Color2Hex({1.5f, -0.5f, 0, 0}, false), "FF0000");
  EXPECT_EQ(ColorUtils::Color2Hex(ColorUtils::HexRGB2Color("7A5AA6"), false), "7A5AA6");
}

TEST(ColorUtilsTest, HsvConversionsMatchKnownColoursAndRoundTrip) {
  struct Case {
    engine::Color rgb;
    float h, s, v;
  };
  // Hue is a fraction of a turn: for {0.5, 0.25, 0} the spread is 0.5, so hue is (0.25 - 0) / 0.5
  // / 6 = 1/12. Grey has no hue and takes 0.
  const Case cases[] = {
      {{1, 0, 0, 1}, 0, 1, 1},           {{0, 1, 1, 1}, 0.5f, 1, 1},      {{0, 0, 1, 1}, 2 / 3.0f, 1, 1},
      {{1, 0, 1, 1}, 5 / 6.0f, 1, 1},    {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5f}, {{0.5f, 0.25f, 0, 1}, 1 / 12.0f, 1, 0.5f},
  };
  for (const Case& c : cases) {
    // Starting at -1, outside the range, exposes an output that is never written.
    float h = -1, s = -1, v = -1;
    ColorUtils::Color2HSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-6);
    EXPECT_NEAR(s, c.s, 1e-6);
    EXPECT_NEAR(v, c.v, 1e-6);
    ExpectColor(ColorUtils::HSV2Color(c.h, c.s, c.v), c.rgb, "HSV2Color");
  }
  ExpectColor(ColorUtils::HSV2Color(1, 1, 1), {1, 0, 0, 1}, "a full turn of hue is red again");
}

}  // namespace
}  // namespace NoltFramework::Util
