#include "framework/resource/resource_fixture.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/asset/asset_system.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "framework/util/crc32.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace NoltFramework::ResFram::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nolt-res-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : entries) {
    void* copy = std::malloc(bytes.size() + 1);  // libzip frees it after zip_close has written it
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(copy));
    zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

std::string MakePng(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
  std::string out;
  stbi_write_png_to_func([](void* context, void* data,
                            int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                         &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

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
  for (const auto& [name, entries] : bundles) WriteZip(dir.Path() + "/" + name, entries);
  WriteConfig();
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
