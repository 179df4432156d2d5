#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

World::World() = default;

World::~World() { Clear(); }

void World::Clear() {
  for (auto& root : Roots()) DestroyNow(root);
  roots_.clear();
  destroyQueue_.clear();
  pendingWake_.clear();
  components_.clear();
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject* raw = owned.get();
  ++objectCount_;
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
  return owned;
}

std::vector<SceneObject*> World::Roots() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

SceneObject* World::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->Name() == first) {
      if (slash == std::string_view::npos) return r.get();
      if (SceneObject* found = r->Find(path.substr(slash + 1))) return found;
    }
  }
  return nullptr;
}

std::vector<SceneObject*> World::FindWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  std::vector<SceneObject*> stack = Roots();
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    SceneObject* so = stack.back();
    stack.pop_back();
    if (!so->ActiveInHierarchy() || so->destroying_) continue;
    if (so->CompareTag(tag)) out.push_back(so);
    auto kids = so->Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

void World::BeginLoad() { ++loadDepth_; }

void World::EndLoad() {
  if (loadDepth_ == 0) return;
  if (--loadDepth_ > 0) return;
  auto pending = std::move(pendingWake_);
  pendingWake_.clear();
  for (auto& ref : pending) {
    Component* c = ref.Get();
    if (c && !c->awake_ && !c->destroying_ && c->owner_->ActiveInHierarchy()) Wake(c);
  }
}

void World::OnComponentAttached(Component* c) {
  components_.push_back(c);
  if (loadDepth_ > 0) {
    pendingWake_.push_back(c);
  } else if (c->owner_->ActiveInHierarchy()) {
    Wake(c);
  }
}

void World::Wake(Component* c) {
  c->awake_ = true;
  c->Awake();
  if (c->enabled_ && !c->destroying_ && c->owner_->ActiveInHierarchy()) NotifyEnable(c);
}

void World::NotifyEnable(Component* c) {
  if (c->enabledNotified_) return;
  c->enabledNotified_ = true;
  c->OnEnable();
}

void World::NotifyDisable(Component* c) {
  if (!c->enabledNotified_) return;
  c->enabledNotified_ = false;
  c->OnDisable();
}

void World::ComponentActivity(Component* c) {
  if (c->destroying_) return;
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

void World::RunUpdate() {
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i].Get();
    if (c && !c->started_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
  n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i].Get();
    if (c && c->started_ && c->IsActiveAndEnabled()) c->Update();
  }
}

void World::RunFixedUpdate() {
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i].Get();
    if (c && c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
  }
}

void World::ForEachActiveComponent(const std::function<void(Component*)>& fn) const {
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
    if (so->destroying_) return;
    so->destroying_ = true;
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->destroying_ || c->destroyQueued_) return;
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
  // Destroys requested by OnDestroy handlers are applied in the same flush.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    if (Object* o = destroyQueue_[i].Get()) DestroyNow(o);
  }
  destroyQueue_.clear();
  std::erase_if(components_, [](const Ref<Component>& r) { return !r; });
}

void World::DestroyNow(Object* object) {
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    if (so->world_ != this) return;
    DestroyObjectTree(so);
    std::unique_ptr<SceneObject> owned = so->parent_ ? so->parent_->DetachChild(so) : Release(so);
    owned.reset();
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(c);
  }
}

void World::DestroyObjectTree(SceneObject* so) {
  so->destroying_ = true;
  for (auto& c : so->components_) {
    if (!c->destroying_) {
      c->destroying_ = true;
      NotifyDisable(c.get());
      if (c->awake_) c->OnDestroy();
    }
  }
  for (size_t i = 0; i < so->children_.size(); ++i) DestroyObjectTree(so->children_[i].get());
  for (auto& c : so->components_) Forget(c.get());
  Forget(so);
  --objectCount_;
}

void World::DestroyComponentNow(Component* c) {
  SceneObject* owner = c->owner_;
  if (!c->destroying_) {
    c->destroying_ = true;
    NotifyDisable(c);
    if (c->awake_) c->OnDestroy();
  }
  Forget(c);
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void World::Forget(Object* o) {
  for (size_t i = 0; i < destroyListeners_.size(); ++i) destroyListeners_[i].second(o);
}

int World::AddDestroyListener(std::function<void(Object*)> listener) {
  int handle = nextListener_++;
  destroyListeners_.emplace_back(handle, std::move(listener));
  return handle;
}

void World::RemoveDestroyListener(int handle) {
  std::erase_if(destroyListeners_, [&](auto& p) { return p.first == handle; });
}

}  // namespace engine
