#pragma once
// Turning a file's bytes into the payload of an asset. Pure functions, safe on the load worker;
// the Asset objects themselves are made from the result on the main thread.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/asset.h"

namespace engine::internal {

/// The widest and tallest image a sprite may be.
constexpr int kMaxSpriteSide = 8192;

/// A decoded asset, ready to become an Asset object.
struct DecodedAsset {
  DecodedAsset();
  ~DecodedAsset();
  DecodedAsset(DecodedAsset&&) noexcept;
  DecodedAsset& operator=(DecodedAsset&&) noexcept;

  AssetKind kind = AssetKind::TextAsset;
  std::string path;
  /// Set when decoding failed: the one error line to log; no asset is made.
  std::string error;
  /// Logged as a warning when the asset is made (an audio clip of unknown length).
  std::string warning;
  std::string bytes;                ///< AudioClip, TextAsset; Sprite: the encoded image
  int width = 0;                    ///< Sprite
  int height = 0;                   ///< Sprite
  float length = 0;                 ///< AudioClip
  std::unique_ptr<nlohmann::ordered_json> document;  ///< Template
};

/// Decodes bytes as an asset of that kind (no logging: failures come back in error). A sprite
/// is only measured: its file is checked and its header read for the size, its pixels are left
/// encoded.
DecodedAsset DecodeAsset(AssetKind kind, std::string path, std::string bytes);

/// The RGBA pixels (rows top to bottom) of a PNG or JPEG; empty, with the reason in *error,
/// when it does not decode.
std::vector<uint8_t> DecodeImagePixels(std::string_view encoded, std::string* error);

}  // namespace engine::internal
