/*
 * Keeps a polyline's points and answers what drawing it takes: the points in world units, the
 * scale of their unit, and width and colour along the length. Points are stored as given;
 * WorldPositions and WorldScale read useWorldSpace when called, so flipping it reinterprets the
 * same numbers instead of converting them. Single points are reached by index within the current
 * count, so the line must be sized before SetPosition can fill it.
 */
#include "engine/fx/line_renderer.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/record/record.h"

namespace engine {

LineRenderer::LineRenderer() { raycastTarget = false; }

// The sign is tested before the cast, because -1 as a size_t would ask for an enormous vector.
void LineRenderer::SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : static_cast<size_t>(count)); }

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer " + GetSceneObject()->Path() + ": no point " + std::to_string(index) + " among " +
               std::to_string(PositionCount()));
    return {};
  }
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer " + GetSceneObject()->Path() + ": no point " + std::to_string(index) + " among " +
               std::to_string(PositionCount()) + " to move; call SetPositionCount first");
    return;
  }
  positions_[static_cast<size_t>(index)] = position;
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions_;
  Affine2D m = GetSceneObject()->WorldMatrix();
  std::vector<Vec3> out;
  out.reserve(positions_.size());
  for (const Vec3& p : positions_) out.push_back(m.Apply(p));
  return out;
}

// Only the y scale counts: an object scaled 2 in x and 3 in y turns a width of 0.1 into 0.3.
float LineRenderer::WorldScale() const { return useWorldSpace ? 1 : GetSceneObject()->WorldMatrix().Scale2D().y; }

float LineRenderer::WidthAt(float t) const { return Lerp(startWidth, endWidth, t); }

Color LineRenderer::ColorAt(float t) const { return Lerp(startColor, endColor, t); }

const rec::TypeDesc& LineRenderer::Describe() {
  static const rec::TypeDesc& d =
      rec::RecordBuilder<LineRenderer>("LineRenderer")
          .Base(Graphic::Describe())
          .Property<std::vector<Vec3>>(
              "positions", [](const LineRenderer& l) { return l.positions_; },
              [](LineRenderer& l, const std::vector<Vec3>& p) { l.positions_ = p; })
          .Field("startWidth", &LineRenderer::startWidth)
          .Field("endWidth", &LineRenderer::endWidth)
          .Field("startColor", &LineRenderer::startColor)
          .Field("endColor", &LineRenderer::endColor)
          .Field("useWorldSpace", &LineRenderer::useWorldSpace)
          .Field("loop", &LineRenderer::loop)
          .Build();
  return d;
}

}  // namespace engine
