#pragma once
// Asset bundles: zip archives whose files are assets, each named by its full asset path
// ("Assets/GameData/Sounds/BGM/StartMenuBgm.mp3").
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/object.h"

namespace engine {

class AssetRequest;
class AssetSystem;
namespace internal {
class ZipArchive;
}

/// The most bytes an asset read in pieces (AssetBundle::OpenStream) may have: far more than
/// one loaded whole (whose bytes and decoded form are both held), as a stream is decoded as it
/// comes in.
constexpr uint64_t kMaxStreamedAssetBytes = uint64_t{2} << 30;

/// An asset's file read in pieces rather than loaded whole, for data too big to hold twice (the
/// bytes and what they decode to; a long story's plot table): opened on the main thread, read on
/// any one thread. Reads fail once its bundle is unloaded.
class AssetStream {
 public:
  ~AssetStream();
  /// The file's size in bytes.
  uint64_t Size() const;
  /// Up to n further bytes into dst, how many; 0 at the end (the file's checksum then checked)
  /// or on a failure, which Error() then words.
  size_t Read(uint8_t* dst, size_t n);
  /// Empty unless a read failed (damaged data, a size other than declared, an unloaded bundle).
  const std::string& Error() const;

 private:
  friend class AssetBundle;
  struct Impl;
  explicit AssetStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// One opened bundle. Owned by the AssetSystem; main thread only.
class AssetBundle final : public Object {
 public:
  /// Opens the zip archive at path as a bundle; null and one error line when the file is missing,
  /// is not a zip archive, or is already loaded. Its Name() is the file name.
  static AssetBundle* LoadFromFile(const std::string& path);

  /// The asset named by its full path or bare file name (with or without the extension),
  /// case-insensitive; loaded once and returned again while it lives. Null and one error line
  /// when there is no such asset, it is of another kind, or it cannot be decoded.
  Asset* LoadAsset(std::string_view name, AssetKind kind);
  template <class T>
  T* LoadAsset(std::string_view name) {
    Asset* asset = LoadAsset(name, T::kKind);
    return asset ? asset->As<T>() : nullptr;
  }
  /// The same, read and decoded on the load worker; the request completes in a later frame's
  /// AssetSystem::Tick, never inside this call.
  std::shared_ptr<AssetRequest> LoadAssetAsync(std::string_view name, AssetKind kind);
  /// The asset of that name (found as LoadAsset finds it) opened for reading in pieces, up to
  /// kMaxStreamedAssetBytes; null, with the reason in *error, when it is not there or cannot be
  /// opened. Nothing is loaded or cached.
  std::unique_ptr<AssetStream> OpenStream(std::string_view name, std::string* error);

  /// Closes the bundle and destroys this object. With unloadAllLoadedObjects every asset it loaded
  /// is destroyed too (Refs to them read null); otherwise they stay until AssetSystem::UnloadAsset.
  /// Pending requests on it complete with null.
  void Unload(bool unloadAllLoadedObjects);

  /// Full paths of every asset in the bundle, in archive order.
  const std::vector<std::string>& GetAllAssetNames() const;
  /// Whether LoadAsset would find an asset of that name.
  bool Contains(std::string_view name) const { return FindEntry(name).has_value(); }
  /// The file it was opened from, as given.
  const std::string& FilePath() const { return filePath_; }

 private:
  friend class AssetSystem;
  AssetBundle(AssetSystem& system, std::string filePath, std::string key,
              std::shared_ptr<internal::ZipArchive> archive);

  std::optional<size_t> FindEntry(std::string_view name) const;

  AssetSystem* system_;
  std::string filePath_;
  std::string key_;  // normalised absolute path: a file is loaded as one bundle at a time
  std::shared_ptr<internal::ZipArchive> archive_;
  std::unordered_map<std::string, size_t> byPath_;  // lower-case full path → entry
  std::unordered_map<std::string, size_t> byFile_;  // lower-case file name → first entry
  std::unordered_map<std::string, size_t> byStem_;  // lower-case file name without extension → first entry
  std::vector<Ref<Asset>> loaded_;                  // per entry
};

}  // namespace engine
