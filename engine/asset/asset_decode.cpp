#include "engine/asset/asset_decode.h"

#include <nlohmann/json.hpp>

#include <zlib.h>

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

// The reason stb_image gives for its last failure, worded for a log line.
std::string FailureReason() {
  std::string reason = stbi_failure_reason();
  if (reason == "too large") reason += ": at most " + std::to_string(kMaxSpriteSide) + " pixels a side";
  return reason;
}

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  auto byte = [&](size_t i) { return uint32_t{static_cast<uint8_t>(bytes[at + i])}; };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

/// Drops the empty image-data chunks of a PNG, which carry nothing: the decoder would copy their
/// zero bytes into an image buffer it has not made yet (a null pointer, undefined behaviour;
/// found by fuzzing). A PNG without such a chunk is left as it is.
void DropEmptyImageData(std::string& bytes) {
  std::string kept;
  size_t at = kPngSignature.size(), copiedTo = 0;
  // Each chunk: length, type, data, CRC. An empty image-data chunk goes even when the file ends
  // inside it; the walk stops at any other chunk that runs past the end.
  while (at + 8 <= bytes.size()) {
    size_t length = BigEndian32(bytes, at);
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
bool DecodeJpeg(std::string_view bytes, int* width, int* height, std::vector<uint8_t>* pixels, std::string* error) {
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

// What is wrong with a PNG's chunks, or empty when each is whole, its checksum matches, some
// image data is there and the last is IEND. A sprite's pixels are inflated only when it is drawn,
// so this is what refuses a damaged or cut-off image when it is loaded.
std::string PngDamage(std::string_view bytes) {
  constexpr size_t kFrame = 12;  // length, type and checksum around the data
  bool imageData = false;
  for (size_t at = kPngSignature.size();;) {
    if (bytes.size() - at < kFrame || BigEndian32(bytes, at) > bytes.size() - at - kFrame) {
      return "the file ends inside a chunk";
    }
    const uint32_t length = BigEndian32(bytes, at);
    const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
    if (crc32(0, typeAndData, length + 4) != BigEndian32(bytes, at + 8 + length)) {
      return "the checksum of a " + std::string(bytes.substr(at + 4, 4)) + " chunk does not match";
    }
    const std::string_view type = bytes.substr(at + 4, 4);
    imageData = imageData || (type == "IDAT" && length > 0);
    at += kFrame + length;
    if (type == "IEND") return imageData ? "" : "no image data";
  }
}

void DecodeSprite(DecodedAsset& out) {
  auto fail = [&](std::string reason) {
    out.error = "Sprite " + out.path + " could not be decoded as PNG or JPEG (" + reason + ")";
  };
  if (IsJpeg(out.bytes)) {
    // A JPEG's coded data carries no checksum: decoding it is the only check. The game's own
    // images are PNGs, so this costs nothing at boot.
    std::vector<uint8_t> pixels;
    std::string reason;
    if (!DecodeJpeg(out.bytes, &out.width, &out.height, &pixels, &reason)) return fail(reason);
    return;
  }
  if (!IsPng(out.bytes)) return fail("neither a PNG nor a JPEG");
  DropEmptyImageData(out.bytes);
  if (std::string damage = PngDamage(out.bytes); !damage.empty()) return fail(damage);
  // The header alone: the size is what the engine reads; the pixels wait for a front end.
  const auto* data = reinterpret_cast<const stbi_uc*>(out.bytes.data());
  int channels = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(out.bytes.size()), &out.width, &out.height, &channels)) {
    return fail(FailureReason());
  }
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
    out.document = std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::parse(out.bytes));
  } catch (const nlohmann::json::exception& e) {
    out.error = "Template " + out.path + " is not valid JSON: " + e.what();
    return;
  }
  out.bytes.clear();
}

}  // namespace

DecodedAsset::DecodedAsset() = default;
DecodedAsset::~DecodedAsset() = default;
DecodedAsset::DecodedAsset(DecodedAsset&&) noexcept = default;
DecodedAsset& DecodedAsset::operator=(DecodedAsset&&) noexcept = default;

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

std::vector<uint8_t> DecodeImagePixels(std::string_view encoded, std::string* error) {
  std::vector<uint8_t> out;
  if (IsJpeg(encoded)) {
    int width = 0, height = 0;
    DecodeJpeg(encoded, &width, &height, &out, error);
    return out;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(encoded.data());
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(encoded.size()), &width, &height, &channels, 4);
  if (!pixels) {
    *error = FailureReason();
    return out;
  }
  out.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return out;
}

}  // namespace engine::internal
