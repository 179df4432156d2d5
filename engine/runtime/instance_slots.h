#pragma once
// One object per type, made on first use and destroyed with its store, the last made first.
// The engine runtime owns one store (the framework's singletons live in it), so a new runtime
// starts with fresh ones. Main thread only; it takes no lock.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class InstanceSlots {
 public:
  InstanceSlots() = default;
  ~InstanceSlots() { Clear(); }
  InstanceSlots(const InstanceSlots&) = delete;
  InstanceSlots& operator=(const InstanceSlots&) = delete;

  /// The store's T, made with T's public parameterless constructor on the first call. Slots that
  /// T's constructor asks for are made before T's own, so they are destroyed after it.
  /// @warning T's constructor must not ask for its own slot (it would recurse without end).
  template <class T>
  T& GetOrCreate() {
    if (T* held = Find<T>()) return *held;
    auto made = std::make_unique<T>();
    T& object = *made;
    slots_.push_back(Slot{&Key<T>::id, Held(made.release(), [](void* p) { delete static_cast<T*>(p); })});
    return object;
  }

  /// The store's T when it was made already, else null.
  template <class T>
  T* Find() const {
    for (const Slot& slot : slots_) {
      if (slot.key == &Key<T>::id) return static_cast<T*>(slot.object.get());
    }
    return nullptr;
  }

  /// Destroys every object, the last made first. A destructor may still reach the slots made
  /// before its own (they are alive); a slot made during the clear is destroyed by it too.
  void Clear() {
    while (!slots_.empty()) {
      Held object = std::move(slots_.back().object);
      slots_.pop_back();
      object.reset();
    }
  }

  /// Number of objects held.
  size_t Count() const { return slots_.size(); }

 private:
  // One distinct address per type, the same in every translation unit.
  template <class T>
  struct Key {
    static inline const char id = 0;
  };
  using Held = std::unique_ptr<void, void (*)(void*)>;
  struct Slot {
    const void* key;
    Held object;
  };

  std::vector<Slot> slots_;
};

}  // namespace engine
