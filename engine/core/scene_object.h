#pragma once
// Scene objects: named, tagged nodes of the scene tree with their placement, an optional
// layout rectangle, an active flag and their components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class World;

/// Rectangle placement of a layout node inside its parent's rectangle.
struct LayoutData {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};
};

/// A scene object is also its own node: parent, ordered children and local placement.
class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  World& GetWorld() const { return *world_; }

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // --- Active state -------------------------------------------------------------------------
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates the object. The active state of the whole tree below is updated
  /// first, then its components get OnEnable / OnDisable (and Awake the first time) as their
  /// state changed.
  void SetActive(bool active);
  /// Whether Destroy was requested for this object or an ancestor, or its destruction has begun.
  /// Such an object keeps working until the destroy is applied, but World::Find and
  /// World::FindWithTag no longer return it.
  bool IsDestroying() const;

  // --- Hierarchy ----------------------------------------------------------------------------
  SceneObject* Parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  /// The children in sibling order (a copy, safe to walk while the tree changes).
  std::vector<SceneObject*> Children() const;
  /// The root of this object's tree.
  SceneObject* Root();
  /// Moves under a new parent (null: to the scene roots). With worldPositionStays the world
  /// placement is kept, otherwise the local one. Refused (logged) onto itself, onto a descendant,
  /// across worlds, and when this object or the new parent is being destroyed.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  /// Descendant by "a/b/c" path relative to this object; inactive objects, and objects waiting to
  /// be destroyed at the end of the frame, are found too.
  SceneObject* Find(std::string_view path) const;
  /// Path from the root of the tree, names joined by "/".
  std::string Path() const;
  bool IsChildOf(const SceneObject* ancestor) const;

  // --- Placement ----------------------------------------------------------------------------
  Vec3 LocalPosition() const;
  void SetLocalPosition(Vec3 p);
  /// Euler angles in degrees; only the rotation about z moves things on screen.
  Vec3 LocalEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 Position() const;
  void SetPosition(Vec3 worldPosition);
  Affine2D LocalMatrix() const;
  Affine2D WorldMatrix() const;
  Vec3 TransformPoint(Vec3 local) const { return WorldMatrix().Apply(local); }
  Vec3 InverseTransformPoint(Vec3 world) const { return WorldMatrix().Inverse().Apply(world); }

  // --- Layout node --------------------------------------------------------------------------
  bool HasLayout() const { return layout_ != nullptr; }
  /// Makes this a layout node (keeps its position); returns its layout values.
  LayoutData& AddLayout();
  /// The layout values; only valid when HasLayout().
  LayoutData& Layout() { return *layout_; }
  const LayoutData& Layout() const { return *layout_; }
  /// Size of the layout rectangle (0 × 0 for a plain node).
  Vec2 RectSize() const;
  /// The layout rectangle in this object's local space (pivot at the origin).
  Rect LocalRect() const;

  // --- Components ---------------------------------------------------------------------------
  /// A new component of type T on this object (awake at once when the object is active and no
  /// load batch is open); null, logged, when the object is being destroyed, and null when the
  /// component destroyed itself at once while waking.
  template <class T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(Attach(std::unique_ptr<T>(new T())));
  }
  /// Adds a component made elsewhere (by the registry, from a file); null as for AddComponent.
  Component* Attach(std::unique_ptr<Component> component);
  /// The first component of type T, or null. Components whose destruction has begun or was
  /// requested for the component itself are skipped (so a replacement can be added at once);
  /// components of an object waiting for the end of the frame are still returned.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->Discarded()) return t;
    }
    return nullptr;
  }
  /// The first component of type T, added when there is none (null as for AddComponent).
  template <class T>
  T* GetOrAddComponent() {
    if (T* t = GetComponent<T>()) return t;
    return AddComponent<T>();
  }
  /// The first component with that registered type name, or null (skipping as GetComponent).
  Component* GetComponentByName(std::string_view typeName) const;
  /// The first component of type T on this object or below, depth first; inactive objects only
  /// with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  /// Every component of type T on this object and below, depth first (as GetComponentInChildren).
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  /// The components in the order they were added (skipping as GetComponent), as a copy.
  std::vector<Component*> Components() const;
  /// A walk over the components that allocates nothing, for code that changes nothing on the
  /// way (a component added or destroyed meanwhile may be skipped or met twice): the number
  /// of places, and the component at one (null where it is skipped as GetComponent skips).
  size_t ComponentCount() const { return components_.size(); }
  Component* ComponentAt(size_t index) const {
    Component* c = index < components_.size() ? components_[index].get() : nullptr;
    return c && !c->Discarded() ? c : nullptr;
  }

 private:
  friend class World;
  explicit SceneObject(World& world, std::string name);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->Discarded()) out.push_back(t);
    }
    for (auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
  }
  Vec2 AnchorReference() const;
  // The same placement given the size of the parent's rectangle, so a walk down the tree sizes
  // each rectangle once.
  Vec2 AnchorReferenceIn(Vec2 parentSize) const;
  Vec2 RectSizeIn(Vec2 parentSize) const;
  Affine2D LocalMatrixIn(Vec2 parentSize) const;
  std::unique_ptr<SceneObject> DetachChild(SceneObject* child);

  World* world_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;  // Destroy was called for it
  bool sealed_ = false;            // its destruction has begun: nothing joins, leaves or attaches
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};  // plain nodes: the position; layout nodes: only z is read from here
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
  std::unique_ptr<LayoutData> layout_;
};

}  // namespace engine
