#pragma once
// Drawing of the effects on a canvas renderer: lines and trails as ribbons, particles as round
// dots (or their sprite), one quad each. Edges fade out over one target pixel, so they look
// smooth on any renderer, the software one included.

namespace engine {

class CanvasRenderer;

/// Adds the drawer of lines, trails and particle emitters to the renderer (every canvas
/// renderer has it from the start).
void AddEffectDrawers(CanvasRenderer& renderer);

}  // namespace engine
