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

// Enabled canvases in the order they were enabled: what the look-ups below search, so no walk
// casts every component of the tree to find them.
std::vector<Ref<Canvas>>& EnabledCanvases() {
  static std::vector<Ref<Canvas>> canvases;
  return canvases;
}

Canvas* ActiveCanvasOn(const SceneObject* so) {
  for (const Ref<Canvas>& ref : EnabledCanvases()) {
    Canvas* canvas = ref.Get();
    if (canvas && canvas->GetSceneObject() == so && canvas->IsActiveAndEnabled()) return canvas;
  }
  return nullptr;
}

size_t Depth(const SceneObject* so) {
  size_t depth = 0;
  for (const SceneObject* p = so->Parent(); p; p = p->Parent()) ++depth;
  return depth;
}

// Whether a comes before b in the scene's depth-first order (parents before their children,
// siblings in order, scene roots in order).
bool ComesBefore(const SceneObject* a, const SceneObject* b) {
  size_t da = Depth(a), db = Depth(b);
  for (; da > db; --da) {
    a = a->Parent();
    if (a == b) return false;
  }
  for (; db > da; --db) {
    b = b->Parent();
    if (b == a) return true;
  }
  if (a == b) return false;
  while (a->Parent() != b->Parent()) {
    a = a->Parent();
    b = b->Parent();
  }
  return a->SiblingIndex() < b->SiblingIndex();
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

// The active layout controllers of the tree, parents before their children, so a child's
// controller works from its parent's final rectangle.
void CollectLayouts(const SceneObject& so, std::vector<LayoutController*>& out) {
  if (!so.ActiveInHierarchy()) return;
  for (size_t i = 0; i < so.ComponentCount(); ++i) {
    Component* c = so.ComponentAt(i);
    auto* controller = dynamic_cast<LayoutController*>(c);
    if (controller && c->IsActiveAndEnabled()) out.push_back(controller);
  }
  for (size_t i = 0; i < so.ChildCount(); ++i) CollectLayouts(*so.Child(i), out);
}

void CollectGraphics(const SceneObject* so, std::vector<Graphic*>& out) {
  if (!so->ActiveInHierarchy()) return;
  for (size_t i = 0; i < so->ComponentCount(); ++i) {
    Component* c = so->ComponentAt(i);
    Graphic* graphic = c ? c->AsGraphic() : nullptr;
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
  // Controllers are found again only when the tree's structure changed (activation and enabling
  // count); each arranges its rectangles every refresh, since sizes change without it.
  if (layoutsVersion_ != GetWorld().StructureVersion()) {
    layouts_.clear();
    CollectLayouts(*so, layouts_);
    layoutsVersion_ = GetWorld().StructureVersion();
  }
  for (LayoutController* controller : layouts_) controller->ArrangeLayout();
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

const std::vector<Graphic*>& Canvas::GraphicsInDrawOrder() const {
  const uint64_t version = GetWorld().StructureVersion();
  if (drawOrderVersion_ != version) {
    drawOrder_.clear();
    CollectGraphics(GetSceneObject(), drawOrder_);
    drawOrderVersion_ = version;
  }
  return drawOrder_;
}

Canvas* Canvas::Of(const SceneObject* object) {
  Canvas* found = nullptr;
  for (const SceneObject* p = object; p; p = p->Parent()) {
    if (Canvas* canvas = ActiveCanvasOn(p)) found = canvas;
  }
  return found;
}

const std::vector<Canvas*>& Canvas::RootCanvases() {
  static std::vector<Canvas*> inHierarchyOrder;
  static uint64_t builtAt = 0;
  static std::vector<Canvas*> inDrawingOrder;
  const World& world = Runtime::Get().GetWorld();
  if (builtAt != world.StructureVersion()) {
    builtAt = world.StructureVersion();
    inHierarchyOrder.clear();
    for (const Ref<Canvas>& ref : EnabledCanvases()) {
      Canvas* canvas = ref.Get();
      if (canvas && &canvas->GetWorld() == &world && canvas->IsActiveAndEnabled() && canvas->IsRoot()) {
        inHierarchyOrder.push_back(canvas);
      }
    }
    std::sort(inHierarchyOrder.begin(), inHierarchyOrder.end(),
              [](const Canvas* a, const Canvas* b) { return ComesBefore(a->GetSceneObject(), b->GetSceneObject()); });
  }
  // Sorting orders are plain fields, so they are read on every call: a stable insertion sort
  // of a handful of canvases, into storage that stays allocated.
  inDrawingOrder.assign(inHierarchyOrder.begin(), inHierarchyOrder.end());
  for (size_t i = 1; i < inDrawingOrder.size(); ++i) {
    for (size_t j = i; j > 0 && inDrawingOrder[j - 1]->sortingOrder > inDrawingOrder[j]->sortingOrder; --j) {
      std::swap(inDrawingOrder[j - 1], inDrawingOrder[j]);
    }
  }
  return inDrawingOrder;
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

void Canvas::OnEnable() {
  EnabledCanvases().emplace_back(this);
  Refresh();
}

void Canvas::OnDisable() {
  std::erase_if(EnabledCanvases(), [this](const Ref<Canvas>& r) { return !r || r.Get() == this; });
}

const rec::TypeDesc& Canvas::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<Canvas>("Canvas")
                                      .Field("worldCamera", &Canvas::worldCamera)
                                      .Field("sortingOrder", &Canvas::sortingOrder)
                                      .Build();
  return d;
}

}  // namespace engine
