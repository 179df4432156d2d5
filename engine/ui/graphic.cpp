/*
 * Hit-tests a control against its layout rectangle in local space, so rotation and scale are
 * accounted for, and describes the fields shared by graphics.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/record/record.h"

namespace engine {

bool Graphic::ContainsWorldPoint(Vec3 world) const {
  const SceneObject* so = GetSceneObject();
  Affine2D m = so->WorldMatrix();
  // A matrix with a zero determinant, such as a zero scale, has no inverse.
  if (m.a * m.d - m.b * m.c == 0) return false;
  return so->LocalRect().Contains(m.Inverse().Apply(world).xy());
}

const rec::TypeDesc& Graphic::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<Graphic>("Graphic")
                                      .Field("color", &Graphic::color)
                                      .Field("raycastTarget", &Graphic::raycastTarget)
                                      .Build();
  return d;
}

}  // namespace engine
