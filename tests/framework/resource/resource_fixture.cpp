/*
 * Writes real bundle archives and their index into a temporary folder and drives the engine over
 * them. AddAsset and AddEntry only collect entries in memory; Build turns them into files and has
 * the bundle manager read the index. Lookup helpers then read the managers' tables without
 * changing any count.
 */
#include "framework/resource/resource_fixture.h"

#include <filesystem>

#include "engine/asset/asset_system.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "framework/util/crc32.h"

namespace NoltFramework::ResFram::testing {

ResourceFixture::ResourceFixture()
    : rm(*Manager::ResourceManager::Instance()), abm(*Manager::AssetBundleManager::Instance()) {
  runtime.Assets().SetCompleteOnNextFrame(true);
  runtime.GetPlatform().SetPackagedDataPath(dir.Path());
}

ResourceFixture::~ResourceFixture() = default;

void ResourceFixture::AddAsset(const std::string& bundle, const std::string& path, const std::string& bytes,
                               std::vector<std::string> depends) {
  Item::ABBase entry;
  entry.Path = path;
  entry.Crc = Util::Crc32::GetCrc32(path);
  entry.ABName = bundle;
  // The index keeps only the file name, "a.txt" for "Assets/GameData/Data/a.txt", while the crc
  // and the archive entry use the full path.
  entry.AssetName = std::filesystem::path(path).filename().string();
  entry.ABDependce = std::move(depends);
  config.ABList.push_back(std::move(entry));
  bundles[bundle].emplace_back(path, bytes);
}

void ResourceFixture::AddEntry(Item::ABBase entry) { config.ABList.push_back(std::move(entry)); }

void ResourceFixture::WriteConfig() {
  std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(config);
  ASSERT_FALSE(bytes.empty());
  WriteZip(dir.Path() + "/assetbundleconfig",
           {{"Assets/GameData/Data/ABData/AssetBundleConfig.bytes", std::string(bytes.begin(), bytes.end())}});
}

void ResourceFixture::Build() {
  // Rewrites each bundle from everything collected so far, so Build can be called again after
  // further assets are added.
  for (const auto& [name, entries] : bundles) WriteZip(dir.Path() + "/" + name, entries);
  WriteConfig();
  // A failed assertion leaves only this function; the calling test body goes on.
  ASSERT_TRUE(abm.LoadAssetBundleConfig());
}

void ResourceFixture::StartRoutine() {
  host = runtime.GetWorld().CreateObject("ResSvc")->AddComponent<RoutineHost>();
  ASSERT_TRUE(rm.Init(host));
}

void ResourceFixture::Frames(int n) {
  for (int i = 0; i < n; ++i) runtime.Frame(1.0f / 60);
}

std::shared_ptr<Item::ResouceItem> ResourceFixture::Cached(const std::string& path) const {
  auto it = rm.RefrenceResouceItemDic().find(Util::Crc32::GetCrc32(path));
  return it == rm.RefrenceResouceItemDic().end() ? nullptr : it->second;
}

int32_t ResourceFixture::Count(const std::string& path) const {
  auto item = Cached(path);
  // -99 sets an uncached asset apart from a cached one without users, which counts 0.
  return item ? item->RefCount() : -99;
}

bool ResourceFixture::InCacheList(const std::string& path) const {
  auto item = Cached(path);
  return item && rm.NoRefrenceResouceIteMapList().Find(item);
}

int32_t ResourceFixture::BundleCount(const std::string& bundle) const {
  const Item::AssetBundleItem* record = abm.FindAssetBundleItem(bundle);
  return record ? record->RefCount : -99;
}

}  // namespace NoltFramework::ResFram::testing
