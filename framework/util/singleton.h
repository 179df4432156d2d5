#pragma once
// The two singleton bases: Singleton<T> for plain objects made on first use, and MonoSingleton<T>
// for scene components that register themselves when the engine creates them.
//
// Both keep their instance in a slot of the live engine runtime (engine::Runtime::Slots()): it is
// made on first use while the runtime lives and destroyed with it (after the scene, the last made
// first), so each new runtime, in the game or in a test, starts with fresh singletons. With no
// runtime alive the slot is the process's fallback one, which lives until the process ends: a
// tool that needs no engine still reaches the singletons, but their state is then shared by
// everything that runs outside a runtime. Main thread only; no lock is taken.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"

namespace NoltFramework::Util {

/// A plain object made on first use and destroyed with the runtime it was made in.
template <class T>
class Singleton {
 public:
  /// The runtime's one T, made with its public parameterless constructor on the first call.
  /// Never null. The pointer is valid until the runtime ends: keep it no longer than that.
  static T* Instance() { return &engine::Runtime::CurrentSlots().GetOrCreate<T>(); }
};

/// CRTP base of a scene-component singleton: `class PlotSys : public MonoSingleton<PlotSys>`.
///
/// T must declare `static constexpr const char* kFullName` with the class's dotted full name
/// (e.g. "GameData.Scripts.Sys.PlotSys"); it names the class in the second-instance error.
/// The instance is held as an engine::Ref in a slot of the runtime, so Instance() reads null once
/// the component is gone (the registered component is never replaced while it lives) and a new
/// runtime starts with none registered. A class that overrides Awake must call
/// MonoSingleton<T>::Awake() first.
template <class T>
class MonoSingleton : public engine::Component {
 public:
  /// The registered component, or null before the engine created one (never creates one).
  static T* Instance() {
    const Registered* slot = engine::Runtime::CurrentSlots().Find<Registered>();
    return slot ? slot->component.Get() : nullptr;
  }

 protected:
  /// Registers this component, or logs "Get a second instance of this class <full name>" when a
  /// live one is registered already (this one then stays unregistered).
  void Awake() override {
    static_assert(requires { T::kFullName; }, "a MonoSingleton class declares static constexpr kFullName");
    Registered& slot = engine::Runtime::CurrentSlots().GetOrCreate<Registered>();
    if (slot.component) {
      NoltLog::LogError(std::string("Get a second instance of this class ") + T::kFullName);
      return;
    }
    slot.component = engine::Ref<T>(static_cast<T*>(this));
  }

 private:
  /// The slot's content: the registered component of T.
  struct Registered {
    engine::Ref<T> component;
  };
};

}  // namespace NoltFramework::Util
