#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {

// Rounds of Clear after which objects created by OnDestroy handlers are refused, so a handler
// that always makes a new object cannot keep the world from emptying.
constexpr int kMaxClearRounds = 8;

// Appends the object's tree in pre-order (parents before children, siblings in order).
void CollectTree(SceneObject* so, std::vector<SceneObject*>& out) {
  out.push_back(so);
  for (size_t i = 0; i < so->ChildCount(); ++i) CollectTree(so->Child(i), out);
}

// The source of structure versions, shared by every world of the process so none repeats.
uint64_t NextStructureVersion() {
  static uint64_t last = 0;
  return ++last;
}

}  // namespace

World::World() : structureVersion_(NextStructureVersion()) {}

void World::StructureChanged() { structureVersion_ = NextStructureVersion(); }

World::~World() { Clear(); }

void World::Clear() {
  TreeLock lock(*this);
  for (int round = 0; !roots_.empty(); ++round) {
    if (round == kMaxClearRounds) {
      Log::Error("World::Clear: OnDestroy handlers keep creating objects; new scene roots are refused until it ends");
      refuseNewRoots_ = true;
    }
    TearDown(Roots());
  }
  refuseNewRoots_ = false;
  destroyQueue_.clear();
  pendingWake_.clear();
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  if (parent && parent->world_ != this) {
    Log::Error("CreateObject refused: the parent of \"" + name + "\" belongs to another world");
    return nullptr;
  }
  if (parent && parent->sealed_) {
    Log::Error("CreateObject refused: " + parent->Path() + " is being destroyed; create \"" + name +
               "\" before destroying it, or under another parent");
    return nullptr;
  }
  if (!parent && refuseNewRoots_) {
    Log::Error("CreateObject refused: the world is being cleared; \"" + name + "\" was not made");
    return nullptr;
  }
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject* raw = owned.get();
  ++objectCount_;
  StructureChanged();
  if (parent) {
    raw->parent_ = parent;
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(owned));
  } else {
    roots_.push_back(std::move(owned));
  }
  return raw;
}

void World::Adopt(std::unique_ptr<SceneObject> root, int index) {
  StructureChanged();
  root->parent_ = nullptr;
  if (index < 0 || index >= static_cast<int>(roots_.size())) {
    roots_.push_back(std::move(root));
  } else {
    roots_.insert(roots_.begin() + index, std::move(root));
  }
}

std::unique_ptr<SceneObject> World::Release(SceneObject* root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == root; });
  if (it == roots_.end()) return nullptr;
  auto owned = std::move(*it);
  roots_.erase(it);
  StructureChanged();
  return owned;
}

std::vector<SceneObject*> World::Roots() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

SceneObject* World::Find(std::string_view path) const {
  // Each step's own flags suffice: the steps above it were checked on the way down.
  auto alive = [](const SceneObject* so) { return !so->destroyRequested_ && !so->sealed_; };
  const std::vector<std::unique_ptr<SceneObject>>* level = &roots_;
  SceneObject* at = nullptr;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    auto it = std::find_if(level->begin(), level->end(), [&](auto& c) { return c->Name() == name && alive(c.get()); });
    if (it == level->end()) return nullptr;
    at = it->get();
    level = &at->children_;
  }
  return at;
}

