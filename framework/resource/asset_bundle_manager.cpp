/*
 * Turns the configuration bundle into an index of items by CRC, and opens or closes asset bundles
 * as those items are loaded and released. Two maps carry the state: one holds the index, the other
 * a counted record per bundle, keyed by the CRC of the bundle's name. The index must be built
 * before an item can be loaded. Loading an item adds one count to its own bundle and one to each
 * dependency, and releasing it takes the same counts back. Rebuilding the index leaves the bundle
 * records alone.
 */
#include "framework/resource/asset_bundle_manager.h"

#include <algorithm>
#include <set>

#include "engine/asset/asset.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/runtime/runtime.h"
#include "framework/util/crc32.h"

namespace NoltFramework::ResFram::Manager {

using Item::AssetBundleItem;
using Item::ResouceItem;

namespace {
constexpr int32_t kBundleItemPoolSize = 500;
}  // namespace

AssetBundleManager::AssetBundleManager()
    : assetBundleItemPool_(
          &Util::ClassPoolRegistry::Shared().GetOrCreateClassPool<AssetBundleItem>(kBundleItemPoolSize)) {}

std::string AssetBundleManager::ABLoadPath() const {
  // Without a runtime there is no platform to ask, so the path is just the root.
  if (!engine::Runtime::Exists()) return "/";
  return engine::Runtime::Get().GetPlatform().PackagedDataPath() + "/";
}

bool AssetBundleManager::LoadAssetBundleConfig() {
  resouceItemDic_.clear();
  if (engine::AssetBundle* old = configBundle_.Get()) old->Unload(true);
  configBundle_.Reset();

  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(ABLoadPath() + abConfigABName);
  if (!bundle) return false;
  // Kept before the text asset is looked up, so that even when the lookup fails the next call
  // finds this bundle and unloads it.
  configBundle_ = bundle;

  engine::TextAsset* text = bundle->Contains(abConfigABName) ? bundle->LoadAsset<engine::TextAsset>(abConfigABName)
                                                             : nullptr;
  if (!text) {
    engine::Log::Error("AssetBundleConfig is no exist!");
    return false;
  }
  return LoadAssetBundleConfig(text->Bytes());
}

bool AssetBundleManager::LoadAssetBundleConfig(std::span<const uint8_t> configBytes) {
  // Cleared before parsing, so a failed read leaves no entries of the former index behind.
  resouceItemDic_.clear();
  Item::AssetBundleConfig config;
  if (!engine::nrbf::ReadRecord(configBytes, config)) return false;

  for (Item::ABBase& entry : config.ABList) {
    auto item = std::make_shared<ResouceItem>();
    item->crc = entry.Crc;
    item->assetName = std::move(entry.AssetName);
    item->abName = std::move(entry.ABName);
    item->dependAssetBundle = std::move(entry.ABDependce);
    // The first entry wins: if two entries carry CRC 7, the second is logged and its item dropped.
    if (resouceItemDic_.contains(item->crc)) {
      engine::Log::Error("重复的 crc 资源名:" + item->assetName + "，ab 包名：" + item->abName);
      continue;
    }
    // Moving the local pointer does not disturb the key, since the item it refers to lives on in
    // the map.
    resouceItemDic_.emplace(item->crc, std::move(item));
  }
  return true;
}

std::shared_ptr<ResouceItem> AssetBundleManager::LoadResouceItem(uint32_t crc) {
  auto it = resouceItemDic_.find(crc);
  if (it == resouceItemDic_.end() || !it->second) {
    engine::Log::Error("LoadResourceAssetBundle error: can not find crc " + std::to_string(crc) +
                       " in AssetBundleConfig");
    return nullptr;
  }
  std::shared_ptr<ResouceItem> item = it->second;
  // An item counts once however often it is loaded, so a repeated load must not raise the counts.
  if (item->holdsBundles_) return item;
  item->assetBundle = LoadAssetBundle(item->abName);
  for (const std::string& name : item->dependAssetBundle) LoadAssetBundle(name);
  // Set even when a bundle failed to open, because LoadAssetBundle counts failures too and the
  // release must match.
  item->holdsBundles_ = true;
  return item;
}

void AssetBundleManager::ReleaseResouceItem(const std::shared_ptr<ResouceItem>& item) {
  if (!item || !item->holdsBundles_) return;
  // Names come from the item itself, so an item of a former index still gives back its own
  // references.
  for (const std::string& name : item->dependAssetBundle) UnLoadAssetBundle(name);
  UnLoadAssetBundle(item->abName);
  item->assetBundle.Reset();
  item->holdsBundles_ = false;
}

std::shared_ptr<ResouceItem> AssetBundleManager::FindResourceItme(uint32_t crc) const {
  auto it = resouceItemDic_.find(crc);
  return it == resouceItemDic_.end() ? nullptr : it->second;
}

std::vector<std::string> AssetBundleManager::BundleNames() const {
  // The set both removes repeated names and sorts them.
  std::set<std::string> names;
  for (const auto& [crc, item] : resouceItemDic_) {
    names.insert(item->abName);
    names.insert(item->dependAssetBundle.begin(), item->dependAssetBundle.end());
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> AssetBundleManager::AssetNames() const {
  std::vector<std::string> names;
  names.reserve(resouceItemDic_.size());
  for (const auto& [crc, item] : resouceItemDic_) names.push_back(item->assetName);
  std::sort(names.begin(), names.end());
  return names;
}

const AssetBundleItem* AssetBundleManager::FindAssetBundleItem(std::string_view name) const {
  auto it = assetBundleItemDic_.find(Util::Crc32::GetCrc32(name));
  return it == assetBundleItemDic_.end() ? nullptr : it->second.get();
}

engine::AssetBundle* AssetBundleManager::LoadAssetBundle(const std::string& name) {
  uint32_t crc = Util::Crc32::GetCrc32(name);
  if (auto it = assetBundleItemDic_.find(crc); it != assetBundleItemDic_.end()) {
    // Two items sharing a dependency bring its count to 2; releasing one leaves 1 and the bundle
    // stays open.
    ++it->second->RefCount;
    return it->second->assetBundle.Get();
  }
  std::string fullPath = ABLoadPath() + name;
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(fullPath);
  if (!bundle) engine::Log::Error(" Load AssetBundle Error:" + fullPath);
  std::unique_ptr<AssetBundleItem> record = assetBundleItemPool_->Spawn(true);
  record->assetBundle = bundle;
  record->RefCount = 1;
  assetBundleItemDic_.emplace(crc, std::move(record));
  return bundle;
}

void AssetBundleManager::UnLoadAssetBundle(const std::string& name) {
  auto it = assetBundleItemDic_.find(Util::Crc32::GetCrc32(name));
  if (it == assetBundleItemDic_.end()) return;
  AssetBundleItem& record = *it->second;
  --record.RefCount;
  engine::AssetBundle* bundle = record.assetBundle.Get();
  if (record.RefCount > 0 || !bundle) return;
  bundle->Unload(true);
  // The record is moved out before the erase, which would otherwise destroy it instead of
  // returning it to the pool.
  RecycleBundleItem(std::move(it->second));
  assetBundleItemDic_.erase(it);
}

void AssetBundleManager::RecycleBundleItem(std::unique_ptr<AssetBundleItem> record) {
  record->Rest();
  assetBundleItemPool_->Recycle(std::move(record));
}

}  // namespace NoltFramework::ResFram::Manager
