/*
 * Keeps a channel's settings and forwards playback to the runtime's mixer, where the component's
 * instance id names the voice. Loop, volume and mute are stored here as well as sent on, because a
 * voice that has not started has nowhere to hold them; Play hands over the stored values. Enabling
 * may start the clip, and disabling stops it.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_mixer.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

AudioMixer& TheMixer() { return Runtime::Get().Mixer(); }

}  // namespace

const rec::TypeDesc& AudioSource::Describe() {
  // Built on the first call and shared by later ones. Setting clip, loop, volume or mute by field
  // goes through the public setters, so the value is clamped where needed and reaches the mixer.
  static const rec::TypeDesc& desc =
      rec::RecordBuilder<AudioSource>("AudioSource")
          .Property<Ref<AudioClip>>(
              "clip", [](const AudioSource& s) { return s.clip_; },
              [](AudioSource& s, const Ref<AudioClip>& clip) { s.SetClip(clip.Get()); })
          .Property<bool>(
              "loop", [](const AudioSource& s) { return s.loop_; }, [](AudioSource& s, const bool& v) { s.SetLoop(v); })
          .Property<float>(
              "volume", [](const AudioSource& s) { return s.volume_; },
              [](AudioSource& s, const float& v) { s.SetVolume(v); })
          .Property<bool>(
              "mute", [](const AudioSource& s) { return s.mute_; }, [](AudioSource& s, const bool& v) { s.SetMute(v); })
          .Property<bool>(
              "playOnAwake", [](const AudioSource& s) { return s.playOnAwake_; },
              [](AudioSource& s, const bool& v) { s.playOnAwake_ = v; })
          .Build();
  return desc;
}

void AudioSource::SetClip(AudioClip* clip) {
  if (clip_.Get() == clip) return;
  // The new clip does not take over the voice: it stays silent until Play is called.
  TheMixer().Stop(GetInstanceId());
  clip_ = clip;
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  TheMixer().SetLoop(GetInstanceId(), loop);
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume >= 0 ? (volume <= 1 ? volume : 1) : 0;  // NaN reads as 0
  TheMixer().SetVolume(GetInstanceId(), volume_);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  TheMixer().SetMute(GetInstanceId(), mute);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    const SceneObject* owner = GetSceneObject();
    Log::Warning("AudioSource on " + (owner ? owner->Path() : std::string("?")) +
                 " cannot play: it is disabled or its object is inactive");
    return;
  }
  // A clip that is unset or destroyed is passed as null, on which the headless mixer drops the
  // voice, so an earlier sound ends too.
  TheMixer().Play(GetInstanceId(), clip_.Get(), loop_, volume_, mute_);
}

void AudioSource::Stop() { TheMixer().Stop(GetInstanceId()); }

void AudioSource::FadeOut(float seconds) { TheMixer().FadeOut(GetInstanceId(), seconds); }

void AudioSource::Pause() { TheMixer().Pause(GetInstanceId()); }

void AudioSource::UnPause() { TheMixer().UnPause(GetInstanceId()); }

bool AudioSource::IsPlaying() const { return TheMixer().IsPlaying(GetInstanceId()); }

float AudioSource::Time() const { return TheMixer().Time(GetInstanceId()); }

void AudioSource::OnEnable() {
  // Play checks IsActiveAndEnabled itself, so that must already hold when OnEnable runs, or the
  // clip is refused with a warning.
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void RegisterAudioComponents() { ComponentRegistry::Register<AudioSource>(); }

}  // namespace engine
