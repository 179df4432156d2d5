/*
 * Combines a component's own flags with its owner's state, and passes a real change of the enabled
 * flag on to the world.
 */
#include "engine/core/component.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

World& Component::GetWorld() const { return owner_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before it is attached a component has no world to tell; only the flag is kept.
  if (!owner_) return;
  GetWorld().StructureChanged();
  if (awake_) GetWorld().ComponentActivity(this);
}

bool Component::IsDestroying() const { return Discarded() || (owner_ && owner_->IsDestroying()); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && awake_ && !destroying_ && owner_ && owner_->ActiveInHierarchy();
}

}  // namespace engine
