#pragma once
// Engine objects with run-unique integer ids, and handles that read as null once their object is gone.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

using ObjectId = int32_t;

/// Base of every engine object (asset, scene object, component).
/// Objects register themselves by id for their whole life; the registry is main-thread only.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Run-unique id, never 0 and never reused.
  ObjectId GetInstanceId() const { return id_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  /// The live object with that id, or null. Inline: every Ref read is one.
  static Object* Find(ObjectId id) {
    auto index = static_cast<size_t>(id);
    return id > 0 && index < registry_.size() ? registry_[index] : nullptr;
  }
  /// Number of live objects (tests and benchmarks use it to see leaks).
  static size_t LiveCount();

 private:
  friend class World;
  /// Takes the object out of the registry ahead of freeing it: Find and every Ref read null from
  /// now on. The world does this when a destroy completes, before the memory is released.
  void Retire();
  /// Whether Retire ran (or the object is being freed).
  bool Retired() const;

  // Ids are handed out in order and never reused, so the registry is a table indexed by id: a
  // lookup is one bounds check and one load. A slot costs a pointer for each object ever made,
  // which stays small for a game's run. Slot 0 is never used. Main thread only.
  static inline std::vector<Object*> registry_;

  ObjectId id_;
  std::string name_;
};

/// A weak handle to an engine object: Get() gives null once the object is destroyed.
/// Never dangles: it stores the id, not the pointer.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? object->GetInstanceId() : 0) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : id_(other.Get() ? other.Id() : 0) {}

  /// The object, or null when it was destroyed or never set.
  T* Get() const { return id_ ? static_cast<T*>(Object::Find(id_)) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  /// The stored id (still set after the object is gone).
  ObjectId Id() const { return id_; }
  void Reset() { id_ = 0; }
  static Ref FromId(ObjectId id) {
    Ref r;
    r.id_ = id;
    return r;
  }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  ObjectId id_ = 0;
};

}  // namespace engine
