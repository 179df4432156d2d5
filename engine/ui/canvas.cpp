#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/record/record.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

Canvas* ActiveCanvasOn(const SceneObject* so) {
  for (Component* c : so->Components()) {
    auto* canvas = dynamic_cast<Canvas*>(c);
    if (canvas && canvas->IsActiveAndEnabled()) return canvas;
  }
  return nullptr;
}

// Gives an object the world placement "at position, uniformly scaled, unrotated", whatever its parent.
void PlaceInWorld(SceneObject& so, Vec3 position, float scale) {
  Affine2D world = Affine2D::FromTRS(position, 0, {scale, scale, scale});
  SceneObject* parent = so.Parent();
  Affine2D local = parent ? parent->WorldMatrix().Inverse() * world : world;
  Vec2 s = local.Scale2D();
  if (local.a * local.d - local.b * local.c < 0) s.y = -s.y;
  so.SetLocalScale({s.x, s.y, local.zScale});
  Vec3 euler = so.LocalEulerAngles();
  so.SetLocalEulerAngles({euler.x, euler.y, local.RotationDegrees()});
  so.SetLocalPosition({local.tx, local.ty, local.tz});
}

void CollectRoots(SceneObject* so, std::vector<Canvas*>& out) {
  if (!so->ActiveInHierarchy()) return;
  if (Canvas* canvas = ActiveCanvasOn(so)) {
    out.push_back(canvas);
    return;
  }
  for (SceneObject* child : so->Children()) CollectRoots(child, out);
}

void CollectGraphics(const SceneObject* so, std::vector<Graphic*>& out) {
  if (!so->ActiveInHierarchy()) return;
  for (Component* c : so->Components()) {
    auto* graphic = dynamic_cast<Graphic*>(c);
    if (graphic && graphic->IsActiveAndEnabled()) out.push_back(graphic);
  }
  for (size_t i = 0; i < so->ChildCount(); ++i) CollectGraphics(so->Child(i), out);
}

}  // namespace

bool Canvas::IsRoot() const {
  for (const SceneObject* p = GetSceneObject()->Parent(); p; p = p->Parent()) {
    if (ActiveCanvasOn(p)) return false;
  }
  return true;
}

void Canvas::Refresh() {
  SceneObject* so = GetSceneObject();
  if (!IsRoot()) return;
  Camera* camera = worldCamera.Get();
  Rect pixels;
  if (camera) {
    pixels = camera->PixelRect();
  } else {
    const Platform& platform = Runtime::Get().GetPlatform();
    pixels = {0, 0, static_cast<float>(platform.ScreenWidth()), static_cast<float>(platform.ScreenHeight())};
  }
  if (pixels.width <= 0 || pixels.height <= 0 || (camera && camera->orthographicSize <= 0)) {
    if (!reportedEmptyView_) Log::Error("Canvas " + so->Path() + ": its camera's view is empty; the canvas was not placed");
    reportedEmptyView_ = true;
    return;
  }
  reportedEmptyView_ = false;
  auto* scaler = so->GetComponent<CanvasScaler>();
  scaleFactor_ = scaler && scaler->Enabled() ? scaler->ScaleFactorFor({pixels.width, pixels.height}) : 1;
  Vec2 size{pixels.width / scaleFactor_, pixels.height / scaleFactor_};
  LayoutData& layout = so->AddLayout();
  layout.anchorMin = layout.anchorMax = layout.pivot = {0.5f, 0.5f};
  layout.sizeDelta = size;
  Vec3 at = so->Position();
  if (camera) {
    // A camera inside the canvas's own tree moves with it, so the canvas cannot follow it.
    SceneObject* eye = camera->GetSceneObject();
    if (!eye->IsChildOf(so)) at = {eye->Position().x, eye->Position().y, at.z};
    PlaceInWorld(*so, at, 2 * camera->orthographicSize / size.y);
  } else {
    PlaceInWorld(*so, {pixels.width / 2, pixels.height / 2, at.z}, scaleFactor_);
  }
}

Vec3 Canvas::ScreenToWorld(Vec2 screen) const {
  float plane = GetSceneObject()->Position().z;
  if (Camera* camera = worldCamera.Get()) {
    return camera->ScreenToWorldPoint({screen.x, screen.y, plane - camera->GetSceneObject()->Position().z});
  }
  return {screen.x, screen.y, plane};
}

Vec2 Canvas::WorldToScreen(Vec3 world) const {
  if (Camera* camera = worldCamera.Get()) return camera->WorldToScreenPoint(world).xy();
  return world.xy();
}

bool Canvas::CoversScreenPoint(Vec2 screen) const {
  if (Camera* camera = worldCamera.Get()) return camera->PixelRect().Contains(screen);
  return true;
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() const {
  std::vector<Graphic*> out;
  CollectGraphics(GetSceneObject(), out);
  return out;
}

Canvas* Canvas::Of(const SceneObject* object) {
  Canvas* found = nullptr;
  for (const SceneObject* p = object; p; p = p->Parent()) {
    if (Canvas* canvas = ActiveCanvasOn(p)) found = canvas;
  }
  return found;
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  for (SceneObject* root : Runtime::Get().GetWorld().Roots()) CollectRoots(root, out);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::RefreshAll() {
  for (Canvas* canvas : RootCanvases()) canvas->Refresh();
}

bool Canvas::ScreenToLocalPoint(const SceneObject& object, Vec2 screen, Vec2* local) {
  Canvas* canvas = Of(&object);
  if (!canvas) {
    Log::Error("ScreenToLocalPoint: " + object.Path() + " is under no active canvas");
    return false;
  }
  *local = object.InverseTransformPoint(canvas->ScreenToWorld(screen)).xy();
  return true;
}

void Canvas::OnEnable() { Refresh(); }
void Canvas::Update() { Refresh(); }

const rec::TypeDesc& Canvas::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<Canvas>("Canvas")
                                      .Field("worldCamera", &Canvas::worldCamera)
                                      .Field("sortingOrder", &Canvas::sortingOrder)
                                      .Build();
  return d;
}

}  // namespace engine
