#pragma once
// The audio back end behind the audio channels: one voice per AudioSource, keyed by the source's
// object id. The headless mixer below plays nothing and tracks playback time from clip lengths;
// a desktop mixer implements the same interface on a sound device.
#include <memory>

#include "engine/core/object.h"

namespace engine {

class AudioClip;

class AudioMixer {
 public:
  virtual ~AudioMixer() = default;

  /// Starts clip on the voice from its beginning, replacing whatever the voice played.
  virtual void Play(ObjectId voice, AudioClip* clip, bool loop, float volume, bool mute) = 0;
  /// Stops the voice and forgets it; its position goes back to 0.
  virtual void Stop(ObjectId voice) = 0;
  /// Fades the voice to silence over seconds, then stops it as Stop does; it still counts as
  /// playing while it fades. A voice that does not play is left alone; 0 seconds or less stop it.
  virtual void FadeOut(ObjectId voice, float seconds) = 0;
  /// Holds the voice at its position; it no longer counts as playing.
  virtual void Pause(ObjectId voice) = 0;
  /// Resumes a paused voice from where it was held.
  virtual void UnPause(ObjectId voice) = 0;
  /// Volume 0–1 of a voice that is playing or paused; other voices are left alone.
  virtual void SetVolume(ObjectId voice, float volume) = 0;
  /// Silences or unsilences a voice; it keeps playing either way.
  virtual void SetMute(ObjectId voice, bool mute) = 0;
  /// Whether a voice starts over at its clip's end.
  virtual void SetLoop(ObjectId voice, bool loop) = 0;
  /// Whether the voice is sounding (started, not paused, not finished, its clip still loaded).
  virtual bool IsPlaying(ObjectId voice) const = 0;
  /// Playback position in seconds; 0 for a voice that is not playing or paused.
  virtual float Time(ObjectId voice) const = 0;
  /// Advances playback by dt seconds. Called once per frame.
  virtual void Tick(float dt) = 0;
};

/// The mixer without a sound device: a voice plays for its clip's length, then stops (or wraps
/// around when looping).
std::unique_ptr<AudioMixer> MakeHeadlessMixer();

}  // namespace engine
