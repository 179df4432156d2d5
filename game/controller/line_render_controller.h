#pragma once
// The ink line the player draws by dragging on the screen, on the line-drawing template
// ("LineRender") with a line renderer: points follow the pointer while the primary button is
// held and there is ink (about 10 world units of line), a stroke may not start on or cross an
// obstacle of layerMask, and every segment gets a "Collider" child, a box tagged "Shield" that
// stops shots. The line takes points only while the plot item it was enabled on is shown; a
// stroke that spent ink ends the drawing when the finger lifts. Enabling it again (a reuse from
// the pool) starts a fresh line with full ink.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/fx/line_renderer.h"
#include "engine/record/record.h"
#include "engine/ui/camera.h"

namespace GameData::Scripts::Controller {

class LineRenderController : public engine::Component {
  NOLT_COMPONENT("LineRenderController")

 public:
  /// Ink at the start of a line; a segment of length d (world units) spends d / kInkPerUnit.
  static constexpr float kFullInk = 0.5f;
  static constexpr float kInkPerUnit = 20;
  /// A ray test from the first point looks this far (world units).
  static constexpr float kStartRayLength = 100;

  engine::Ref<engine::LineRenderer> lineRenderer;
  /// The drawn points (world), in drawing order; as many as the line renderer's points.
  std::vector<engine::Vec3> pointList;
  /// Layers of the obstacles a stroke may not start on or cross (set by the template).
  int32_t layerMask = 0;
  engine::Ref<engine::Camera> uiCamera;
  bool canDraw = true;
  /// Ink left.
  float maxValue = kFullInk;
  /// The plot item shown when the line was enabled.
  std::string currentPlotId;

  /// The fields template files set: layerMask.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  /// Takes the line renderer and the UI camera.
  void Awake() override;
  /// A fresh line: the current plot id, full ink, no points, no segment colliders.
  void OnEnable() override;
  void Start() override;
  /// Follows the pointer (see the file comment).
  void Update() override;

 private:
  /// Adds the "Collider" child of the segment from s to q.
  void AddSegmentCollider(engine::Vec3 q, engine::Vec3 s);
  /// Whether the stroke may take the world point q now; false when an obstacle is in the way.
  bool Clear(engine::Vec3 q) const;
};

}  // namespace GameData::Scripts::Controller
