#pragma once
// Scales a canvas with the screen: the canvas keeps the reference resolution's units, matched to
// the screen's width, height or a blend of both.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class CanvasScaler : public Component {
  NOLT_COMPONENT("CanvasScaler")
 public:
  /// The canvas size, in canvas units, that the layout was made for.
  Vec2 referenceResolution{1920, 1080};
  /// 0: the canvas width follows the screen width; 1: the height follows the height; between:
  /// a blend taken in log space.
  float matchWidthOrHeight = 0;

  /// Screen pixels per canvas unit for a drawing area of that many pixels; 1 (logged) when the
  /// reference resolution is not positive.
  float ScaleFactorFor(Vec2 pixelSize) const;
  /// Sets the reference resolution and the match, and resizes the canvas at once.
  void SetResolution(float width, float height, float match);

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void OnEnable() override;

 private:
  mutable bool reportedBadSize_ = false;  // the canvas asks every frame: say it once
};

}  // namespace engine
