/*
 * Derives the canvas scale from a pixel size and the reference resolution. Enabling the scaler or
 * calling SetResolution refreshes the canvas on the same object at once, if there is one.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/record/record.h"
#include "engine/ui/canvas.h"

namespace engine {

float CanvasScaler::ScaleFactorFor(Vec2 pixelSize) const {
  // Keeps zero and negative sizes out of the divisions and logarithms below. The flag is cleared
  // by the next valid size, so a later failure is logged again.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || pixelSize.x <= 0 || pixelSize.y <= 0) {
    if (!reportedBadSize_) {
      Log::Error("CanvasScaler " + GetSceneObject()->Path() + ": reference resolution and screen size must be positive");
    }
    reportedBadSize_ = true;
    return 1;
  }
  reportedBadSize_ = false;
  // Logarithms make doubling and halving cancel: 3840 × 540 against 1920 × 1080 gives 1 and -1,
  // and a match of 0.5 blends them to 0, a factor of 1.
  float logWidth = std::log2(pixelSize.x / referenceResolution.x);
  float logHeight = std::log2(pixelSize.y / referenceResolution.y);
  return std::exp2(Lerp(logWidth, logHeight, std::clamp(matchWidthOrHeight, 0.0f, 1.0f)));
}

void CanvasScaler::SetResolution(float width, float height, float match) {
  referenceResolution = {width, height};
  matchWidthOrHeight = match;
  if (auto* canvas = GetSceneObject()->GetComponent<Canvas>()) canvas->Refresh();
}

void CanvasScaler::OnEnable() {
  if (auto* canvas = GetSceneObject()->GetComponent<Canvas>()) canvas->Refresh();
}

const rec::TypeDesc& CanvasScaler::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<CanvasScaler>("CanvasScaler")
                                      .Field("referenceResolution", &CanvasScaler::referenceResolution)
                                      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
                                      .Build();
  return d;
}

}  // namespace engine
