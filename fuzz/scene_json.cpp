// libFuzzer target for scene files: any JSON document loads what it can with error lines, with
// every component of the engine and the game registered, then lives a frame (its components
// start) and is destroyed, never crashing.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/configer_manager.h"
#include "framework/resource/object_manager.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "fuzz/fuzz_support.h"

namespace {

/// The framework's singletons as a new process has them, so no input leaves state for the next.
void ResetFramework() {
  NoltFramework::UIFram::UIManager::Instance()->ResetForTests();
  NoltFramework::ResFram::Manager::ObjectManager::Instance()->ResetForTests();
  NoltFramework::ResFram::Manager::ResourceManager::Instance()->ResetForTests();
  NoltFramework::ResFram::Manager::AssetBundleManager::Instance()->ResetForTests();
  NoltFramework::ResFram::Manager::ConfigerManager::Instance()->ResetForTests();
  NoltFramework::Util::NoltLog::ResetForTests();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  static const bool registered = [] {
    GameData::Scripts::RegisterGameComponents();
    return true;
  }();
  (void)registered;
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(nolt::fuzz::Text(data, size), nullptr, false);
  if (document.is_discarded()) return 0;
  engine::Runtime& runtime = nolt::fuzz::SharedRuntime();
  engine::LoadScene(runtime.GetWorld(), document, "fuzz scene");
  runtime.Frame(1.0f / 60);
  runtime.GetWorld().Clear();
  ResetFramework();
  return 0;
}
