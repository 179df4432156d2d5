/*
 * Sorts asset paths into kinds by extension and implements the loaded assets, which own their
 * bytes or parsed document. Each concrete constructor hands its kind and path to the Asset base,
 * which derives the name from the path. Audio and text accessors return views into the stored
 * bytes, while a sprite decodes its bytes anew on request.
 */
#include "engine/asset/asset.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "engine/asset/asset_decode.h"

namespace engine {
namespace {

std::string_view FileName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot, so "a.b.png" gives "a.b"; a file name whose only dot leads it stays whole.
std::string_view Stem(std::string_view path) {
  std::string_view file = FileName(path);
  size_t dot = file.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string LowerExtension(std::string_view path) {
  std::string_view file = FileName(path);
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(file.substr(dot + 1));
  // Going through unsigned char matters: std::tolower is undefined for negative char values, which
  // UTF-8 names can produce.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

AssetKind KindForPath(std::string_view path) {
  std::string ext = LowerExtension(path);
  if (ext == "png" || ext == "jpg" || ext == "jpeg") return AssetKind::Sprite;
  if (ext == "mp3" || ext == "wav" || ext == "ogg") return AssetKind::AudioClip;
  if (ext == "prefab") return AssetKind::Template;
  return AssetKind::TextAsset;
}

const char* KindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Sprite:
      return "Sprite";
    case AssetKind::AudioClip:
      return "AudioClip";
    case AssetKind::TextAsset:
      return "TextAsset";
    case AssetKind::Template:
      return "Template";
  }
  return "Asset";
}

Asset::Asset(AssetKind kind, std::string path) : kind_(kind), path_(std::move(path)) {
  // Reads path_, since the parameter was moved from.
  SetName(std::string(Stem(path_)));
}

Sprite::Sprite(std::string path, int width, int height, std::string encoded)
    : Asset(AssetKind::Sprite, std::move(path)), width_(width), height_(height), encoded_(std::move(encoded)) {}

std::vector<uint8_t> Sprite::DecodePixels(std::string* error) const {
  std::vector<uint8_t> pixels = internal::DecodeImagePixels(encoded_, error);
  // Widening width_ first keeps the product out of int; a 2×3 image must give 24 bytes.
  if (!pixels.empty() && pixels.size() != static_cast<size_t>(width_) * height_ * 4) {
    *error = "the image data does not match its header's size";
    // Empty pixels signal failure, so a mismatched buffer is never returned.
    pixels.clear();
  }
  return pixels;
}

AudioClip::AudioClip(std::string path, std::string data, float length)
    : Asset(AssetKind::AudioClip, std::move(path)), data_(std::move(data)), length_(length) {}

std::span<const uint8_t> AudioClip::Data() const {
  // The span borrows data_ and must not outlive the clip.
  return {reinterpret_cast<const uint8_t*>(data_.data()), data_.size()};
}

TextAsset::TextAsset(std::string path, std::string data)
    : Asset(AssetKind::TextAsset, std::move(path)), data_(std::move(data)) {}

std::span<const uint8_t> TextAsset::Bytes() const {
  return {reinterpret_cast<const uint8_t*>(data_.data()), data_.size()};
}

std::string_view TextAsset::Text() const {
  std::string_view text = data_;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

Template::Template(std::string path, std::unique_ptr<nlohmann::ordered_json> document)
    : Asset(AssetKind::Template, std::move(path)), document_(std::move(document)) {}

// Defined here because destroying document_ needs the complete JSON type, which the header only
// forward-declares.
Template::~Template() = default;

}  // namespace engine
