#include "engine/asset/asset_decode.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/asset/audio_length.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine::internal {
namespace {

static_assert(STBI_MAX_DIMENSIONS == kMaxSpriteSide);

/// Drops the empty image-data chunks of a PNG, which carry nothing: the decoder would copy their
/// zero bytes into an image buffer it has not made yet (a null pointer, undefined behaviour).
/// Anything that is not a PNG, or has no such chunk, is left as it is.
void DropEmptyImageData(std::string& bytes) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (std::string_view(bytes).substr(0, kSignature.size()) != kSignature) return;
  auto u32 = [&](size_t at) {
    return (uint32_t{static_cast<uint8_t>(bytes[at])} << 24) | (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(bytes[at + 3])};
  };
  std::string kept;
  size_t at = kSignature.size(), copiedTo = 0;
  // Each chunk: length, type, data, CRC. An empty image-data chunk goes even when the file ends
  // inside it; the walk stops at any other chunk that runs past the end.
  while (at + 8 <= bytes.size()) {
    size_t length = u32(at);
    if (length == 0 && bytes.compare(at + 4, 4, "IDAT") == 0) {
      kept.append(bytes, copiedTo, at - copiedTo);
      copiedTo = std::min(at + 12, bytes.size());
      at = copiedTo;
      continue;
    }
    if (at + 12 > bytes.size() || length > bytes.size() - at - 12) break;
    at += 12 + length;
  }
  if (copiedTo == 0) return;
  kept.append(bytes, copiedTo);
  bytes.swap(kept);
}

/// Whether every Huffman table of what the decoder may take for a JPEG holds at most 256 codes
/// (true for a PNG): the decoder writes past its tables for more (found by fuzzing). Every
/// segment marker is looked at, from the first byte (the decoder takes fill bytes before the
/// start marker too) to the last (also those after the image data); a table is read as the
/// decoder reads it, its 17-byte head even past the end of its segment.
bool HuffmanTablesFit(std::string_view jpeg) {
  if (jpeg.starts_with("\x89PNG")) return true;
  auto byte = [&](size_t i) { return i < jpeg.size() ? static_cast<uint8_t>(jpeg[i]) : uint8_t{0}; };
  size_t at = 0;
  while (at + 1 < jpeg.size()) {
    uint8_t marker = byte(at + 1);
    // Image data, fill bytes, a stuffed zero and the markers without a length are stepped over.
    if (byte(at) != 0xFF || marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
      at += 2;
      continue;
    }
    size_t length = (size_t{byte(at + 2)} << 8) | byte(at + 3);
    if (marker == 0xC4) {
      for (size_t table = at + 4, end = at + 2 + length; table < end;) {
        size_t codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += byte(table + i);
        if (codes > 256) return false;
        table += 17 + codes;
      }
    }
    at += 2 + std::max<size_t>(length, 2);
  }
  return true;
}

void DecodeSprite(DecodedAsset& out) {
  DropEmptyImageData(out.bytes);
  if (!HuffmanTablesFit(out.bytes)) {
    out.error = "Sprite " + out.path + " could not be decoded as PNG or JPEG (a Huffman table of more than 256 codes)";
    return;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(out.bytes.data());
  int size = static_cast<int>(out.bytes.size());
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) {
    std::string reason = stbi_failure_reason();
    if (reason == "too large") reason += ": at most " + std::to_string(kMaxSpriteSide) + " pixels a side";
    out.error = "Sprite " + out.path + " could not be decoded as PNG or JPEG (" + reason + ")";
    return;
  }
  out.width = width;
  out.height = height;
  out.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  out.bytes.clear();
}

void DecodeAudioClip(DecodedAsset& out) {
  AudioLength length = MeasureAudioLength({reinterpret_cast<const uint8_t*>(out.bytes.data()), out.bytes.size()});
  out.length = static_cast<float>(length.seconds);
  if (!length.known) {
    out.warning = "AudioClip " + out.path + " has an unknown length (" + length.problem + "); taken as 0 seconds";
  } else if (!length.problem.empty()) {
    out.warning = "AudioClip " + out.path + ": " + length.problem;
  }
}

void DecodeTemplate(DecodedAsset& out) {
  try {
    out.document = nlohmann::ordered_json::parse(out.bytes);
  } catch (const nlohmann::json::exception& e) {
    out.error = "Template " + out.path + " is not valid JSON: " + e.what();
    return;
  }
  out.bytes.clear();
}

}  // namespace

DecodedAsset DecodeAsset(AssetKind kind, std::string path, std::string bytes) {
  DecodedAsset out;
  out.kind = kind;
  out.path = std::move(path);
  out.bytes = std::move(bytes);
  switch (kind) {
    case AssetKind::Sprite:
      DecodeSprite(out);
      break;
    case AssetKind::AudioClip:
      DecodeAudioClip(out);
      break;
    case AssetKind::Template:
      DecodeTemplate(out);
      break;
    case AssetKind::TextAsset:
      break;
  }
  return out;
}

}  // namespace engine::internal
