#pragma once
// The scene: owns the root objects, runs the component life cycle and applies deferred destroys.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// A new active object under parent (null: a scene root). Components added to it wake at once
  /// unless a load batch is open.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);

  /// Destroys a scene object (with its children and components) or a component at the end of the
  /// frame. Until then it stays usable; afterwards every Ref to it reads null.
  void Destroy(Object* object);
  /// Destroys at once (OnDisable, OnDestroy, then freed). Not for use while the tree is walked.
  void DestroyImmediate(Object* object);

  /// Destroys every object at once (OnDisable and OnDestroy run while the world is still whole).
  void Clear();

  std::vector<SceneObject*> Roots() const;
  /// Object by "root/child/…" path from the scene roots; inactive objects are found too.
  SceneObject* Find(std::string_view path) const;
  /// Every live object with that tag, active in the hierarchy.
  std::vector<SceneObject*> FindWithTag(std::string_view tag) const;

  /// Opens a load batch: components created while a batch is open are all created before any of
  /// them wakes. EndLoad wakes them (Awake then OnEnable each, in creation order).
  void BeginLoad();
  void EndLoad();
  bool Loading() const { return loadDepth_ > 0; }

  // --- Frame steps, called by the runtime in frame order --------------------------------------
  /// Start for every woken component that has not started, then Update for each active one.
  void RunUpdate();
  /// FixedUpdate for each active component.
  void RunFixedUpdate();
  /// Applies the destroys requested this frame, in request order.
  void FlushDestroys();

  /// Calls fn for every live component active and enabled, in creation order.
  void ForEachActiveComponent(const std::function<void(Component*)>& fn) const;
  size_t ObjectCount() const;

  /// Called right before any object is freed (routines, tweens and physics drop it).
  int AddDestroyListener(std::function<void(Object*)> listener);
  void RemoveDestroyListener(int handle);

 private:
  friend class SceneObject;
  friend class Component;

  void Wake(Component* c);
  void NotifyEnable(Component* c);
  void NotifyDisable(Component* c);
  void OnComponentAttached(Component* c);
  void ComponentActivity(Component* c);
  void DestroyNow(Object* object);
  void DestroyObjectTree(SceneObject* so);
  void DestroyComponentNow(Component* c);
  void Forget(Object* o);
  void Adopt(std::unique_ptr<SceneObject> root, int index = -1);
  std::unique_ptr<SceneObject> Release(SceneObject* root);

  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Ref<Component>> components_;  // creation order; compacted on flush
  std::vector<Ref<Component>> pendingWake_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<std::pair<int, std::function<void(Object*)>>> destroyListeners_;
  int nextListener_ = 1;
  int loadDepth_ = 0;
  size_t objectCount_ = 0;
};

}  // namespace engine
