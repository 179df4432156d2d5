#include "game/service/audio_svc.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Service {

using Config::Enum::SoundsType;
using Config::Enum::SuffixName;

const engine::rec::TypeDesc& AudioSvc::Describe() {
  static const engine::rec::TypeDesc& d = engine::rec::RecordBuilder<AudioSvc>("AudioSvc")
                                              .Field("bgAudio", &AudioSvc::bgAudio)
                                              .Field("uiAudio", &AudioSvc::uiAudio)
                                              .Field("loopAudio", &AudioSvc::loopAudio)
                                              .Field("clickAudio", &AudioSvc::clickAudio)
                                              .Build();
  return d;
}

// Logs on every failed call, so callers just test the pointer and return.
engine::AudioSource* AudioSvc::Channel(const engine::Ref<engine::AudioSource>& channel, const char* channelName,
                                       const char* operation) const {
  engine::AudioSource* source = channel.Get();
  if (!source) {
    NoltFramework::Util::NoltLog::LogError(std::string("AudioSvc.") + operation + ": the scene gave no " + channelName + " channel");
  }
  return source;
}

// A null result is not an early exit for the callers: they hand it to SetClip, which replaces the
// previous clip.
engine::AudioClip* AudioSvc::Load(const std::string& name) const {
  ResSvc* res = ResSvc::Instance();
  if (!res) {
    NoltFramework::Util::NoltLog::LogError("AudioSvc: no ResSvc in the scene to load \"" + name + "\"");
    return nullptr;
  }
  return res->LoadAudio(name);
}

double AudioSvc::Now() { return engine::Runtime::Get().GetClock().Time(); }

void AudioSvc::AtInterfaceVolume(engine::AudioSource* channel) const {
  const engine::AudioSource* ui = uiAudio.Get();
  if (!channel || !ui) return;
  channel->SetVolume(ui->Volume());
  channel->SetMute(ui->Mute());
}

void AudioSvc::InitSvc(float uiAudioVolume, float bgAudioVolume) {
  SetUiAudioVolume(uiAudioVolume);
  settledUiVolume_ = uiAudioVolume > 0 ? uiAudioVolume : 0;
  SetBgAudioVolume(bgAudioVolume);
}

void AudioSvc::SetUiAudioVolume(float volume) {
  engine::AudioSource* ui = Channel(uiAudio, "interface", "SetUiAudioVolume");
  if (!ui) return;
  const double now = Now();
  if (ui->Volume() > 0 && now - uiVolumeSetAt_ >= kSettledVolumeSeconds) settledUiVolume_ = ui->Volume();
  uiVolumeSetAt_ = now;
  ui->SetVolume(volume);
  AtInterfaceVolume(loopAudio.Get());
}

bool AudioSvc::RestoreUiAudioVolume() {
  const engine::AudioSource* ui = uiAudio.Get();
  if (!ui || ui->Volume() > 0 || settledUiVolume_ <= 0) return false;
  SetUiAudioVolume(settledUiVolume_);
  NoltFramework::Util::NoltLog::Log("AudioSvc: the interface sounds are back at " +
                                    std::to_string(std::lround(settledUiVolume_ * 100)) + " %");
  return true;
}

void AudioSvc::SetBgAudioVolume(float volume) {
  if (auto* bg = Channel(bgAudio, "music", "SetBgAudioVolume")) bg->SetVolume(volume);
}

void AudioSvc::PlayBgmMusic(const std::string& name, bool isLoop) {
  engine::AudioSource* bg = Channel(bgAudio, "music", "PlayBgmMusic");
  if (!bg) return;
  // No suffix is added here, so name must carry its extension, as the saved Bgm value does.
  engine::AudioClip* clip = Load("BGM/" + name);
  engine::AudioClip* current = bg->Clip();
  // Returning here also leaves the looping as it was, whatever isLoop says. A clip that failed to
  // load never matches and goes on to replace the current one.
  if (current && clip && current->Name() == clip->Name()) return;
  bg->SetClip(clip);
  bg->SetLoop(isLoop);
  bg->Play();
}

