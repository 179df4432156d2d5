/*
 * Keeps one process-wide table from type name to a factory and a type test; creation by name and
 * type checks by name both read it.
 */
#include "engine/core/component_registry.h"

#include <map>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Entry {
  ComponentRegistry::Factory factory;
  ComponentRegistry::Test test;
};

std::map<std::string, Entry, std::less<>>& Entries() {
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}

}  // namespace

void ComponentRegistry::Add(std::string name, Factory factory, Test test) {
  // Registering a name again replaces its earlier entry.
  Entries()[std::move(name)] = Entry{std::move(factory), std::move(test)};
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
  auto it = Entries().find(typeName);
  // An abstract type is registered with an empty factory: it can be tested for, but not created.
  if (it == Entries().end() || !it->second.factory) {
    Log::Error("unknown component type \"" + std::string(typeName) + "\"");
    return nullptr;
  }
  return it->second.factory();
}

bool ComponentRegistry::IsA(const Component* component, std::string_view typeName) {
  if (!component) return false;
  // The base type matches every component without needing an entry.
  if (typeName == Component::kTypeName) return true;
  auto it = Entries().find(typeName);
  return it != Entries().end() && it->second.test(component);
}

bool ComponentRegistry::Known(std::string_view typeName) { return Entries().count(typeName) > 0; }

}  // namespace engine
