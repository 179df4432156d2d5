/*
 * Gives each object the next registry index as its id, and empties that slot when the object
 * retires.
 */
#include "engine/core/object.h"

namespace engine {
namespace {
size_t g_live = 0;
}  // namespace

Object::Object() {
  if (registry_.empty()) registry_.push_back(nullptr);
  id_ = static_cast<ObjectId>(registry_.size());
  registry_.push_back(this);
  ++g_live;
}

Object::~Object() { Retire(); }

void Object::Retire() {
  Object*& slot = registry_[static_cast<size_t>(id_)];
  // The world may retire an object before its destructor does; the second call stops here, so
  // g_live drops once.
  if (slot != this) return;
  slot = nullptr;
  --g_live;
}

bool Object::Retired() const { return registry_[static_cast<size_t>(id_)] != this; }

size_t Object::LiveCount() { return g_live; }

}  // namespace engine