void AudioSvc::PlayUIAudio(const std::string& path, bool isLoop) {
  engine::AudioSource* channel =
      isLoop ? Channel(loopAudio, "loop", "PlayUIAudio") : Channel(uiAudio, "interface", "PlayUIAudio");
  if (!channel) return;
  if (isLoop) AtInterfaceVolume(channel);
  channel->SetClip(Load(path));
  channel->SetLoop(isLoop);
  channel->Play();
}

void AudioSvc::PlayUIAudio(const std::string& name, SoundsType suffix) {
  engine::AudioSource* ui = Channel(uiAudio, "interface", "PlayUIAudio");
  if (!ui) return;
  // For "Click" and mp3 the path is "UI/Click.mp3". Looping is whatever the overload with isLoop
  // last set on this channel.
  ui->SetClip(Load("UI/" + name + "." + SuffixName(suffix)));
  ui->Play();
}

void AudioSvc::PlayLongUIAudio(const std::string& name, SoundsType suffix) {
  engine::AudioSource* ui = Channel(uiAudio, "interface", "PlayLongUIAudio");
  if (!ui) return;
  ui->SetClip(Load("UI/" + name + "." + SuffixName(suffix)));
  // Calling Play for every typed character would start the sound over each time; the check lets it
  // run on.
  if (!ui->IsPlaying()) ui->Play();
}

void AudioSvc::StopUIAudio() {
  if (auto* ui = Channel(uiAudio, "interface", "StopUIAudio"); ui && ui->IsPlaying()) ui->FadeOut(kStopFadeSeconds);
}

void AudioSvc::StopLoopUIAudio() {
  if (auto* loop = Channel(loopAudio, "loop", "StopLoopUIAudio"); loop && loop->IsPlaying()) {
    loop->FadeOut(kStopFadeSeconds);
  }
}

bool AudioSvc::LoopAssigned() const {
  const engine::AudioSource* loop = loopAudio.Get();
  return loop && loop->Clip();
}

void AudioSvc::StopBGMusic() {
  if (auto* bg = Channel(bgAudio, "music", "StopBGMusic")) bg->Stop();
}

void AudioSvc::PauseSceneSounds(bool paused) {
  engine::AudioSource* ui = uiAudio.Get();
  if (!ui) return;
  if (paused && ui->IsPlaying()) {
    ui->Pause();
    heldSceneSounds_ = true;
  } else if (!paused && heldSceneSounds_) {
    ui->UnPause();
    heldSceneSounds_ = false;
  }
}

void AudioSvc::IsUIAudioOn(bool value) {
  if (auto* ui = Channel(uiAudio, "interface", "IsUIAudioOn")) ui->SetMute(!value);
  AtInterfaceVolume(loopAudio.Get());
}

void AudioSvc::PlayClickAudio(const std::string& name) {
  engine::AudioSource* click = clickAudio.Get();
  if (!click) {
    if (!reportedNoClickChannel_) {
      NoltFramework::Util::NoltLog::LogWarn("AudioSvc.PlayClickAudio: the scene gave no click channel; presses stay silent");
    }
    reportedNoClickChannel_ = true;
    return;
  }
  AtInterfaceVolume(click);
  click->SetClip(Load("UI/" + name + "." + SuffixName(SoundsType::mp3)));
  click->Play();
}

// The channel belongs to the caller; its volume, mute and looping are left as they are.
void AudioSvc::PlayCharAudio(const std::string& name, engine::AudioSource* audioSrc, SoundsType suffix) {
  if (!audioSrc) {
    NoltFramework::Util::NoltLog::LogError("AudioSvc.PlayCharAudio: no channel given for \"" + name + "\"");
    return;
  }
  audioSrc->SetClip(Load("Character/" + name + "." + SuffixName(suffix)));
  audioSrc->Play();
}

}  // namespace GameData::Scripts::Service
