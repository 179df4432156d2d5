#include "engine/core/object.h"

#include <unordered_map>

namespace engine {
namespace {

struct Registry {
  std::unordered_map<ObjectId, Object*> objects;
  ObjectId nextId = 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

Object::Object() {
  Registry& r = TheRegistry();
  id_ = r.nextId++;
  r.objects.emplace(id_, this);
}

Object::~Object() { TheRegistry().objects.erase(id_); }

Object* Object::Find(ObjectId id) {
  auto& objects = TheRegistry().objects;
  auto it = objects.find(id);
  return it == objects.end() ? nullptr : it->second;
}

size_t Object::LiveCount() { return TheRegistry().objects.size(); }

}  // namespace engine
