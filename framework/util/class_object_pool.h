#pragma once
// Bounded pools of reusable objects, and the process-wide registry that shares one pool per class.
// Not thread-safe: main thread only.
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace NoltFramework::Util {

/// A bounded stack of idle T objects, filled in advance.
///
/// Ownership is explicit: the pool owns its idle objects; Spawn hands one out as a unique_ptr and
/// Recycle takes it back by value, so an object the full pool refuses is destroyed right there.
template <class T>
class ClassObjectPool {
 public:
  /// Prepares maxCount objects; maxCount ≤ 0 means an unbounded pool that starts empty.
  explicit ClassObjectPool(int32_t maxCount) : maxCount_(maxCount) {
    for (int32_t i = 0; i < maxCount; ++i) pool_.push_back(std::make_unique<T>());
  }
  virtual ~ClassObjectPool() = default;
  ClassObjectPool(const ClassObjectPool&) = delete;
  ClassObjectPool& operator=(const ClassObjectPool&) = delete;

  /// The most recently returned idle object; when none is idle, a new one if createIfPoolEmpty,
  /// else null. Every object handed out counts as not yet recycled.
  std::unique_ptr<T> Spawn(bool createIfPoolEmpty) {
    std::unique_ptr<T> obj;
    if (!pool_.empty()) {
      obj = std::move(pool_.back());
      pool_.pop_back();
      if (!obj && createIfPoolEmpty) obj = std::make_unique<T>();
    } else {
      if (!createIfPoolEmpty) return nullptr;
      obj = std::make_unique<T>();
    }
    ++noRecycleCount_;
    return obj;
  }

  /// Takes an object back: false for null, or when a bounded pool already holds maxCount idle
  /// objects (the object is then destroyed); true when it was stored.
  bool Recycle(std::unique_ptr<T> obj) {
    if (!obj) return false;
    --noRecycleCount_;
    if (maxCount_ > 0 && static_cast<int32_t>(pool_.size()) >= maxCount_) return false;
    pool_.push_back(std::move(obj));
    return true;
  }

  /// Number of idle objects ready to hand out.
  int32_t IdleCount() const { return static_cast<int32_t>(pool_.size()); }
  /// The capacity the pool was made with.
  int32_t MaxCount() const { return maxCount_; }
  /// Objects handed out and not yet returned.
  int32_t NoRecycleCount() const { return noRecycleCount_; }

 protected:
  std::vector<std::unique_ptr<T>> pool_;  // used as a stack: back is the top
  int32_t maxCount_;
  int32_t noRecycleCount_ = 0;
};

/// One ClassObjectPool<T> per class T for the whole process. The map is typed by the class's
/// type_index and the pool comes back as its own type; the registry is never destroyed, so pools
/// it made live for the rest of the run. ObjectManager::GetOrCreateClassPool forwards here.
class ClassPoolRegistry {
 public:
  /// The process-wide registry.
  static ClassPoolRegistry& Shared() {
    static ClassPoolRegistry* registry = new ClassPoolRegistry();
    return *registry;
  }

  /// The pool registered for T, made with maxCount on the first request (later counts are ignored).
  template <class T>
  ClassObjectPool<T>& GetOrCreateClassPool(int32_t maxCount) {
    auto it = classPoolDic_.find(std::type_index(typeid(T)));
    if (it == classPoolDic_.end()) {
      it = classPoolDic_.emplace(std::type_index(typeid(T)), std::make_unique<Holder<T>>(maxCount)).first;
    }
    return static_cast<Holder<T>&>(*it->second).pool;
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    explicit Holder(int32_t maxCount) : pool(maxCount) {}
    ClassObjectPool<T> pool;
  };

  std::unordered_map<std::type_index, std::unique_ptr<HolderBase>> classPoolDic_;
};

}  // namespace NoltFramework::Util