std::vector<SceneObject*> World::FindWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  std::vector<SceneObject*> stack = Roots();
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    SceneObject* so = stack.back();
    stack.pop_back();
    if (!so->ActiveInHierarchy() || so->destroyRequested_ || so->sealed_) continue;
    if (so->CompareTag(tag)) out.push_back(so);
    for (auto it = so->children_.rbegin(); it != so->children_.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

void World::BeginLoad() { ++loadDepth_; }

void World::EndLoad() {
  if (loadDepth_ == 0) return;
  if (--loadDepth_ > 0) return;
  TreeLock lock(*this);
  auto pending = std::move(pendingWake_);
  pendingWake_.clear();
  for (auto& ref : pending) {
    Component* c = ref.Get();
    if (c && !c->awake_ && !c->destroying_ && c->owner_->ActiveInHierarchy()) Wake(c);
  }
}

Component* World::OnComponentAttached(Component* c) {
  TreeLock lock(*this);
  StructureChanged();
  components_.push_back(c);
  unstarted_.push_back(c);
  if (loadDepth_ > 0) {
    pendingWake_.push_back(c);
  } else if (c->owner_->ActiveInHierarchy()) {
    Wake(c);
  }
  // Its Awake may have destroyed it at once; the caller gets null rather than memory about to go.
  return c->Retired() ? nullptr : c;
}

// Callers hold the lock: Awake may destroy c at once.
void World::Wake(Component* c) {
  c->awake_ = true;
  StructureChanged();
  c->Awake();
  if (c->enabled_ && !c->destroying_ && c->owner_->ActiveInHierarchy()) NotifyEnable(c);
}

void World::NotifyEnable(Component* c) {
  if (c->enabledNotified_) return;
  c->enabledNotified_ = true;
  StructureChanged();
  c->OnEnable();
}

void World::NotifyDisable(Component* c) {
  if (!c->enabledNotified_) return;
  c->enabledNotified_ = false;
  StructureChanged();
  c->OnDisable();
}

void World::ComponentActivity(Component* c) {
  if (c->destroying_) return;
  TreeLock lock(*this);
  bool active = c->owner_->ActiveInHierarchy();
  if (!c->awake_) {
    if (active && loadDepth_ == 0) Wake(c);
    return;
  }
  if (active && c->enabled_) {
    NotifyEnable(c);
  } else {
    NotifyDisable(c);
  }
}

void World::HierarchyActivityChanged(SceneObject* top) {
  // First the flags of the whole tree, with no component code run; then the notices.
  std::vector<Ref<Component>> changed;
  std::vector<std::pair<SceneObject*, bool>> stack{{top, top->parent_ ? top->parent_->activeInHierarchy_ : true}};
  while (!stack.empty()) {
    auto [so, parentActive] = stack.back();
    stack.pop_back();
    bool now = parentActive && so->activeSelf_;
    if (now == so->activeInHierarchy_) continue;
    so->activeInHierarchy_ = now;
    StructureChanged();
    for (auto& c : so->components_) changed.emplace_back(c.get());
    for (auto it = so->children_.rbegin(); it != so->children_.rend(); ++it) stack.emplace_back(it->get(), now);
  }
  if (changed.empty()) return;
  TreeLock lock(*this);
  // Each notice reads the state as it is when it runs, so changes made by earlier notices hold.
  for (const Ref<Component>& ref : changed) {
    if (Component* c = ref.Get()) ComponentActivity(c);
  }
}

void World::RunUpdate() {
  TreeLock lock(*this);
  // Start, in creation order, for each woken component that has not started: those that wait
  // (inactive or disabled) stay listed; components attached meanwhile join after them and start
  // in the next frame.
  const size_t waiting = unstarted_.size();
  size_t kept = 0;
  for (size_t i = 0; i < waiting; ++i) {
    Ref<Component> ref = unstarted_[i];
    Component* c = ref.Get();
    if (!c || c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      unstarted_[kept++] = ref;
      continue;
    }
    c->started_ = true;
    // Listed for the hooks before Start runs, so a component that Start destroys or disables
    // is treated as any other; the lists keep creation order.
    JoinInOrder(updaters_, ref);
    JoinInOrder(fixedUpdaters_, ref);
    c->Start();
  }
  unstarted_.erase(unstarted_.begin() + static_cast<std::ptrdiff_t>(kept),
                   unstarted_.begin() + static_cast<std::ptrdiff_t>(waiting));
  RunHook(updaters_, &Component::updates_, &Component::Update);
}

void World::RunFixedUpdate() {
  TreeLock lock(*this);
  RunHook(fixedUpdaters_, &Component::fixedUpdates_, &Component::FixedUpdate);
}

// Ids grow with creation, so a list ordered by id is in creation order.
void World::JoinInOrder(std::vector<Ref<Component>>& list, Ref<Component> c) {
  auto at = std::upper_bound(list.begin(), list.end(), c.Id(),
                             [](ObjectId id, const Ref<Component>& r) { return id < r.Id(); });
  list.insert(at, c);
}

// Calls hook on every active component of list (the started ones), in creation order, and drops
// from the list the destroyed components and those whose class turned out not to override it.
// Components that start meanwhile join it for the next call.
void World::RunHook(std::vector<Ref<Component>>& list, bool Component::*overridden, void (Component::*hook)()) {
  const size_t n = list.size();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    Ref<Component> ref = list[i];
    Component* c = ref.Get();
    if (!c || !(c->*overridden)) continue;
    list[kept++] = ref;
    if (c->started_ && c->IsActiveAndEnabled()) (c->*hook)();
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.begin() + static_cast<std::ptrdiff_t>(n));
}

void World::ForEachActiveComponent(const std::function<void(Component*)>& fn) {
  TreeLock lock(*this);
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i].Get();
    if (c && c->IsActiveAndEnabled()) fn(c);
  }
}

size_t World::ObjectCount() const { return objectCount_; }

void World::Destroy(Object* object) {
  if (!object) return;
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    if (so->world_ != this || so->destroyRequested_ || so->sealed_) return;
    so->destroyRequested_ = true;
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->owner_->world_ != this || c->Discarded() || c->owner_->sealed_) return;
    c->destroyQueued_ = true;
  } else {
    Log::Warning("Destroy: object " + std::to_string(object->GetInstanceId()) + " is not part of the scene");
    return;
  }
  destroyQueue_.push_back(object);
}

