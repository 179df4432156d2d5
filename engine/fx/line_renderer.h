#pragma once
// Line renderers: a polyline through points, drawn as a ribbon whose width and colour run from
// the start to the end along its length. Points are world points by default (world units: 100
// canvas units are one), or points in the object's local space. Drawn by the canvas above the
// object, in drawing order with the other graphics; not a pointer target.
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace engine {

class LineRenderer final : public Graphic {
  NOLT_COMPONENT("LineRenderer")
 public:
  LineRenderer();

  /// Width at the first and at the last point, in the units of the points.
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  /// Colour at the first and at the last point (tinted by the graphic's colour).
  Color startColor = Color::White();
  Color endColor = Color::White();
  /// Whether the points are world points (else points in the object's local space).
  bool useWorldSpace = true;
  /// Whether the last point joins the first.
  bool loop = false;

  int PositionCount() const { return static_cast<int>(positions_.size()); }
  /// Grows (with points at the origin) or cuts the line to count points (negative: 0).
  void SetPositionCount(int count);
  /// Point index; an index out of range gives the origin (logged).
  Vec3 GetPosition(int index) const;
  /// Moves point index; an index out of range changes nothing (logged).
  void SetPosition(int index, Vec3 position);
  /// Replaces every point.
  void SetPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
  const std::vector<Vec3>& Positions() const { return positions_; }

  /// The points as world points.
  std::vector<Vec3> WorldPositions() const;
  /// World units per unit of the points (1 in world space, else the object's world scale).
  float WorldScale() const;
  /// Width and colour at a fraction of the way along the line (0 start, 1 end).
  float WidthAt(float t) const;
  Color ColorAt(float t) const;

  /// The fields scene and template files set, the graphic's first.
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 private:
  std::vector<Vec3> positions_;
};

}  // namespace engine
