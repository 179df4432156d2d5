/*
 * Turns a few keys into preference changes through PrefsSvc, and for V also speaks or falls silent
 * through VoiceSvc.
 */
#include "game/ui/global_keys.h"

#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"
#include "game/service/preferences.h"
#include "game/service/voice_svc.h"

namespace GameData::Scripts::UIWnd {

using NoltFramework::Util::NoltLog;

bool HandleGlobalKey(const std::string& key) {
  const engine::Input& input = engine::Runtime::Get().GetInput();
  // Return without Alt is not claimed here, so it remains available to the window.
  const bool fullscreen = key == "f11" || (key == "return" && input.GetKey("alt"));
  if (!fullscreen && key != "v") return false;
  Service::PrefsSvc* prefs = Service::PrefsSvc::Instance();
  if (!prefs) {
    NoltLog::LogError("The scene has no PrefsSvc; " + key + " changes nothing");
    // The key still counts as handled, although nothing could be changed.
    return true;
  }
  if (fullscreen) {
    prefs->Change([](Service::Preferences& p) { p.Fullscreen = !p.Fullscreen; });
    return true;
  }
  prefs->Change([](Service::Preferences& p) { p.SelfVoicing = !p.SelfVoicing; });
  Service::VoiceSvc* voice = Service::VoiceSvc::Instance();
  // Read after the change, so the new state decides between the spoken notice and silence.
  if (prefs->Get().SelfVoicing) {
    voice->Say(Model::UiText("voice.on"));
  } else {
    voice->Stop();
  }
  return true;
}

}  // namespace GameData::Scripts::UIWnd
