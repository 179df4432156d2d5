#pragma once
// A list of callbacks a control fires (a button's click, a slider's value change).
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  /// Adds a callback; an empty one is refused with a warning.
  void AddListener(Listener listener) {
    if (!listener) {
      Log::Warning("UIEvent: an empty listener was not added");
      return;
    }
    listeners_.push_back(std::move(listener));
  }
  /// Drops every callback.
  void RemoveAllListeners() { listeners_.clear(); }
  /// Number of callbacks added.
  size_t ListenerCount() const { return listeners_.size(); }
  /// Calls the callbacks in the order they were added. Callbacks may add or remove listeners;
  /// the change applies from the next call.
  void Invoke(Args... args) const {
    std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot) l(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace engine
