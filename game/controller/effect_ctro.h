#pragma once
// A self-releasing effect: on an effect template with a particle emitter, it gives the effect's
// object back to the object pool when the emitter reports that its particles have stopped.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/service/res_svc.h"

namespace GameData::Scripts::Controller {

class EffectCtro : public engine::Component {
  NOLT_COMPONENT("EffectCtro")

 public:
  engine::Ref<Service::ResSvc> resSvc;

 protected:
  /// Takes the resource service and listens for the emitter on the same object to stop.
  void Awake() override;
};

}  // namespace GameData::Scripts::Controller
