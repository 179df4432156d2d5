/*
 * Maintains a tree in which each object owns its children and components and holds a plain pointer
 * to its parent, while roots are handed to the world. A move takes the owning pointer out of the
 * old list and puts it into the new one. Placement is computed on demand, not cached: with a
 * layout, x and y come from the parent's rectangle and the anchored position, otherwise from the
 * local position, and WorldMatrix multiplies the local matrices up to the root.
 */
#include "engine/core/scene_object.h"

#include <algorithm>
#include <array>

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
  // Walks up to the root, so a destroy requested for an ancestor counts for everything below it.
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
  // The walk starts at the object itself, so an object counts as its own child; a null ancestor
  // gives false.
  for (const SceneObject* p = this; p; p = p->parent_) {
    if (p == ancestor) return true;
  }
  return false;
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // Ownership is moved out before the erase, which would otherwise destroy the child.
  auto owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  world_->StructureChanged();
  return owned;
}

// A null parent makes the object a root. The refusals come before any change, so a refused move
// leaves the tree as it was.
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
  // Such a move would close a loop: the subtree would hang from no root, and walks up the parents
  // would never end.
  if (parent && parent->IsChildOf(this)) {
    Log::Error("SetParent refused: " + Path() + " cannot move under its own descendant " + parent->Path());
    return;
  }
  if (parent && parent->sealed_) {
    Log::Error("SetParent refused: " + Path() + " cannot move under " + parent->Path() +
               ", which is being destroyed; choose another parent");
    return;
  }
  // Has to be read before the detach, while the old ancestors still count.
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
    // Solves parent * local = world for local: under a parent at x 10 with scale 2, an object at
    // world x 14 gets local x (14 - 10) / 2 = 2.
    Affine2D local = parent ? parent->WorldMatrix().Inverse() * world : world;
    Vec2 s = local.Scale2D();
    // Keep the sign of a mirrored axis.
    if (local.a * local.d - local.b * local.c < 0) s.y = -s.y;
    localScale_ = {s.x, s.y, local.zScale};
    localEuler_ = {localEuler_.x, localEuler_.y, local.RotationDegrees()};
    // The setter also works out a layout's anchored position against the new parent's rectangle,
    // so parent_ must already be set.
    SetLocalPosition({local.tx, local.ty, local.tz});
  }
  world_->HierarchyActivityChanged(this);
}

int SceneObject::SiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : world_->roots_;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_) {
    // A root whose destroy already completed is in no list any more.
    if (auto self = world_->Release(this)) world_->Adopt(std::move(self), index);
    return;
  }
  // Kept aside because DetachChild clears parent_.
  SceneObject* parent = parent_;
  auto& list = parent->children_;
  auto self = parent->DetachChild(this);
  if (!self) return;
  self->parent_ = parent;
  // The index counts the siblings without this object: moving A to 1 in A, B, C gives B, A, C.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, std::move(self));
}

// Under a parent, the clamp turns this large index into the end of the list.
void SceneObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void SceneObject::SetAsFirstSibling() { SetSiblingIndex(0); }

// Descends one name at a time and takes the first child that matches, without going back to try a
// later sibling of the same name. Empty segments are skipped, so "a//b" equals "a/b", and an empty
// path gives this object.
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
  return AnchorReferenceIn(parent_ ? parent_->RectSize() : Vec2{0, 0});
}

// The point, measured from the parent's pivot, that anchoredPosition is added to. A 200 by 100
// parent with pivot (0.5, 0.5) starts at (-100, -50), so anchors both at (1, 1) give (100, 50),
// its upper right corner. When the anchors differ, this object's own pivot picks the point between
// them.
Vec2 SceneObject::AnchorReferenceIn(Vec2 parentSize) const {
  if (!layout_ || !parent_ || !parent_->layout_) return {0, 0};
  const Vec2 pivot = parent_->layout_->pivot;
  const Rect pr{-parentSize.x * pivot.x, -parentSize.y * pivot.y, parentSize.x, parentSize.y};
  const LayoutData& l = *layout_;
  float ax = Lerp(l.anchorMin.x, l.anchorMax.x, l.pivot.x);
  float ay = Lerp(l.anchorMin.y, l.anchorMax.y, l.pivot.y);
  return {pr.x + ax * pr.width, pr.y + ay * pr.height};
}

