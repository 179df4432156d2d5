#pragma once
// Component types by name, so scene and template files can name them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Test = std::function<bool(const Component*)>;

  /// Registers T under T::kTypeName (creatable when T is concrete and default-constructible).
  template <class T>
  static void Register() {
    static_assert(std::is_base_of_v<Component, T>);
    Factory factory;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      factory = [] { return std::unique_ptr<Component>(new T()); };
    }
    Add(T::kTypeName, std::move(factory), [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
  }

  /// A new component of the named type, or null (with an error line) when the name is unknown.
  static std::unique_ptr<Component> Create(std::string_view typeName);
  /// Whether the component is of the named type or derives from it.
  static bool IsA(const Component* component, std::string_view typeName);
  static bool Known(std::string_view typeName);

 private:
  static void Add(std::string name, Factory factory, Test test);
};

}  // namespace engine
