#pragma once
// The base shape of a game system: the three service references, taken when the system starts.
#include "engine/core/object.h"
#include "framework/util/singleton.h"
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/service/timer_svc.h"

namespace GameData::Scripts {

class SystemRoot : public NoltFramework::Util::MonoSingleton<SystemRoot> {
  NOLT_COMPONENT("SystemRoot")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.SystemRoot";

  /// Takes the three service singletons (null handles for services the scene lacks).
  virtual void InitSys();

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;
};

}  // namespace GameData::Scripts
