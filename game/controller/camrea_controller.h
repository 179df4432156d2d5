#pragma once
// The story scene's camera: a full-height (landscape) or full-width (portrait) 16:9 band of the
// screen, centred, which is also what gives the desktop window its letterbox bands. The band is
// worked out when the scene starts and again whenever the screen changes size (a resized
// window). The camera shows the interface too, so it never moves: a hit shakes the stage
// (ScriptSys::ShakeStage).
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/record/record.h"
#include "engine/ui/camera.h"
#include "framework/util/singleton.h"

namespace GameData::Scripts::Controller {

class CamreaController : public NoltFramework::Util::MonoSingleton<CamreaController> {
  NOLT_COMPONENT("CamreaController")

 public:
  static constexpr const char* kFullName = "CamreaController";

  /// The target aspect ratio, width part and height part.
  float ScaleWithWidth = 16;
  float ScaleWithHight = 9;
  /// The camera on the same object, taken by ScreeneResolution.
  engine::Ref<engine::Camera> MAIN_CAMERA;
  /// Width in pixels of a full-height band of the target ratio, and height of a full-width one.
  float widthShoudSize = 0;
  float heightShoudSize = 0;
  /// heightShoudSize over the screen height, widthShoudSize over the screen width.
  float rectHight = 0;
  float rectwidth = 0;

  /// Sets the camera's viewport to the centred band for the screen's size.
  void ScreeneResolution();
  /// The viewport ScreeneResolution gives a screen of that size in pixels.
  engine::Rect BandFor(float screenWidth, float screenHeight);

  /// The fields scene files set: ScaleWithWidth, ScaleWithHight.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void Start() override;
  /// Follows a change of the screen's size.
  void Update() override;

 private:
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

}  // namespace GameData::Scripts::Controller
