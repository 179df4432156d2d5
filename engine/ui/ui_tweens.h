#pragma once
// Tweens of UI graphics: alpha fades and colour changes (the tween dies with the graphic).
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {

class Graphic;

/// Tweens the graphic's alpha to alpha over duration seconds; a null tween (logged) for no graphic.
Tween DoFade(Graphic* graphic, float alpha, float duration);
/// Tweens the graphic's whole colour to color; a null tween (logged) for no graphic.
Tween DoColor(Graphic* graphic, Color color, float duration);

}  // namespace engine
