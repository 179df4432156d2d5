/*
 * Converts points between screen pixels, viewport units and world space, and finds the main and UI
 * cameras. Screen conversions go through viewport units, and those rest on one view box computed
 * from the pixel rectangle, the object's position and orthographicSize. Nothing is cached, so a
 * changed window, viewport or position counts from the next call. The object's rotation plays no
 * part.
 */
#include "engine/ui/camera.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/record/record.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

// The camera's centre and its half extents in world units; false (logged) for an empty viewport.
bool ViewBox(const Camera& camera, Vec3* centre, Vec2* half) {
  // A size of 5.4 on 1920 by 1080 pixels gives half extents of 9.6 by 5.4.
  Rect pixels = camera.PixelRect();
  if (pixels.width <= 0 || pixels.height <= 0) {
    Log::Error("Camera " + camera.GetSceneObject()->Path() + ": its viewport covers no pixels");
    return false;
  }
  *centre = camera.GetSceneObject()->Position();
  *half = {camera.orthographicSize * pixels.width / pixels.height, camera.orthographicSize};
  return true;
}

// Disabled or inactive cameras are passed over, so a later tagged object can still supply the
// result.
Camera* FirstTagged(std::string_view tag) {
  for (SceneObject* so : Runtime::Get().GetWorld().FindWithTag(tag)) {
    for (Component* c : so->Components()) {
      auto* camera = dynamic_cast<Camera*>(c);
      if (camera && camera->IsActiveAndEnabled()) return camera;
    }
  }
  return nullptr;
}

}  // namespace

Rect Camera::PixelRect() const {
  const Platform& platform = Runtime::Get().GetPlatform();
  auto w = static_cast<float>(platform.ScreenWidth());
  auto h = static_cast<float>(platform.ScreenHeight());
  return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::Aspect() const {
  Rect pixels = PixelRect();
  return pixels.height > 0 ? pixels.width / pixels.height : 0;
}

// Viewport 0 to 1 is stretched to -1 to 1 around the centre: with a half width of 9.6, x 0.75 lies
// 4.8 units right of it.
Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  Vec3 centre;
  Vec2 half;
  if (!ViewBox(*this, &centre, &half)) return {};
  return {centre.x + (v.x * 2 - 1) * half.x, centre.y + (v.y * 2 - 1) * half.y, centre.z + v.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
  Vec3 centre;
  Vec2 half;
  if (!ViewBox(*this, &centre, &half)) return {};
  return {((w.x - centre.x) / half.x + 1) / 2, ((w.y - centre.y) / half.y + 1) / 2, w.z - centre.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  Rect pixels = PixelRect();
  // An empty rectangle would divide by zero here; the forwarded call logs the error and returns
  // the zero point.
  if (pixels.width <= 0 || pixels.height <= 0) return ViewportToWorldPoint({});
  return ViewportToWorldPoint({(s.x - pixels.x) / pixels.width, (s.y - pixels.y) / pixels.height, s.z});
}

// For an empty viewport the logged failure yields viewport zero, so the result is the rectangle's
// corner with z 0.
Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
  Rect pixels = PixelRect();
  Vec3 v = WorldToViewportPoint(w);
  return {pixels.x + v.x * pixels.width, pixels.y + v.y * pixels.height, v.z};
}

Camera* Camera::Main() { return FirstTagged("MainCamera"); }

// A tagged camera wins over the canvases, which are tried from the lowest sortingOrder up,
// skipping those whose camera is unset or inactive.
Camera* Camera::UI() {
  if (Camera* tagged = FirstTagged("UICamera")) return tagged;
  for (Canvas* canvas : Canvas::RootCanvases()) {
    Camera* camera = canvas->worldCamera.Get();
    if (camera && camera->IsActiveAndEnabled()) return camera;
  }
  return nullptr;
}

// The viewport is exposed as two Vec2 properties, and each setter writes only its own half, so a
// file may give position or size alone.
const rec::TypeDesc& Camera::Describe() {
  static const rec::TypeDesc& d =
      rec::RecordBuilder<Camera>("Camera")
          .Field("orthographicSize", &Camera::orthographicSize)
          .Property<Vec2>(
              "viewportPosition", [](const Camera& c) { return Vec2{c.viewport.x, c.viewport.y}; },
              [](Camera& c, const Vec2& p) {
                c.viewport.x = p.x;
                c.viewport.y = p.y;
              })
          .Property<Vec2>(
              "viewportSize", [](const Camera& c) { return Vec2{c.viewport.width, c.viewport.height}; },
              [](Camera& c, const Vec2& s) {
                c.viewport.width = s.x;
                c.viewport.height = s.y;
              })
          .Field("backgroundColor", &Camera::backgroundColor)
          .Build();
  return d;
}

}  // namespace engine
