#pragma once
// Loaded assets: sprites, audio clips, text assets and object templates. Every asset is an engine
// object owned by the AssetSystem; it is made and destroyed on the main thread only.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

enum class AssetKind { Sprite, AudioClip, TextAsset, Template };

/// The most bytes one asset (a file, or an entry of a bundle) may have; larger ones are refused
/// before they are read, so the bundle builder refuses them too.
constexpr uint64_t kMaxAssetBytes = uint64_t{256} << 20;

/// The kind an asset file is by its extension: png/jpg/jpeg → Sprite, mp3/wav/ogg → AudioClip,
/// prefab → Template, anything else → TextAsset. Case-insensitive.
AssetKind KindForPath(std::string_view path);
/// The kind's name as logs and files write it ("Sprite", "AudioClip", "TextAsset", "Template").
const char* KindName(AssetKind kind);

class AssetSystem;

/// Base of every asset. Name() is the file name without its extension.
class Asset : public Object {
 public:
  /// What the asset is, fixed by its file's extension.
  AssetKind Kind() const { return kind_; }
  /// The asset path it was loaded from ("Assets/GameData/Images/Npc/x.png").
  const std::string& Path() const { return path_; }

  /// This asset as T when it is of T's kind, else null.
  template <class T>
  T* As() {
    return kind_ == T::kKind ? static_cast<T*>(this) : nullptr;
  }

 protected:
  Asset(AssetKind kind, std::string path);

 private:
  AssetKind kind_;
  std::string path_;
};

/// An image: its pixel size, read when it is loaded, and its file's bytes (PNG or JPEG), which
/// are decoded to pixels only when a front end draws it (DecodePixels): the headless front end
/// never does, and the desktop one keeps the texture it made, not the pixels.
class Sprite final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Sprite;
  static constexpr const char* kTypeName = "Sprite";

  /// Image width in pixels.
  int Width() const { return width_; }
  /// Image height in pixels.
  int Height() const { return height_; }
  /// Width × Height × 4 bytes of RGBA (rows top to bottom), decoded from the file's bytes on
  /// every call; empty, with the reason in *error, when the data does not decode.
  std::vector<uint8_t> DecodePixels(std::string* error) const;

 private:
  friend class AssetSystem;
  Sprite(std::string path, int width, int height, std::string encoded);

  int width_;
  int height_;
  std::string encoded_;
};

/// A sound: its encoded file bytes (for the desktop mixer) and its length.
class AudioClip final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::AudioClip;
  static constexpr const char* kTypeName = "AudioClip";

  /// Length in seconds, measured from the data; 0 when it could not be measured.
  float Length() const { return length_; }
  /// The file's bytes, still encoded (mp3, wav or ogg).
  std::span<const uint8_t> Data() const;

 private:
  friend class AssetSystem;
  AudioClip(std::string path, std::string data, float length);

  std::string data_;
  float length_;
};

/// Any other file: its bytes, and the same bytes as text.
class TextAsset final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::TextAsset;
  static constexpr const char* kTypeName = "TextAsset";

  /// The file's bytes, unchanged.
  std::span<const uint8_t> Bytes() const;
  /// The bytes as UTF-8 text, without a leading byte-order mark.
  std::string_view Text() const;

 private:
  friend class AssetSystem;
  TextAsset(std::string path, std::string data);

  std::string data_;
};

/// An object template (".prefab"): its JSON document, parsed once at load. Instantiating it is
/// the scene module's job.
class Template final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Template;
  static constexpr const char* kTypeName = "Template";

  ~Template() override;
  /// The template's JSON document, keys in file order.
  const nlohmann::ordered_json& Document() const { return *document_; }

 private:
  friend class AssetSystem;
  Template(std::string path, std::unique_ptr<nlohmann::ordered_json> document);

  std::unique_ptr<nlohmann::ordered_json> document_;
};

}  // namespace engine
