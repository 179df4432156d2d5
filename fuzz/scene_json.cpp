// libFuzzer target for scene files: any JSON document loads what it can with error lines, with
// every component of the engine and the game registered, then lives a frame (its components
// start) and is destroyed, never crashing.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  nolt::fuzz::RegisterComponents();
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(nolt::fuzz::Text(data, size), nullptr, false);
  if (document.is_discarded()) return 0;
  engine::Runtime runtime;
  engine::LoadScene(runtime.GetWorld(), document, "fuzz scene");
  runtime.Frame(1.0f / 60);
  return 0;
}
