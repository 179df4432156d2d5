// libFuzzer target for sprite decoding: any bytes that load as a sprite are within the size
// limits, and their pixels, decoded as a front end draws them, fill that size or fail with a
// message.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset/asset_decode.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::internal::DecodedAsset decoded = engine::internal::DecodeAsset(
      engine::AssetKind::Sprite, "Assets/GameData/Images/Fuzz.png", std::string(nolt::fuzz::Text(data, size)));
  if (!decoded.error.empty()) return 0;
  bool sized = decoded.width > 0 && decoded.height > 0 && decoded.width <= engine::internal::kMaxSpriteSide &&
               decoded.height <= engine::internal::kMaxSpriteSide;
  if (!sized) __builtin_trap();
  std::string problem;
  std::vector<uint8_t> pixels = engine::internal::DecodeImagePixels(decoded.bytes, &problem);
  if (pixels.empty() ? problem.empty() : pixels.size() != size_t(decoded.width) * size_t(decoded.height) * 4) {
    __builtin_trap();
  }
  return 0;
}
