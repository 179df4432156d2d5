#pragma once
// The scene: owns the root objects, runs the component life cycle and applies destroys.
//
// The tree is locked while it is walked (the runtime's frame, event routing, the life-cycle
// walks, destroys). Component code called from a walk may change the tree freely; each change is
// applied at once and whole, or refused with a line that names the fix:
// - Destroy waits for the end of the frame (FlushDestroys), in request order.
// - DestroyImmediate runs OnDisable / OnDestroy at once, unlinks the object and makes every Ref
//   to it read null at once; its memory is released when the outermost lock ends, so code up the
//   stack (the caller's own `this`) never touches freed memory.
// - Once an object's destruction has begun (its OnDisable / OnDestroy are running) its tree is
//   sealed: no component can be added to it, no object created under it, nothing moved into or
//   out of it; it goes whole.
// - Activation changes update the active state of the whole tree below first, then deliver the
//   notices, so a notice never sees a half-updated tree.
// - Adding components, creating and re-parenting objects and instantiating templates apply at
//   once; a component added during Update gets its first Start and Update in the next frame.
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

  /// Keeps the tree locked while it lives (see the top of this file); locks nest.
  class TreeLock {
   public:
    explicit TreeLock(World& world) : world_(world) { ++world_.lockDepth_; }
    ~TreeLock() {
      if (--world_.lockDepth_ == 0 && world_.releasePending_) world_.ReleaseDead();
    }
    TreeLock(const TreeLock&) = delete;
    TreeLock& operator=(const TreeLock&) = delete;

   private:
    World& world_;
  };
  /// Whether a walk holds the tree locked.
  bool Locked() const { return lockDepth_ > 0; }

  /// A new active object under parent (null: a scene root). Components added to it wake at once
  /// unless a load batch is open. Null (logged) when parent is being destroyed or belongs to
  /// another world.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);

  /// Destroys a scene object (with its children and components) or a component at the end of the
  /// frame. Until then it stays usable; afterwards every Ref to it reads null.
  void Destroy(Object* object);
  /// Destroys at once: OnDisable and OnDestroy run, then every Ref to it reads null. Safe from any
  /// callback; while the tree is locked the memory is released when the walk ends.
  void DestroyImmediate(Object* object);

  /// Destroys every object at once. Every OnDisable and OnDestroy of the scene runs before any
  /// object is unlinked; objects those handlers create are destroyed in further rounds.
  void Clear();

  /// The scene roots in order, as a copy.
  std::vector<SceneObject*> Roots() const;
  /// Object by "root/child/…" path from the scene roots; inactive objects are found too, objects
  /// waiting to be destroyed (IsDestroying) are not.
  SceneObject* Find(std::string_view path) const;
  /// Every object with that tag, active in the hierarchy and not waiting to be destroyed.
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
  /// Applies the destroys requested this frame, in request order (also those requested by the
  /// OnDestroy handlers it runs). Called again from inside a flush it does nothing.
  void FlushDestroys();

  /// Calls fn for every live component active and enabled, in creation order; the tree is
  /// locked meanwhile.
  void ForEachActiveComponent(const std::function<void(Component*)>& fn);
  /// Number of scene objects not yet destroyed.
  size_t ObjectCount() const;

  /// Changes whenever the set or order of live, active components can change: an object made,
  /// moved in the tree, (de)activated or destroyed, a component added, enabled, disabled or
  /// destroyed. Never repeats within a process, across worlds too, so a cache of a tree walk
  /// (a canvas's draw order) is fresh exactly while the version it was built at is current.
  uint64_t StructureVersion() const { return structureVersion_; }

  /// Calls listener once for every component and scene object whose destroy completes, after its
  /// OnDisable / OnDestroy and before Refs to it read null (the object is still readable in the
  /// call): routines, tweens and physics drop what they hold for it there, at once. Deactivation
  /// reaches components through OnDisable. Listeners must not change the tree.
  int AddDestroyListener(std::function<void(Object*)> listener);
  /// Removes a listener; safe from inside a listener.
  void RemoveDestroyListener(int handle);

 private:
  friend class SceneObject;
  friend class Component;

  void Wake(Component* c);
  void NotifyEnable(Component* c);
  void NotifyDisable(Component* c);
  Component* OnComponentAttached(Component* c);
  void ComponentActivity(Component* c);
  void HierarchyActivityChanged(SceneObject* top);
  void DestroyNow(Object* object);
  void TearDown(const std::vector<SceneObject*>& tops);
  void DestroyComponentNow(Component* c);
  void RunDestroyNotices(Component* c);
  void RetireObject(Object* o);
  void RetireComponent(Component* c);
  void Bury(std::unique_ptr<Object> dead);
  void ReleaseDead();
  void Adopt(std::unique_ptr<SceneObject> root, int index = -1);
  void RunHook(std::vector<Ref<Component>>& list, bool Component::*overridden, void (Component::*hook)());
  static void JoinInOrder(std::vector<Ref<Component>>& list, Ref<Component> c);
  void StructureChanged();
  std::unique_ptr<SceneObject> Release(SceneObject* root);

  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Ref<Component>> components_;  // creation order; compacted when a lock ends
  // The per-frame walks' own lists, in creation order, each compacted as it is walked (and only
  // then, so a walk never sees its list shrink): the components not started yet, and the started
  // ones that may override Update and FixedUpdate (joined in the Start pass, which runs before
  // and apart from the hooks' walks).
  std::vector<Ref<Component>> unstarted_;
  std::vector<Ref<Component>> updaters_;
  std::vector<Ref<Component>> fixedUpdaters_;
  size_t deadComponents_ = 0;               // Refs in components_ that read null
  std::vector<Ref<Component>> pendingWake_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<std::unique_ptr<Object>> graveyard_;  // destroyed while locked; freed when it ends
  std::vector<std::pair<int, std::function<void(Object*)>>> destroyListeners_;
  int nextListener_ = 1;
  int notifyingListeners_ = 0;
  int loadDepth_ = 0;
  int lockDepth_ = 0;
  bool releasePending_ = false;  // graveyard or components_ need the lock's end
  bool flushing_ = false;
  bool refuseNewRoots_ = false;  // Clear ran out of rounds
  size_t objectCount_ = 0;
  uint64_t structureVersion_;
};

}  // namespace engine
