/*
 * Ties an effect's return to the pool to its emitter's stop event; without an emitter it logs an
 * error and adds no listener.
 */
#include "game/controller/effect_ctro.h"

#include "engine/core/scene_object.h"
#include "engine/fx/particle_emitter.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Controller {

void EffectCtro::Awake() {
  resSvc = Service::ResSvc::Instance();
  engine::SceneObject* so = GetSceneObject();
  auto* emitter = so->GetComponent<engine::ParticleEmitter>();
  if (!emitter) {
    NoltFramework::Util::NoltLog::LogError("EffectCtro: " + so->Path() +
                                           " has no particle emitter, so it never releases itself");
    return;
  }
  // The listener keeps a Ref instead of a bare this and fetches component and service anew at each
  // stop, ignoring the stop if either is null.
  emitter->onStopped.AddListener([self = engine::Ref<EffectCtro>(this)] {
    EffectCtro* effect = self.Get();
    Service::ResSvc* res = effect ? effect->resSvc.Get() : nullptr;
    if (res) res->ReleaseObject(effect->GetSceneObject());
  });
}

}  // namespace GameData::Scripts::Controller
