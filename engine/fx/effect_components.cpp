/*
 * Registers the line, trail and particle emitter components with the component registry, one call
 * per type, all from one function.
 */
#include "engine/fx/effect_components.h"

#include "engine/core/component_registry.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"

namespace engine {

void RegisterEffectComponents() {
  ComponentRegistry::Register<LineRenderer>();
  ComponentRegistry::Register<TrailRenderer>();
  ComponentRegistry::Register<ParticleEmitter>();
}

}  // namespace engine
