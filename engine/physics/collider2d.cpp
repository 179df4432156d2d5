/*
 * Places a collider's local outline in the world and answers box and point questions from it. The
 * outline is recomputed from the object's current matrix on each call, so results follow moves
 * without a physics step. Enabling and disabling only enter the collider in the physics world or
 * take it out.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>

#include "engine/runtime/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/record/record.h"

namespace engine {
namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

std::vector<Vec2> Collider2D::WorldOutline() const {
  Affine2D m = GetSceneObject()->WorldMatrix();
  std::vector<Vec2> outline = LocalOutline();
  for (Vec2& p : outline) p = m.Apply(p).xy();
  return outline;
}

Rect Collider2D::Bounds() const {
  std::vector<Vec2> outline = WorldOutline();
  if (outline.empty()) return {};
  Vec2 lo = outline.front(), hi = outline.front();
  for (Vec2 p : outline) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Works for convex outlines only: the point must not lie on the outer side of any edge.
bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  std::vector<Vec2> outline = WorldOutline();
  if (outline.size() < 3) return false;
  // A mirrored placement turns the outline clockwise: compare against its own turning sense.
  float sense = 0;
  // The sum is twice the signed area: 2 for a unit box, -2 when mirrored, 0 for a flat outline,
  // which contains nothing.
  for (size_t i = 0; i < outline.size(); ++i) sense += Cross(outline[i], outline[(i + 1) % outline.size()]);
  if (sense == 0) return false;
  for (size_t i = 0; i < outline.size(); ++i) {
    Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
    // For a unit box around the origin, point (1, 0) gives -0.5 at the right edge; times 2 that is
    // negative, so it is outside. A point on the edge gives 0 and passes.
    if (Cross(b - a, worldPoint - a) * sense < 0) return false;
  }
  return true;
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
  for (const SceneObject* so = GetSceneObject(); so; so = so->Parent()) {
    for (Component* c : so->Components()) {
      auto* body = dynamic_cast<Rigidbody2D*>(c);
      // A disabled body does not end the search; one higher up can still own the collider.
      if (body && body->IsActiveAndEnabled()) return body;
    }
  }
  return nullptr;
}

void Collider2D::OnEnable() {
  if (Runtime::Exists()) Runtime::Get().Physics().Add(this);
}

void Collider2D::OnDisable() {
  if (Runtime::Exists()) Runtime::Get().Physics().Remove(this);
}

const rec::TypeDesc& Collider2D::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<Collider2D>("Collider2D")
                                      .Field("isTrigger", &Collider2D::isTrigger)
                                      .Field("offset", &Collider2D::offset)
                                      .Build();
  return d;
}

std::vector<Vec2> BoxCollider2D::LocalOutline() const {
  // Size 2 by 1 at offset (3, 0) runs from (2, -0.5) to (4, 0.5), starting at the lower left.
  Vec2 half = size * 0.5f;
  return {offset + Vec2{-half.x, -half.y}, offset + Vec2{half.x, -half.y}, offset + Vec2{half.x, half.y},
          offset + Vec2{-half.x, half.y}};
}

const rec::TypeDesc& BoxCollider2D::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<BoxCollider2D>("BoxCollider2D")
                                      .Base(Collider2D::Describe())
                                      .Field("size", &BoxCollider2D::size)
                                      .Build();
  return d;
}

}  // namespace engine
