#pragma once
// Orthographic cameras: the view from their object's position along +z, mapping screen pixels
// (origin bottom-left), viewport units (0–1 over the camera's rectangle) and world points.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera : public Component {
  NOLT_COMPONENT("Camera")
 public:
  /// Half the height of the view in world units.
  float orthographicSize = 5.4f;
  /// The part of the screen the camera draws to, in screen fractions (may reach past the edges).
  Rect viewport{0, 0, 1, 1};
  Color backgroundColor = Color::Black();

  /// The viewport in screen pixels.
  Rect PixelRect() const;
  /// Width over height of the viewport in pixels.
  float Aspect() const;

  /// World point of a screen point; screen.z is the distance in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  /// Screen point of a world point; z of the result is its distance in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  /// World point of a viewport point; viewport.z is the distance in front of the camera.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  /// Viewport point of a world point; z of the result is its distance in front of the camera.
  Vec3 WorldToViewportPoint(Vec3 world) const;

  /// The first active camera on an object tagged "MainCamera", or null.
  static Camera* Main();
  /// The camera that draws the UI: the first active camera tagged "UICamera", else the camera of
  /// the first canvas that has one; null when there is none.
  static Camera* UI();

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }
};

}  // namespace engine
