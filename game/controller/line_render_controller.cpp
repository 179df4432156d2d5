/*
 * Turns a held pointer into an inked line with a solid box along each segment. OnEnable resets the
 * ink, the points and the old boxes. Update then maps the pointer to a world point, asks Clear
 * about obstacles, adds the point to pointList and to the renderer, and charges the new segment's
 * length to maxValue before AddSegmentCollider builds its box. pointList and the renderer must
 * keep the same number of points, because a new point is written at the last index of both.
 */
#include "game/controller/line_render_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/runtime.h"
#include "game/config/tag_const.h"
#include "game/sys/plot_sys.h"

namespace GameData::Scripts::Controller {
namespace {

/// The plot id shown now ("" without a story).
std::string ShownPlotId() {
  const Sys::PlotSys* plot = Sys::PlotSys::Instance();
  return plot ? plot->CurrentPlotId() : "";
}

}  // namespace

const engine::rec::TypeDesc& LineRenderController::Describe() {
  static const engine::rec::TypeDesc& d = engine::rec::RecordBuilder<LineRenderController>("LineRenderController")
                                              .Field("layerMask", &LineRenderController::layerMask)
                                              .Build();
  return d;
}

void LineRenderController::Awake() {
  lineRenderer = GetSceneObject()->GetComponent<engine::LineRenderer>();
  uiCamera = engine::Camera::UI();
}

void LineRenderController::OnEnable() {
  currentPlotId = ShownPlotId();
  canDraw = true;
  maxValue = kFullInk;
  if (engine::LineRenderer* line = lineRenderer.Get()) line->SetPositionCount(0);
  pointList.clear();
  engine::SceneObject* so = GetSceneObject();
  for (engine::SceneObject* child : so->Children()) so->GetWorld().Destroy(child);
}

void LineRenderController::Start() {
  canDraw = true;
  maxValue = kFullInk;
  if (engine::LineRenderer* line = lineRenderer.Get()) line->SetPositionCount(0);
}

bool LineRenderController::Clear(engine::Vec3 q) const {
  engine::PhysicsWorld& physics = engine::Runtime::Get().Physics();
  if (pointList.size() <= 1) return !physics.Raycast(q.xy(), {0, 0}, kStartRayLength, layerMask);
  const engine::Vec2 back = pointList.back().xy() - q.xy();
  return !physics.Raycast(q.xy(), back, back.Length(), layerMask);
}

void LineRenderController::Update() {
  const engine::Input& input = engine::Runtime::Get().GetInput();
  engine::LineRenderer* line = lineRenderer.Get();
  const engine::Camera* camera = uiCamera.Get();
  if (line && camera && input.GetPointer(engine::PointerButton::Primary) && canDraw && maxValue > 0 &&
      ShownPlotId() == currentPlotId) {
    const engine::Vec2 pointer = input.PointerPosition();
    // The depth handed over is the camera's z negated, its distance to the plane z = 0: a camera
    // at z = -10 gives 10.
    const engine::Vec3 q =
        camera->ScreenToWorldPoint({pointer.x, pointer.y, -camera->GetSceneObject()->Position().z});
    if (!Clear(q)) return;
    // The whole list is searched, so a pointer held still adds no second point, spends no ink and
    // makes no box of zero length.
    if (std::find(pointList.begin(), pointList.end(), q) == pointList.end()) {
      pointList.push_back(q);
      line->SetPositionCount(static_cast<int>(pointList.size()));
      line->SetPosition(static_cast<int>(pointList.size()) - 1, q);
      if (pointList.size() >= 2) {
        const engine::Vec3 s = pointList[pointList.size() - 2];
        // A segment of 2 units costs 2 / 20 = 0.1. Ink is tested before the point is taken, so the
        // last segment may bring maxValue below zero.
        maxValue -= (q - s).Length() / kInkPerUnit;
        AddSegmentCollider(q, s);
      }
    }
  }
  // A tap that placed a single point has spent nothing, so maxValue still equals kFullInk and the
  // player may draw again.
  if (input.GetPointerUp(engine::PointerButton::Primary) && maxValue < kFullInk) canDraw = false;
}

// The child's local units are made world units, so its box is the segment's length by the
// line's end width as they are drawn.
void LineRenderController::AddSegmentCollider(engine::Vec3 q, engine::Vec3 s) {
  engine::SceneObject* so = GetSceneObject();
  engine::SceneObject* segment = so->GetWorld().CreateObject("Collider", so);
  segment->SetTag(Config::TagConst::Shield);
  const engine::Vec2 scale = so->WorldMatrix().Scale2D();
  // Cancels the parent's scale: under a parent scaled by 2 the child gets 0.5. A zero or negative
  // scale is left alone, which also avoids dividing by zero.
  if (scale.x > 0 && scale.y > 0) segment->SetLocalScale({1 / scale.x, 1 / scale.y, 1});
  const engine::Vec3 mid = (q + s) * 0.5f;
  segment->SetPosition({mid.x, mid.y, 0});
  const engine::Vec2 along = s.xy() - q.xy();
  const float length = along.Length();
  const float turn = length > 0.00001f ? std::atan2(along.y, along.x) * 180.0f / 3.14159265358979f : 0;
  // The angle is set relative to the parent, so its rotation is taken off: a segment at 45 degrees
  // under a parent turned by 30 gets 15.
  segment->SetLocalEulerAngles({0, 0, turn - so->WorldMatrix().RotationDegrees()});
  auto* box = segment->AddComponent<engine::BoxCollider2D>();
  box->size = {length, lineRenderer ? lineRenderer->endWidth : 0};
}

}  // namespace GameData::Scripts::Controller