// sizeDelta is added to the span between the anchors: anchors 0 and 1 in a parent 200 wide with
// sizeDelta -20 give 180, while equal anchors give sizeDelta itself.
Vec2 SceneObject::RectSizeIn(Vec2 parentSize) const {
  if (!layout_) return {0, 0};
  return layout_->sizeDelta + (layout_->anchorMax - layout_->anchorMin) * parentSize;
}

Affine2D SceneObject::LocalMatrixIn(Vec2 parentSize) const {
  Vec3 position = localPosition_;
  if (layout_) {
    Vec2 p = AnchorReferenceIn(parentSize) + layout_->anchoredPosition;
    position = {p.x, p.y, localPosition_.z};
  }
  return Affine2D::FromTRS(position, localEuler_.z, localScale_);
}

Vec3 SceneObject::LocalPosition() const {
  if (!layout_) return localPosition_;
  Vec2 p = AnchorReference() + layout_->anchoredPosition;
  return {p.x, p.y, localPosition_.z};
}

void SceneObject::SetLocalPosition(Vec3 p) {
  // With a layout, x and y are read back from anchoredPosition; localPosition_ then supplies only
  // z.
  if (layout_) layout_->anchoredPosition = p.xy() - AnchorReference();
  localPosition_ = p;
}

Affine2D SceneObject::LocalMatrix() const { return LocalMatrixIn(parent_ ? parent_->RectSize() : Vec2{0, 0}); }

Affine2D SceneObject::WorldMatrix() const {
  // The rectangles are sized root first, each once from its parent's (from the leaf up, every
  // level would size all of its ancestors again); the product is then taken leaf first.
  constexpr size_t kDeepest = 64;
  std::array<const SceneObject*, kDeepest> chain;
  size_t depth = 0;
  for (const SceneObject* p = this; p; p = p->parent_) {
    if (depth == kDeepest) {
      // A chain too long for the arrays is multiplied level by level: the same product, with the
      // rectangles sized anew at each level.
      Affine2D m = LocalMatrix();
      for (const SceneObject* q = parent_; q; q = q->parent_) m = q->LocalMatrix() * m;
      return m;
    }
    chain[depth++] = p;
  }
  // sizeX/sizeY[i]: the rectangle of chain[i]; left uninitialised, each is written before read.
  float sizeX[kDeepest], sizeY[kDeepest];
  auto parentSize = [&](size_t i) { return i + 1 < depth ? Vec2{sizeX[i + 1], sizeY[i + 1]} : Vec2{0, 0}; };
  // From the root, the last entry, down to this object, since each size needs its parent's; the
  // root itself gets a parent size of (0, 0).
  for (size_t i = depth; i-- > 0;) {
    const Vec2 size = chain[i]->RectSizeIn(parentSize(i));
    sizeX[i] = size.x;
    sizeY[i] = size.y;
  }
  Affine2D m = chain[0]->LocalMatrixIn(parentSize(0));
  for (size_t i = 1; i < depth; ++i) m = chain[i]->LocalMatrixIn(parentSize(i)) * m;
  return m;
}

Vec3 SceneObject::Position() const { return WorldMatrix().Apply({0, 0, 0}); }

void SceneObject::SetPosition(Vec3 worldPosition) {
  SetLocalPosition(parent_ ? parent_->WorldMatrix().Inverse().Apply(worldPosition) : worldPosition);
}

LayoutData& SceneObject::AddLayout() {
  if (!layout_) {
    // Read before the layout exists and written back after, so the object stays in place; a later
    // call just returns the existing layout.
    Vec3 p = LocalPosition();
    layout_ = std::make_unique<LayoutData>();
    SetLocalPosition(p);
  }
  return *layout_;
}

Vec2 SceneObject::RectSize() const {
  if (!layout_) return {0, 0};
  return RectSizeIn(parent_ ? parent_->RectSize() : Vec2{0, 0});
}

Rect SceneObject::LocalRect() const {
  Vec2 s = RectSize();
  // The pivot is the local origin: a 100 by 40 rectangle with pivot (0, 0.5) starts at x 0, y -20.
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
  // Owner and list are set before the world is told, so that GetWorld and look-ups already work
  // during that call. The caller gets the world's answer, not raw.
  raw->owner_ = this;
  components_.push_back(std::move(component));
  return world_->OnComponentAttached(raw);
}

Component* SceneObject::GetComponentByName(std::string_view typeName) const {
  for (auto& c : components_) {
    // Compares the exact type name, so a derived type registered under another name is not found.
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