void World::DestroyImmediate(Object* object) {
  if (object) DestroyNow(object);
}

void World::FlushDestroys() {
  if (flushing_) return;
  TreeLock lock(*this);
  flushing_ = true;
  // Indexed: destroys requested by the OnDestroy handlers it runs join this flush.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    if (Object* o = destroyQueue_[i].Get()) DestroyNow(o);
  }
  destroyQueue_.clear();
  flushing_ = false;
}

void World::DestroyNow(Object* object) {
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    if (so->world_ == this) TearDown({so});
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->owner_->world_ == this) DestroyComponentNow(c);
  }
}

// Destroys whole trees: seals them, runs every notice, then retires and unlinks them. A tree
// taken along by a destroy started from one of its notices (an ancestor's) is left to that one.
void World::TearDown(const std::vector<SceneObject*>& tops) {
  TreeLock lock(*this);
  std::vector<SceneObject*> doomed;
  for (SceneObject* top : tops) {
    if (top->Retired()) continue;
    size_t from = doomed.size();
    CollectTree(top, doomed);
    for (size_t i = from; i < doomed.size(); ++i) doomed[i]->sealed_ = true;
  }
  // Sealed: no component joins these lists and none leaves them until the trees are unlinked.
  for (SceneObject* so : doomed) {
    for (size_t i = 0; i < so->components_.size(); ++i) RunDestroyNotices(so->components_[i].get());
  }
  std::vector<SceneObject*> unlink;
  for (SceneObject* top : tops) {
    if (!top->Retired()) unlink.push_back(top);
  }
  for (SceneObject* so : doomed) {
    if (so->Retired()) continue;
    for (auto& c : so->components_) {
      if (!c->Retired()) RetireComponent(c.get());
    }
    RetireObject(so);
    --objectCount_;
  }
  for (SceneObject* top : unlink) {
    std::unique_ptr<SceneObject> owned = top->parent_ ? top->parent_->DetachChild(top) : Release(top);
    if (owned) Bury(std::move(owned));
  }
}

void World::DestroyComponentNow(Component* c) {
  if (c->Retired()) return;
  TreeLock lock(*this);
  RunDestroyNotices(c);
  if (c->Retired()) return;  // its notices destroyed its object, and it went along
  RetireComponent(c);
  SceneObject* owner = c->owner_;
  // On an object being destroyed the component stays in the list, which the destroy walks; its
  // memory goes with the object.
  if (owner->sealed_) return;
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
  if (it == list.end()) return;
  std::unique_ptr<Object> dead = std::move(*it);
  list.erase(it);
  Bury(std::move(dead));
}

void World::RunDestroyNotices(Component* c) {
  if (c->destroying_) return;
  c->destroying_ = true;
  StructureChanged();
  NotifyDisable(c);
  if (c->awake_) c->OnDestroy();
}

void World::RetireObject(Object* o) {
  StructureChanged();
  ++notifyingListeners_;
  for (size_t i = 0; i < destroyListeners_.size(); ++i) {
    if (destroyListeners_[i].second) destroyListeners_[i].second(o);
  }
  if (--notifyingListeners_ == 0) std::erase_if(destroyListeners_, [](auto& p) { return !p.second; });
  o->Retire();
}

void World::RetireComponent(Component* c) {
  RetireObject(c);
  // components_ still holds its Ref, now null; the list is compacted once a quarter is such.
  if (++deadComponents_ * 4 >= components_.size()) releasePending_ = true;
}

void World::Bury(std::unique_ptr<Object> dead) {
  graveyard_.push_back(std::move(dead));
  releasePending_ = true;
}

void World::ReleaseDead() {
  releasePending_ = false;
  if (deadComponents_ * 4 >= components_.size()) {
    std::erase_if(components_, [](const Ref<Component>& r) { return !r; });
    deadComponents_ = 0;
  }
  // Freeing runs destructors, which may destroy more; those land in a fresh list.
  while (!graveyard_.empty()) {
    std::vector<std::unique_ptr<Object>> dead = std::move(graveyard_);
    graveyard_.clear();
    dead.clear();
  }
}

int World::AddDestroyListener(std::function<void(Object*)> listener) {
  int handle = nextListener_++;
  destroyListeners_.emplace_back(handle, std::move(listener));
  return handle;
}

void World::RemoveDestroyListener(int handle) {
  for (auto& [h, fn] : destroyListeners_) {
    if (h == handle) fn = nullptr;
  }
  if (notifyingListeners_ == 0) std::erase_if(destroyListeners_, [](auto& p) { return !p.second; });
}

}  // namespace engine
