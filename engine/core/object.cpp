#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

// Ids are handed out in order and never reused, so the registry is a table indexed by id: a
// lookup (what every Ref does) is one bounds check and one load. A slot costs a pointer for each
// object ever made, which stays small for a game's run.
std::vector<Object*> g_objects{nullptr};
size_t g_live = 0;

}  // namespace

Object::Object() {
  id_ = static_cast<ObjectId>(g_objects.size());
  g_objects.push_back(this);
  ++g_live;
}

Object::~Object() { Retire(); }

void Object::Retire() {
  Object*& slot = g_objects[static_cast<size_t>(id_)];
  if (slot != this) return;
  slot = nullptr;
  --g_live;
}

bool Object::Retired() const { return g_objects[static_cast<size_t>(id_)] != this; }

Object* Object::Find(ObjectId id) {
  auto index = static_cast<size_t>(id);
  return id > 0 && index < g_objects.size() ? g_objects[index] : nullptr;
}

size_t Object::LiveCount() { return g_live; }

}  // namespace engine
