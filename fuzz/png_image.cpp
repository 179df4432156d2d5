// libFuzzer target for sprite decoding: any bytes decode to an image within the size limits or
// fail with a message.
#include <cstdint>
#include <string>

#include "engine/asset/asset_decode.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::internal::DecodedAsset decoded = engine::internal::DecodeAsset(
      engine::AssetKind::Sprite, "Assets/GameData/Images/Fuzz.png", std::string(nolt::fuzz::Text(data, size)));
  if (decoded.error.empty()) {
    bool sized = decoded.width > 0 && decoded.height > 0 && decoded.width <= engine::internal::kMaxSpriteSide &&
                 decoded.height <= engine::internal::kMaxSpriteSide;
    if (!sized || decoded.pixels.size() != size_t(decoded.width) * size_t(decoded.height) * 4) __builtin_trap();
  }
  return 0;
}
