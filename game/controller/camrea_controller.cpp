/*
 * Keeps the camera's viewport to a centred band of a set width-to-height ratio. Start fits it
 * once, and Update compares the platform's screen size with the remembered one and fits it again
 * only when that has changed.
 */
#include "game/controller/camrea_controller.h"

#include "engine/core/scene_object.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Controller {

const engine::rec::TypeDesc& CamreaController::Describe() {
  static const engine::rec::TypeDesc& d = engine::rec::RecordBuilder<CamreaController>("CamreaController")
                                              .Field("ScaleWithWidth", &CamreaController::ScaleWithWidth)
                                              .Field("ScaleWithHight", &CamreaController::ScaleWithHight)
                                              .Build();
  return d;
}

void CamreaController::Start() { ScreeneResolution(); }

void CamreaController::Update() {
  const engine::Platform& platform = engine::Runtime::Get().GetPlatform();
  if (platform.ScreenWidth() != screenWidth_ || platform.ScreenHeight() != screenHeight_) ScreeneResolution();
}

// Needs sizes and ratio above zero, which the caller checks, as it divides by all four. The result
// is in fractions of the screen: ratio 16 to 9 on 2000 × 900 wants a width of 1600, so the band is
// 0.8 wide and starts at 0.1. A square screen takes the second form, full width.
engine::Rect CamreaController::BandFor(float screenWidth, float screenHeight) {
  widthShoudSize = screenHeight / ScaleWithHight * ScaleWithWidth;
  heightShoudSize = ScaleWithHight * (screenWidth / ScaleWithWidth);
  rectHight = heightShoudSize / screenHeight;
  rectwidth = widthShoudSize / screenWidth;
  if (screenWidth > screenHeight) return {(1 - rectwidth) / 2, 0, rectwidth, 1};
  return {0, (1 - rectHight) / 2, 1, rectHight};
}

void CamreaController::ScreeneResolution() {
  const engine::Platform& platform = engine::Runtime::Get().GetPlatform();
  // Remembered before the checks below, so a failure is logged once for a given size and not on
  // every frame; the next attempt waits for another size.
  screenWidth_ = platform.ScreenWidth();
  screenHeight_ = platform.ScreenHeight();
  MAIN_CAMERA = GetSceneObject()->GetComponent<engine::Camera>();
  engine::Camera* camera = MAIN_CAMERA.Get();
  if (!camera) {
    NoltFramework::Util::NoltLog::LogError("CamreaController: its object " + GetSceneObject()->Path() + " has no camera");
    return;
  }
  if (screenWidth_ <= 0 || screenHeight_ <= 0 || ScaleWithWidth <= 0 || ScaleWithHight <= 0) {
    NoltFramework::Util::NoltLog::LogError("CamreaController: a screen of " + std::to_string(screenWidth_) + " × " +
                                           std::to_string(screenHeight_) + " or a ratio without size has no band");
    return;
  }
  camera->viewport = BandFor(static_cast<float>(screenWidth_), static_cast<float>(screenHeight_));
}

}  // namespace GameData::Scripts::Controller
