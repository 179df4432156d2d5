#include "engine/asset/asset_decode.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/asset/audio_length.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
#include <turbojpeg.h>

namespace engine::internal {
namespace {

static_assert(STBI_MAX_DIMENSIONS == kMaxSpriteSide);

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

bool IsPng(std::string_view bytes) { return bytes.starts_with(kPngSignature); }
bool IsJpeg(std::string_view bytes) { return bytes.starts_with("\xFF\xD8"); }

/// Drops the empty image-data chunks of a PNG, which carry nothing: the decoder would copy their
/// zero bytes into an image buffer it has not made yet (a null pointer, undefined behaviour;
/// found by fuzzing). A PNG without such a chunk is left as it is.
void DropEmptyImageData(std::string& bytes) {
  auto u32 = [&](size_t at) {
    return (uint32_t{static_cast<uint8_t>(bytes[at])} << 24) | (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(bytes[at + 3])};
  };
  std::string kept;
  size_t at = kPngSignature.size(), copiedTo = 0;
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

/// Decodes a JPEG into RGBA with libjpeg-turbo (the JPEG decoder of the image library in use
/// writes past its tables on broken files); false with the reason in *error.
bool DecodeJpeg(const std::string& bytes, int* width, int* height, std::vector<uint8_t>* pixels, std::string* error) {
  tjhandle jpeg = tjInitDecompress();
  if (!jpeg) {
    *error = "the JPEG decoder cannot start";
    return false;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int subsampling = 0, colorspace = 0;
  bool ok = tjDecompressHeader3(jpeg, data, bytes.size(), width, height, &subsampling, &colorspace) == 0;
  if (!ok) {
    *error = tjGetErrorStr2(jpeg);
  } else if (*width < 1 || *height < 1 || *width > kMaxSpriteSide || *height > kMaxSpriteSide) {
    *error = "too large: at most " + std::to_string(kMaxSpriteSide) + " pixels a side";
    ok = false;
  } else {
    pixels->resize(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4);
    ok = tjDecompress2(jpeg, data, bytes.size(), pixels->data(), *width, 0, *height, TJPF_RGBA, 0) == 0;
    if (!ok) *error = tjGetErrorStr2(jpeg);
  }
  tjDestroy(jpeg);
  if (!ok) pixels->clear();
  return ok;
}

void DecodeSprite(DecodedAsset& out) {
  auto fail = [&](std::string reason) {
    out.error = "Sprite " + out.path + " could not be decoded as PNG or JPEG (" + reason + ")";
  };
  if (IsJpeg(out.bytes)) {
    std::string reason;
    if (!DecodeJpeg(out.bytes, &out.width, &out.height, &out.pixels, &reason)) return fail(reason);
    out.bytes.clear();
    return;
  }
  if (!IsPng(out.bytes)) return fail("neither a PNG nor a JPEG");
  DropEmptyImageData(out.bytes);
  const auto* data = reinterpret_cast<const stbi_uc*>(out.bytes.data());
  int size = static_cast<int>(out.bytes.size());
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) {
    std::string reason = stbi_failure_reason();
    if (reason == "too large") reason += ": at most " + std::to_string(kMaxSpriteSide) + " pixels a side";
    return fail(reason);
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
