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
#include "engine/ui/layout.h"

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

Rect Intersection(Rect a, Rect b) {
  float left = std::max(a.x, b.x), bottom = std::max(a.y, b.y);
  float right = std::min(a.x + a.width, b.x + b.width), top = std::min(a.y + a.height, b.y + b.height);
  return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
}

// Lets every active layout controller of the tree size and place what it controls, parents
// before their children, so a child's controller works from its parent's final rectangle.
void ArrangeLayouts(SceneObject& so) {
  if (!so.ActiveInHierarchy()) return;
  for (Component* c : so.Components()) {
    auto* controller = dynamic_cast<LayoutController*>(c);
    if (controller && c->IsActiveAndEnabled()) controller->ArrangeLayout();
  }
  for (size_t i = 0; i < so.ChildCount(); ++i) ArrangeLayouts(*so.Child(i));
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
  const Platform& platform = Runtime::Get().GetPlatform();
  Rect screen{0, 0, static_cast<float>(platform.ScreenWidth()), static_cast<float>(platform.ScreenHeight())};
  Rect view = camera ? camera->PixelRect() : screen;
  Rect shown = Intersection(view, screen);
  if (shown.width <= 0 || shown.height <= 0 || (camera && camera->orthographicSize <= 0)) {
    if (!reportedEmptyView_) Log::Error("Canvas " + so->Path() + ": its camera's view is empty; the canvas was not placed");
    reportedEmptyView_ = true;
    return;
  }
  reportedEmptyView_ = false;
  // The scale follows the whole view; the rectangle covers only the part of it on the screen, so
  // a view that reaches past the screen's edges crops the art there and the layout stays inside.
  auto* scaler = so->GetComponent<CanvasScaler>();
  scaleFactor_ = scaler && scaler->Enabled() ? scaler->ScaleFactorFor({view.width, view.height}) : 1;
  LayoutData& layout = so->AddLayout();
  layout.anchorMin = layout.anchorMax = {0.5f, 0.5f};
  layout.sizeDelta = {shown.width / scaleFactor_, shown.height / scaleFactor_};
  // The root stays at the view's centre: the pivot says where that centre lies in the shown part.
  layout.pivot = {(view.Center().x - shown.x) / shown.width, (view.Center().y - shown.y) / shown.height};
  if (camera) {
    Vec3 at = so->Position();
    // A camera inside the canvas's own tree moves with it, so the canvas cannot follow it.
    SceneObject* eye = camera->GetSceneObject();
    if (!eye->IsChildOf(so)) at = {eye->Position().x, eye->Position().y, at.z};
    PlaceInWorld(*so, at, 2 * camera->orthographicSize * scaleFactor_ / view.height);
  } else {
    PlaceInWorld(*so, {screen.width / 2, screen.height / 2, so->Position().z}, scaleFactor_);
  }
  ArrangeLayouts(*so);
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
