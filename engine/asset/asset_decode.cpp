#include "engine/asset/asset_decode.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// What is wrong with a PNG's chunks, or empty when each is whole, its checksum matches and the
// last is IEND. A sprite's pixels are inflated only when it is drawn, so this is what refuses a
// damaged or cut-off image when it is loaded.
std::string PngDamage(std::string_view bytes) {
  constexpr size_t kSignature = 8, kFrame = 12;  // length, type and checksum around the data
  for (size_t at = kSignature;;) {
    if (bytes.size() - at < kFrame || BigEndian32(bytes, at) > bytes.size() - at - kFrame) {
      return "the file ends inside a chunk";
    }
    const uint32_t length = BigEndian32(bytes, at);
    const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
    if (crc32(0, typeAndData, length + 4) != BigEndian32(bytes, at + 8 + length)) {
      return "the checksum of a " + std::string(bytes.substr(at + 4, 4)) + " chunk does not match";
    }
    const bool last = bytes.substr(at + 4, 4) == "IEND";
    at += kFrame + length;
    if (last) return {};
  }
}

void DecodeSprite(DecodedAsset& out) {
  const auto* data = reinterpret_cast<const stbi_uc*>(out.bytes.data());
  int size = static_cast<int>(out.bytes.size());
  int width = 0, height = 0, channels = 0;
  // The header alone: the size is what the engine reads; the pixels wait for a front end.
  if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
    out.error = "Sprite " + out.path + " could not be decoded as PNG or JPEG (" + FailureReason() + ")";
    return;
  }
  if (std::string_view(out.bytes).starts_with("\x89PNG")) {
    if (std::string damage = PngDamage(out.bytes); !damage.empty()) {
      out.error = "Sprite " + out.path + " could not be decoded as PNG or JPEG (" + damage + ")";
      return;
    }
  }
  out.width = width;
  out.height = height;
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

std::vector<uint8_t> DecodeImagePixels(std::string_view encoded, std::string* error) {
  const auto* data = reinterpret_cast<const stbi_uc*>(encoded.data());
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(encoded.size()), &width, &height, &channels, 4);
  if (!pixels) {
    *error = FailureReason();
    return {};
  }
  std::vector<uint8_t> out(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return out;
}

bool ReadFileBytes(const std::string& path, std::string* out, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "no such file";
    return false;
  }
  uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  if (size > kMaxAssetBytes) {
    *error = "the file is " + std::to_string(size) + " bytes; assets may be at most " + std::to_string(kMaxAssetBytes);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  out->resize(static_cast<size_t>(size));
  if (!in || !in.read(out->data(), static_cast<std::streamsize>(size))) {
    *error = "the file could not be read";
    return false;
  }
  return true;
}

}  // namespace engine::internal
