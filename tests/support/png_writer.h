#pragma once
// PNG images made in the tests and benchmarks.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace nolt::testing {

/// An RGBA pixel, 0–255 per channel.
using Rgba = std::array<uint8_t, 4>;

/// The bytes of a width × height RGBA PNG whose pixel (x, y), rows from the top, is pixel(x, y).
std::string MakePng(int width, int height, const std::function<Rgba(int x, int y)>& pixel);
/// A width × height RGBA PNG whose pixel (x, y) is (x, y, 7, 255).
std::string MakePng(int width, int height);

}  // namespace nolt::testing
