#pragma once
// 2D rigid bodies: what gives a scene object's colliders motion in the physics world. A dynamic
// body is moved by the simulation (gravity, its velocity, solid contacts) and carries its object
// along; kinematic and static bodies follow their object wherever code or tweens put it. Colliders
// on the body's object and below it belong to the body.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

namespace rec {
struct TypeDesc;
}

/// How a body moves: by the simulation, by its object (and meeting triggers), or not at all.
enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
const rec::TypeDesc& DescribeEnum(RigidbodyType2D*);

class Rigidbody2D final : public Component {
  NOLT_COMPONENT("Rigidbody2D")
 public:
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  /// Multiplies the world's gravity for this body (dynamic bodies only).
  float gravityScale = 1;
  /// Keeps the simulation from turning the body (dynamic bodies only).
  bool freezeRotation = false;

  /// Linear velocity in world units per second.
  Vec2 Velocity() const { return velocity_; }
  /// Sets the linear velocity; a dynamic body moves with it from the next physics step.
  void SetVelocity(Vec2 velocity) { velocity_ = velocity; }
  /// Angular velocity in degrees per second, counter-clockwise.
  float AngularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(float degreesPerSecond) { angularVelocity_ = degreesPerSecond; }
  /// Stops all motion (what a pooled object needs before it is handed out again).
  void ResetMotion();
  /// Whether the body moves or meets triggers on its own (dynamic or kinematic).
  bool IsMoving() const { return bodyType != RigidbodyType2D::Static; }

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;

  Vec2 velocity_;
  float angularVelocity_ = 0;
};

}  // namespace engine
