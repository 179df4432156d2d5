#pragma once
// The two singleton bases: Singleton<T> for plain objects made on first use, and MonoSingleton<T>
// for scene components that register themselves when the engine creates them.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "framework/util/nolt_log.h"

namespace NoltFramework::Util {

/// A plain object made on first use and never destroyed (it is reachable for the whole run, so
/// nothing that outlives main can see it freed). Takes no lock: call it first from one thread.
template <class T>
class Singleton {
 public:
  /// The one T, made with its public parameterless constructor on the first call.
  static T* Instance() {
    if (!m_Instance) m_Instance = new T();
    return m_Instance;
  }

 private:
  static inline T* m_Instance = nullptr;
};

/// CRTP base of a scene-component singleton: `class PlotSys : public MonoSingleton<PlotSys>`.
///
/// T must declare `static constexpr const char* kFullName` with the class's dotted full name
/// (e.g. "GameData.Scripts.Sys.PlotSys"); it names the class in the second-instance error.
/// The instance is held as an engine::Ref, so Instance() reads null once the component is gone
/// (the registered component is never replaced while it lives). A class that overrides Awake
/// must call MonoSingleton<T>::Awake() first.
template <class T>
class MonoSingleton : public engine::Component {
 public:
  /// The registered component, or null before the engine created one (never creates one).
  static T* Instance() { return instance_.Get(); }

 protected:
  /// Registers this component, or logs "Get a second instance of this class <full name>" when a
  /// live one is registered already (this one then stays unregistered).
  void Awake() override {
    static_assert(requires { T::kFullName; }, "a MonoSingleton class declares static constexpr kFullName");
    if (instance_) {
      NoltLog::LogError(std::string("Get a second instance of this class ") + T::kFullName);
      return;
    }
    instance_ = engine::Ref<T>(static_cast<T*>(this));
  }

 private:
  static inline engine::Ref<T> instance_;
};

}  // namespace NoltFramework::Util
