#pragma once
// The asset bundle index: which bundle holds every asset, read at boot from the configuration
// bundle "assetbundleconfig", and the bundles opened for the items loaded so far, each counted by
// the item loads that use it so that it is unloaded when its last user is released.
// Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/asset/asset_bundle.h"
#include "framework/resource/res_frame_config.h"
#include "framework/resource/resource_items.h"
#include "framework/util/class_object_pool.h"
#include "framework/util/singleton.h"

namespace NoltFramework::ResFram::Manager {

/// Bundle reference counts stay balanced because an item records whether it holds references on
/// its bundles: LoadResouceItem takes them only when the item holds none (opening its own bundle
/// first, then each dependency), ReleaseResouceItem gives them back only when it holds them
/// (dependencies first, then its own bundle) and clears the item's handle. So every release undoes
/// exactly one load, also when another item keeps the bundle loaded in between.
class AssetBundleManager : public Util::Singleton<AssetBundleManager> {
 public:
  /// Takes its bundle records from the class-pool registry (500 made in advance, shared by type).
  AssetBundleManager();

  /// (Re)builds the index from the configuration bundle in the packaged data folder: false (index
  /// empty) when the bundle cannot be opened, holds no text asset "assetbundleconfig", or its bytes
  /// are not an AssetBundleConfig. Entries with a CRC seen before are logged and skipped. The
  /// configuration bundle stays open; a second call reopens it, so the file is read afresh.
  /// Items of a former index stay alive while the resource manager still holds them.
  bool LoadAssetBundleConfig();
  /// Rebuilds the index from the configuration's bytes as LoadAssetBundleConfig does from the
  /// configuration bundle; false (index empty) when they are not an AssetBundleConfig.
  bool LoadAssetBundleConfig(std::span<const uint8_t> configBytes);

  /// The item of crc with its bundle and dependencies loaded, or null (logged) when the index does
  /// not list crc. Its assetBundle reads null when the bundle file failed to open.
  std::shared_ptr<Item::ResouceItem> LoadResouceItem(uint32_t crc);
  /// Gives back the bundle references that loading the item took; nothing for null or an item
  /// that holds none.
  void ReleaseResouceItem(const std::shared_ptr<Item::ResouceItem>& item);
  /// The item of crc without loading anything, or null.
  std::shared_ptr<Item::ResouceItem> FindResourceItme(uint32_t crc) const;

  /// The record of a bundle opened (or that failed to open) for item loads, or null.
  const Item::AssetBundleItem* FindAssetBundleItem(std::string_view name) const;
  /// Number of items in the index.
  size_t ItemCount() const { return resouceItemDic_.size(); }
  /// Every bundle the index names (items' own bundles and their dependencies), each once, sorted.
  std::vector<std::string> BundleNames() const;
  /// The names of every asset the index names (their paths inside the bundles), sorted.
  std::vector<std::string> AssetNames() const;
  /// The packaged data folder followed by "/": bundle files are opened at ABLoadPath() + name.
  std::string ABLoadPath() const;


  /// Name of the configuration bundle and of the text asset inside it.
  static constexpr const char* abConfigABName = ResFrameConfig::ABCONFIG_ABNAME;

 private:
  engine::AssetBundle* LoadAssetBundle(const std::string& name);
  void UnLoadAssetBundle(const std::string& name);
  void RecycleBundleItem(std::unique_ptr<Item::AssetBundleItem> record);

  std::unordered_map<uint32_t, std::shared_ptr<Item::ResouceItem>> resouceItemDic_;
  std::unordered_map<uint32_t, std::unique_ptr<Item::AssetBundleItem>> assetBundleItemDic_;
  Util::ClassObjectPool<Item::AssetBundleItem>* assetBundleItemPool_;
  engine::Ref<engine::AssetBundle> configBundle_;
};

}  // namespace NoltFramework::ResFram::Manager
