#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world) { SetName(std::move(name)); }

SceneObject::~SceneObject() {
  // Children first, then own components: each unregisters its id as it goes.
  children_.clear();
  components_.clear();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->HierarchyActivityChanged(this);
}

bool SceneObject::IsDestroying() const {
  for (const SceneObject* p = this; p; p = p->parent_) {
    if (p->destroyRequested_ || p->sealed_) return true;
  }
  return false;
}

std::vector<SceneObject*> SceneObject::Children() const {
  std::vector<SceneObject*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

SceneObject* SceneObject::Root() {
  SceneObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* p = this; p; p = p->parent_) {
    if (p == ancestor) return true;
  }
  return false;
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  auto owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (sealed_) {
    Log::Error("SetParent refused: " + Path() +
               " is being destroyed; move it out before destroying it or its parent, or make a new object");
    return;
  }
  if (parent == this) {
    Log::Error("SetParent refused: " + Path() + " cannot be its own parent");
    return;
  }
  if (parent && parent->world_ != world_) {
    Log::Error("SetParent refused: " + Path() + " and its new parent belong to different worlds");
    return;
  }
  if (parent && parent->IsChildOf(this)) {
    Log::Error("SetParent refused: " + Path() + " cannot move under its own descendant " + parent->Path());
    return;
  }
  if (parent && parent->sealed_) {
    Log::Error("SetParent refused: " + Path() + " cannot move under " + parent->Path() +
               ", which is being destroyed; choose another parent");
    return;
  }
  Affine2D world = WorldMatrix();
  std::unique_ptr<SceneObject> self = parent_ ? parent_->DetachChild(this) : world_->Release(this);
  if (!self) return;
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(self));
  } else {
    world_->Adopt(std::move(self));
  }
  if (worldPositionStays) {
    Affine2D local = parent ? parent->WorldMatrix().Inverse() * world : world;
    Vec2 s = local.Scale2D();
    // Keep the sign of a mirrored axis.
    if (local.a * local.d - local.b * local.c < 0) s.y = -s.y;
    localScale_ = {s.x, s.y, local.zScale};
    localEuler_ = {localEuler_.x, localEuler_.y, local.RotationDegrees()};
    SetLocalPosition({local.tx, local.ty, local.tz});
  }
  world_->HierarchyActivityChanged(this);
}

int SceneObject::SiblingIndex() const {
  if (!parent_) {
    auto roots = world_->Roots();
    auto it = std::find(roots.begin(), roots.end(), this);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  for (size_t i = 0; i < parent_->children_.size(); ++i) {
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_) {
    // A root whose destroy already completed is in no list any more.
    if (auto self = world_->Release(this)) world_->Adopt(std::move(self), index);
    return;
  }
  SceneObject* parent = parent_;
  auto& list = parent->children_;
  auto self = parent->DetachChild(this);
  if (!self) return;
  self->parent_ = parent;
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, std::move(self));
}

void SceneObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void SceneObject::SetAsFirstSibling() { SetSiblingIndex(0); }

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    const SceneObject* next = nullptr;
    for (auto& c : at->children_) {
      if (c->Name() == name) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<SceneObject*>(at);
}

std::string SceneObject::Path() const {
  if (!parent_) return Name();
  return parent_->Path() + "/" + Name();
}

Vec2 SceneObject::AnchorReference() const {
  if (!layout_ || !parent_ || !parent_->layout_) return {0, 0};
  Rect pr = parent_->LocalRect();
  const LayoutData& l = *layout_;
  float ax = Lerp(l.anchorMin.x, l.anchorMax.x, l.pivot.x);
  float ay = Lerp(l.anchorMin.y, l.anchorMax.y, l.pivot.y);
  return {pr.x + ax * pr.width, pr.y + ay * pr.height};
}

Vec3 SceneObject::LocalPosition() const {
  if (!layout_) return localPosition_;
  Vec2 p = AnchorReference() + layout_->anchoredPosition;
  return {p.x, p.y, localPosition_.z};
}

void SceneObject::SetLocalPosition(Vec3 p) {
  if (layout_) layout_->anchoredPosition = p.xy() - AnchorReference();
  localPosition_ = p;
}

Affine2D SceneObject::LocalMatrix() const { return Affine2D::FromTRS(LocalPosition(), localEuler_.z, localScale_); }

Affine2D SceneObject::WorldMatrix() const {
  Affine2D m = LocalMatrix();
  for (const SceneObject* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

Vec3 SceneObject::Position() const { return WorldMatrix().Apply({0, 0, 0}); }

void SceneObject::SetPosition(Vec3 worldPosition) {
  SetLocalPosition(parent_ ? parent_->WorldMatrix().Inverse().Apply(worldPosition) : worldPosition);
}

LayoutData& SceneObject::AddLayout() {
  if (!layout_) {
    Vec3 p = LocalPosition();
    layout_ = std::make_unique<LayoutData>();
    SetLocalPosition(p);
  }
  return *layout_;
}

Vec2 SceneObject::RectSize() const {
  if (!layout_) return {0, 0};
  Vec2 parentSize = parent_ ? parent_->RectSize() : Vec2{0, 0};
  return layout_->sizeDelta + (layout_->anchorMax - layout_->anchorMin) * parentSize;
}

Rect SceneObject::LocalRect() const {
  Vec2 s = RectSize();
  Vec2 pivot = layout_ ? layout_->pivot : Vec2{0.5f, 0.5f};
  return {-s.x * pivot.x, -s.y * pivot.y, s.x, s.y};
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  if (sealed_) {
    Log::Error(std::string("AddComponent<") + component->TypeName() + "> refused: " + Path() +
               " is being destroyed; add the component before destroying it, or to another object");
    return nullptr;
  }
  Component* raw = component.get();
  raw->owner_ = this;
  components_.push_back(std::move(component));
  return world_->OnComponentAttached(raw);
}

Component* SceneObject::GetComponentByName(std::string_view typeName) const {
  for (auto& c : components_) {
    if (c->TypeName() == typeName && !c->Discarded()) return c.get();
  }
  return nullptr;
}

std::vector<Component*> SceneObject::Components() const {
  std::vector<Component*> out;
  for (auto& c : components_) {
    if (!c->Discarded()) out.push_back(c.get());
  }
  return out;
}

}  // namespace engine
