#pragma once
// 2D colliders: the shapes of a scene object in the physics world. A collider's shape is given in
// its object's local units (a layout node's units under a canvas) and placed in the world by the
// object's world placement, which it follows at every physics step and query: moves, tweens,
// re-parenting and scale. It is in the world while it is enabled on an active object; it leaves
// at once when it or its object is disabled, deactivated (as a pooled object is on release) or
// destroyed.
//
// A collider belongs to the nearest enabled Rigidbody2D on its object or above it; without one it
// stands still in the world (a static collider). A trigger collider reports other colliders that
// start to overlap it (OnTriggerEnter2D to the components of both objects) and does not push;
// at least one of the two must belong to a dynamic or kinematic body.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

namespace rec {
struct TypeDesc;
}

class Rigidbody2D;

class Collider2D : public Component {
  NOLT_COMPONENT("Collider2D")
 public:
  /// Reports overlaps instead of pushing.
  bool isTrigger = false;
  /// Centre of the shape in the object's local units.
  Vec2 offset{0, 0};

  /// The outline of the shape in the object's local space: a convex polygon, counter-clockwise.
  virtual std::vector<Vec2> LocalOutline() const = 0;
  /// The outline in world space, through the object's world placement now.
  std::vector<Vec2> WorldOutline() const;
  /// The axis-aligned world box around the shape.
  Rect Bounds() const;
  /// Whether a world point lies inside the shape (on its edge counts).
  bool OverlapPoint(Vec2 worldPoint) const;
  /// The body the collider belongs to: the nearest enabled Rigidbody2D on its object or above it.
  Rigidbody2D* AttachedRigidbody() const;

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  Collider2D() = default;
  void OnEnable() override;
  void OnDisable() override;
};

/// A rectangle of size × offset in the object's local units.
class BoxCollider2D final : public Collider2D {
  NOLT_COMPONENT("BoxCollider2D")
 public:
  /// Width and height in the object's local units.
  Vec2 size{1, 1};

  std::vector<Vec2> LocalOutline() const override;

  /// The fields scene and template files set, the base collider's first.
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }
};

}  // namespace engine
