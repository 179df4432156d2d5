/*
 * Points a system's three service references at the current singletons, replacing earlier ones.
 */
#include "app/system_root.h"

namespace GameData::Scripts {

void SystemRoot::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
}

}  // namespace GameData::Scripts
