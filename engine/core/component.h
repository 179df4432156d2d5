#pragma once
// Components: behaviour attached to a scene object, driven through the life cycle
// Awake → OnEnable → Start → Update / FixedUpdate … → OnDisable → OnDestroy.
#include <string>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class World;
class Collider2D;
class Graphic;
namespace rec {
struct TypeDesc;
}

/// Declares a component type's registered name; put it in the public part of the class.
#define NOLT_COMPONENT(NameString)                    \
 public:                                              \
  static constexpr const char* kTypeName = NameString; \
  const char* TypeName() const override { return kTypeName; }

class Component : public Object {
 public:
  static constexpr const char* kTypeName = "Component";
  ~Component() override;

  /// The registered type name (what scene files call this component).
  virtual const char* TypeName() const { return kTypeName; }
  /// Description of the fields scene and template files set; null when there are none.
  virtual const rec::TypeDesc* Fields() const { return nullptr; }

  SceneObject* GetSceneObject() const { return owner_; }
  World& GetWorld() const;

  bool Enabled() const { return enabled_; }
  /// Enables or disables the component; OnEnable / OnDisable follow when its object is active.
  void SetEnabled(bool enabled);
  /// Enabled, awake and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  /// Whether Destroy was requested for the component, its object or an ancestor of it, or its
  /// destruction has begun. Until the destroy is applied the component keeps working.
  bool IsDestroying() const;
  /// This component as a UI graphic (engine/ui/graphic.h), or null: the canvases' draw-order
  /// walk asks every component it meets, and a virtual call costs it far less than a cast.
  virtual Graphic* AsGraphic() { return nullptr; }

 protected:
  Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  /// Update once a frame and FixedUpdate once a physics step, while the component is active and
  /// after its Start. The world calls them only on components whose class overrides them: these
  /// base versions say so the first time they run, and the component is not called again (an
  /// override must not call them).
  virtual void Update() { updates_ = false; }
  virtual void FixedUpdate() { fixedUpdates_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// Another collider started to overlap one of this object's colliders, one of the two being a
  /// trigger; told at the physics step (engine/physics/collider2d.h).
  virtual void OnTriggerEnter2D(Collider2D* other) {}

 private:
  friend class SceneObject;
  friend class World;
  friend class PhysicsWorld;

  /// Destroyed or asked to be: component look-ups no longer return it.
  bool Discarded() const { return destroying_ || destroyQueued_; }

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awake_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // OnEnable ran and OnDisable has not
  bool destroying_ = false;       // its OnDisable / OnDestroy have run or are running
  bool destroyQueued_ = false;    // Destroy was called for it
  bool updates_ = true;           // its class may override Update
  bool fixedUpdates_ = true;      // its class may override FixedUpdate
};

}  // namespace engine
