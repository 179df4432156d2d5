/*
 * Classifies the screen by comparing its long-to-short side ratio, read from the live platform on
 * each call, with fixed target ratios. The named tests go through IsAspectRange, so without a
 * runtime the ratio 0 makes each of them false.
 */
#include "framework/util/resolution_check.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"

namespace NoltFramework::Util {

float ResolutionCheck::GetAspectRatio() {
  if (!engine::Runtime::Exists()) {
    engine::Log::Error("ResolutionCheck.GetAspectRatio: no engine runtime is alive, no screen to measure");
    return 0.0f;
  }
  const engine::Platform& platform = engine::Runtime::Get().GetPlatform();
  float width = static_cast<float>(platform.ScreenWidth());
  float height = static_cast<float>(platform.ScreenHeight());
  // Orientation drops out: 1920x1080 and 1080x1920 both give about 1.78, inside the 16:9 range.
  return width > height ? width / height : height / width;
}

bool ResolutionCheck::IsAspectRange(float dstAspectRatio) {
  double aspect = GetAspectRatio();
  double target = dstAspectRatio;
  return aspect > target - 0.05 && aspect < target + 0.05;
}

bool ResolutionCheck::IsPadResolution() { return IsAspectRange(4.0f / 3.0f); }

bool ResolutionCheck::IsPhoneResolution() { return IsAspectRange(16.0f / 9.0f); }

bool ResolutionCheck::IsiPhoneXResolution() { return IsAspectRange(2436.0f / 1125.0f); }

}  // namespace NoltFramework::Util
