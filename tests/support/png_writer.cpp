/*
 * Encodes PNG images in memory with stb_image_write, whose implementation is compiled into this
 * file as static functions.
 */
#include "tests/support/png_writer.h"

#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace nolt::testing {

std::string MakePng(int width, int height, const std::function<Rgba(int x, int y)>& pixel) {
  std::vector<uint8_t> pixels;
  // Four bytes per pixel, row after row from the top with no padding, which is why the stride
  // below is width * 4.
  pixels.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      pixels.insert(pixels.end(), p.begin(), p.end());
    }
  }
  std::string out;
  // The lambda captures nothing, so it converts to the C callback; the output string travels
  // through the context pointer.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
      &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

std::string MakePng(int width, int height) {
  return MakePng(width, height,
                 [](int x, int y) { return Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255}; });
}

}  // namespace nolt::testing
