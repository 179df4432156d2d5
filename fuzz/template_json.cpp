// libFuzzer target for object templates: any bytes decode as a template or fail with a message;
// whatever decodes is instantiated (with every component of the engine and the game registered),
// cloned and destroyed, never crashing.
#include <cstdint>
#include <string>

#include "engine/asset/asset_decode.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  nolt::fuzz::RegisterComponents();
  engine::internal::DecodedAsset decoded = engine::internal::DecodeAsset(
      engine::AssetKind::Template, "Assets/GameData/Prefabs/Fuzz.prefab", std::string(nolt::fuzz::Text(data, size)));
  if (!decoded.error.empty()) return 0;
  engine::Runtime runtime;
  engine::World& world = runtime.GetWorld();
  if (engine::SceneObject* made = engine::InstantiateTemplate(world, *decoded.document, nullptr, "fuzz template")) {
    engine::Clone(made, nullptr);
  }
  return 0;
}
