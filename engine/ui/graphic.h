#pragma once
// Base of the drawn UI controls (images and texts): a colour and whether the control catches
// the pointer.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Graphic : public Component {
  NOLT_COMPONENT("Graphic")
 public:
  /// Tint of the control, alpha included.
  Color color = Color::White();
  /// Whether the pointer hits this control (and so stops at it instead of reaching what is below).
  bool raycastTarget = true;

  /// The colour's alpha.
  float Alpha() const { return color.a; }
  /// Sets the colour's alpha, keeping red, green and blue.
  void SetAlpha(float alpha) { color.a = alpha; }

  /// Whether a world point, projected along z onto this control's plane, falls inside its layout
  /// rectangle.
  bool ContainsWorldPoint(Vec3 world) const;

  Graphic* AsGraphic() final { return this; }

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  Graphic() = default;
};

}  // namespace engine
