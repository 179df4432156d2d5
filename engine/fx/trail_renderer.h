#pragma once
// Trails: a fading ribbon behind a moving object. Each frame the object's world position is
// recorded when it has moved far enough; a point lives for `time` seconds of engine time. The
// ribbon runs from the object (start width and colour) back through the points to the oldest
// (end width and colour), in world units. A trail starts empty whenever its object becomes
// active, so a pooled object handed out elsewhere draws no streak from where it was.
#include <deque>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace engine {

class TrailRenderer final : public Graphic {
  NOLT_COMPONENT("TrailRenderer")
 public:
  TrailRenderer();

  /// Seconds a point stays in the trail.
  float time = 0.5f;
  /// World units the object must move before another point is recorded.
  float minVertexDistance = 0.05f;
  /// Width at the object and at the oldest point, in world units.
  float startWidth = 0.1f;
  float endWidth = 0;
  /// Colour at the object and at the oldest point (tinted by the graphic's colour).
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  /// Whether new points are recorded (the old ones fade either way).
  bool emitting = true;

  /// Drops every recorded point.
  void Clear() { points_.clear(); }
  /// Points recorded and not yet faded.
  size_t PointCount() const { return points_.size(); }

  /// One point of the ribbon: where, and how far through its life (0 new, 1 gone).
  struct RibbonPoint {
    Vec3 position;
    float age = 0;
  };
  /// The ribbon from the oldest point to the object's position now.
  std::vector<RibbonPoint> Ribbon() const;
  /// Width and colour at an age fraction.
  float WidthAt(float age) const;
  Color ColorAt(float age) const;

  /// The fields scene and template files set, the graphic's first.
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  struct Point {
    Vec3 position;
    double time;
  };
  void Record();

  std::deque<Point> points_;  // oldest first
};

}  // namespace engine
