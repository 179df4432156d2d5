/*
 * Keeps the body in the physics world while its component is enabled, and tells the record system
 * which fields files may set. The velocities are left out of that description, so a scene or
 * template cannot give them.
 */
#include "engine/physics/rigidbody2d.h"

#include "engine/runtime/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/record/record.h"

namespace engine {

// The pointer only selects the overload for this enum and is never read, so null will do.
const rec::TypeDesc& DescribeEnum(RigidbodyType2D*) {
  static const rec::TypeDesc& d = rec::EnumBuilder<RigidbodyType2D>("RigidbodyType2D")
                                      .Value("Dynamic", RigidbodyType2D::Dynamic)
                                      .Value("Kinematic", RigidbodyType2D::Kinematic)
                                      .Value("Static", RigidbodyType2D::Static)
                                      .Build();
  return d;
}

// Clears the stored velocities alone; body type, gravity scale and placement stay.
void Rigidbody2D::ResetMotion() {
  velocity_ = {};
  angularVelocity_ = 0;
}

void Rigidbody2D::OnEnable() {
  if (Runtime::Exists()) Runtime::Get().Physics().Add(this);
}

// With no runtime there is no world to leave, so a late disable does nothing.
void Rigidbody2D::OnDisable() {
  if (Runtime::Exists()) Runtime::Get().Physics().Remove(this);
}

const rec::TypeDesc& Rigidbody2D::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<Rigidbody2D>("Rigidbody2D")
                                      .Field("bodyType", &Rigidbody2D::bodyType)
                                      .Field("gravityScale", &Rigidbody2D::gravityScale)
                                      .Field("freezeRotation", &Rigidbody2D::freezeRotation)
                                      .Build();
  return d;
}

}  // namespace engine
