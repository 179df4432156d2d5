#pragma once
// A fresh engine with real bundles in a temp packaged-data folder: zip archives of tiny assets,
// and an "assetbundleconfig" bundle whose text asset is the NRBF index of them. Each case has its
// own runtime, so its resource manager and bundle index start fresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/resource_items.h"
#include "framework/resource/resource_manager.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace NoltFramework::ResFram::testing {

using nolt::testing::MakePng;
using nolt::testing::TempDir;
using nolt::testing::WriteZip;

/// Hosts the loading routine.
class RoutineHost : public engine::Component {
  NOLT_COMPONENT("ResourceTestRoutineHost")
};

class ResourceFixture : public ::testing::Test {
 protected:
  ResourceFixture();
  ~ResourceFixture() override;

  /// Lists an asset in the index and puts its bytes in the bundle (the bundle file is written by
  /// Build; a bundle given no asset gets no file). AssetName is the path's file name.
  void AddAsset(const std::string& bundle, const std::string& path, const std::string& bytes,
                std::vector<std::string> depends = {});
  /// Lists an index entry whose asset is in no bundle file.
  void AddEntry(Item::ABBase entry);
  /// Writes every bundle and the configuration bundle, then reads the index (expects success).
  void Build();
  /// Writes the configuration bundle of the listed entries.
  void WriteConfig();
  /// Starts the loading routine on a new host object.
  void StartRoutine();
  /// Runs n frames of 1/60 s.
  void Frames(int n);

  /// The asset's reference count, or -99 when it is not cached.
  int32_t Count(const std::string& path) const;
  /// Whether the item of the path is in the unreferenced list.
  bool InCacheList(const std::string& path) const;
  /// The item of the path in the resource manager's table, or null.
  std::shared_ptr<Item::ResouceItem> Cached(const std::string& path) const;
  /// The bundle record's count, or -99 when there is none.
  int32_t BundleCount(const std::string& bundle) const;

  TempDir dir;
  engine::Runtime runtime;
  engine::LogCapture log;
  Manager::ResourceManager& rm;
  Manager::AssetBundleManager& abm;
  Item::AssetBundleConfig config;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> bundles;
  RoutineHost* host = nullptr;
};

}  // namespace NoltFramework::ResFram::testing
