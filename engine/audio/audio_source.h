#pragma once
// An audio channel on a scene object: a clip with loop, volume and mute settings, played through
// the runtime's AudioMixer as the voice keyed by this component's id.
#include "engine/asset/asset.h"
#include "engine/core/component.h"
#include "engine/record/record.h"

namespace engine {

class AudioSource final : public Component {
  NOLT_COMPONENT("AudioSource")

  /// The fields scene and template files set: clip, loop, volume, mute, playOnAwake.
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

  /// The assigned clip; null when none is, or it was unloaded. A clip stays assigned after it stops.
  AudioClip* Clip() const { return clip_.Get(); }
  /// Assigns a clip; a different one stops what the channel was playing, the same one changes nothing.
  void SetClip(AudioClip* clip);
  /// Whether the clip starts over when it ends.
  bool Loop() const { return loop_; }
  /// Sets looping; a playing clip follows it from its current pass on.
  void SetLoop(bool loop);
  /// Volume 0–1.
  float Volume() const { return volume_; }
  /// Sets the volume, clamped to 0–1.
  void SetVolume(float volume);
  /// Whether the channel is silenced (it still plays on, unheard).
  bool Mute() const { return mute_; }
  void SetMute(bool mute);
  /// Whether the channel starts its clip each time it is enabled.
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }

  /// Plays the clip from the beginning (with no clip, plays nothing). A disabled or inactive
  /// channel logs a warning and does not play.
  void Play();
  /// Stops playback; the position goes back to 0.
  void Stop();
  /// Fades what plays to silence over seconds, then stops as Stop() does (a stop without the
  /// click of a cut); IsPlaying() stays true while it fades. Play() starts afresh at full volume.
  void FadeOut(float seconds);
  /// Holds playback where it is; IsPlaying() is false until UnPause().
  void Pause();
  /// Resumes paused playback from where it was held.
  void UnPause();
  /// Whether the clip is sounding: started, not paused, not yet at its end.
  bool IsPlaying() const;
  /// Playback position in seconds.
  float Time() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool mute_ = false;
  bool playOnAwake_ = true;
};

/// Registers the audio components by type name, so scene and template files can name them.
void RegisterAudioComponents();

}  // namespace engine
