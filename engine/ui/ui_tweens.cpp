/*
 * Wraps a graphic's alpha or colour in a getter and a setter and hands both to the tween
 * functions, tied to the graphic. The closures use their captured Ref without a null check, so
 * they rely on the tween ending with the graphic.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/core/log.h"
#include "engine/ui/graphic.h"

namespace engine {

Tween DoFade(Graphic* graphic, float alpha, float duration) {
  if (!graphic) {
    Log::Error("DoFade: no graphic to fade");
    return {};
  }
  Ref<Graphic> g(graphic);
  return TweenFloat(
      Ref<Object>(graphic), [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration);
}

Tween DoColor(Graphic* graphic, Color color, float duration) {
  if (!graphic) {
    Log::Error("DoColor: no graphic to tint");
    return {};
  }
  Ref<Graphic> g(graphic);
  return TweenColor(
      Ref<Object>(graphic), [g] { return g->color; }, [g](Color c) { g->color = c; }, color, duration);
}

}  // namespace engine
