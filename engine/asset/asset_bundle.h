#pragma once
// Asset bundles: zip archives whose files are assets, each named by its full asset path
// ("Assets/GameData/Sounds/BGM/StartMenuBgm.mp3").
#include <cstddef>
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
