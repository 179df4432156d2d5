#include "game/service/audio_svc.h"

#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Service {

using Config::Enum::SoundsType;
using Config::Enum::SuffixName;

const engine::rec::TypeDesc& AudioSvc::Describe() {
  static const engine::rec::TypeDesc& d = engine::rec::RecordBuilder<AudioSvc>("AudioSvc")
                                              .Field("bgAudio", &AudioSvc::bgAudio)
                                              .Field("uiAudio", &AudioSvc::uiAudio)
                                              .Field("clickAudio", &AudioSvc::clickAudio)
                                              .Build();
  return d;
}

engine::AudioSource* AudioSvc::Channel(const engine::Ref<engine::AudioSource>& channel, const char* channelName,
                                       const char* operation) const {
  engine::AudioSource* source = channel.Get();
  if (!source) {
    NoltFramework::Util::NoltLog::LogError(std::string("AudioSvc.") + operation + ": the scene gave no " + channelName + " channel");
  }
  return source;
}

engine::AudioClip* AudioSvc::Load(const std::string& name) const {
  ResSvc* res = ResSvc::Instance();
  if (!res) {
    NoltFramework::Util::NoltLog::LogError("AudioSvc: no ResSvc in the scene to load \"" + name + "\"");
    return nullptr;
  }
  return res->LoadAudio(name);
}

void AudioSvc::InitSvc(float uiAudioVolume, float bgAudioVolume) {
  SetUiAudioVolume(uiAudioVolume);
  SetBgAudioVolume(bgAudioVolume);
}

void AudioSvc::SetUiAudioVolume(float volume) {
  if (auto* ui = Channel(uiAudio, "interface", "SetUiAudioVolume")) ui->SetVolume(volume);
}

void AudioSvc::SetBgAudioVolume(float volume) {
  if (auto* bg = Channel(bgAudio, "music", "SetBgAudioVolume")) bg->SetVolume(volume);
}

void AudioSvc::PlayBgmMusic(const std::string& name, bool isLoop) {
  engine::AudioSource* bg = Channel(bgAudio, "music", "PlayBgmMusic");
  if (!bg) return;
  engine::AudioClip* clip = Load("BGM/" + name);
  engine::AudioClip* current = bg->Clip();
  if (current && clip && current->Name() == clip->Name()) return;
  bg->SetClip(clip);
  bg->SetLoop(isLoop);
  bg->Play();
}

void AudioSvc::PlayUIAudio(const std::string& path, bool isLoop) {
  engine::AudioSource* ui = Channel(uiAudio, "interface", "PlayUIAudio");
  if (!ui) return;
  ui->SetClip(Load(path));
  ui->SetLoop(isLoop);
  ui->Play();
}

void AudioSvc::PlayUIAudio(const std::string& name, SoundsType suffix) {
  engine::AudioSource* ui = Channel(uiAudio, "interface", "PlayUIAudio");
  if (!ui) return;
  ui->SetClip(Load("UI/" + name + "." + SuffixName(suffix)));
  ui->Play();
}

void AudioSvc::PlayLongUIAudio(const std::string& name, SoundsType suffix) {
  engine::AudioSource* ui = Channel(uiAudio, "interface", "PlayLongUIAudio");
  if (!ui) return;
  ui->SetClip(Load("UI/" + name + "." + SuffixName(suffix)));
  if (!ui->IsPlaying()) ui->Play();
}

void AudioSvc::StopUIAudio() {
  if (auto* ui = Channel(uiAudio, "interface", "StopUIAudio"); ui && ui->IsPlaying()) ui->Stop();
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
  if (const engine::AudioSource* ui = uiAudio.Get()) {
    click->SetVolume(ui->Volume());
    click->SetMute(ui->Mute());
  }
  click->SetClip(Load("UI/" + name + "." + SuffixName(SoundsType::mp3)));
  click->Play();
}

void AudioSvc::PlayCharAudio(const std::string& name, engine::AudioSource* audioSrc, SoundsType suffix) {
  if (!audioSrc) {
    NoltFramework::Util::NoltLog::LogError("AudioSvc.PlayCharAudio: no channel given for \"" + name + "\"");
    return;
  }
  audioSrc->SetClip(Load("Character/" + name + "." + SuffixName(suffix)));
  audioSrc->Play();
}

}  // namespace GameData::Scripts::Service
