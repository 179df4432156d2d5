#pragma once
// The drawn effects: lines, trails and particle emitters.

namespace engine {

/// Registers the effect components by type name, so scene and template files can name them.
void RegisterEffectComponents();

}  // namespace engine
