#include "framework/resource/res_frame_config.h"

#include "engine/runtime/runtime.h"

namespace NoltFramework::ResFram {
namespace {

/// The switch as one runtime holds it.
struct LoadMode {
  bool loadFormAB = false;
};

LoadMode& Mode() { return engine::Runtime::CurrentSlots().GetOrCreate<LoadMode>(); }

}  // namespace

bool ResFrameConfig::LoadFormAB() { return Mode().loadFormAB; }

void ResFrameConfig::SetLoadFormAB(bool fromBundles) { Mode().loadFormAB = fromBundles; }

}  // namespace NoltFramework::ResFram
