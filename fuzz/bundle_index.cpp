// libFuzzer target for the asset bundle index: any bytes of the configuration either build the
// index (duplicates logged and skipped) or fail cleanly, and the index answers look-ups after.
#include <cstdint>
#include <span>

#include "engine/runtime/runtime.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/util/crc32.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  engine::Runtime runtime;
  auto* index = NoltFramework::ResFram::Manager::AssetBundleManager::Instance();
  if (index->LoadAssetBundleConfig(std::span<const uint8_t>(data, size))) {
    (void)index->FindResourceItme(NoltFramework::Util::Crc32::GetCrc32("Assets/GameData/Prefabs/UIWnd/TipWnd.prefab"));
    (void)index->BundleNames();
  }
  return 0;
}
