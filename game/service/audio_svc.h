#pragma once
// The audio service: background music and interface sounds on the channels the scene supplies,
// and their volumes. Clips come through the resource service. Button presses sound on a channel
// of their own, so a click never cuts the interface channel's loop or typing sound.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/record/record.h"
#include "framework/util/singleton.h"
#include "game/service/res_svc.h"

namespace GameData::Scripts::Service {

class AudioSvc : public NoltFramework::Util::MonoSingleton<AudioSvc> {
  NOLT_COMPONENT("AudioSvc")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Service.AudioSvc";

  /// The music channel (set in the scene).
  engine::Ref<engine::AudioSource> bgAudio;
  /// The interface-sound channel, also used for scene and ambient sounds (set in the scene).
  engine::Ref<engine::AudioSource> uiAudio;
  /// The channel of button presses (set in the scene); it plays at the interface channel's
  /// volume and mute.
  engine::Ref<engine::AudioSource> clickAudio;

  /// Sets the interface channel's volume, then the music channel's (each 0–1).
  void InitSvc(float uiAudioVolume, float bgAudioVolume);
  void SetUiAudioVolume(float volume);
  void SetBgAudioVolume(float volume);

  /// Plays "BGM/" + name on the music channel with looping isLoop; music already playing under
  /// the same asset name is left running untouched. A track that does not load silences it.
  void PlayBgmMusic(const std::string& name, bool isLoop);
  /// Plays path (below the sounds folder) on the interface channel from the beginning, looping
  /// when isLoop.
  void PlayUIAudio(const std::string& path, bool isLoop);
  /// Plays "UI/" + name + "." + suffix from the beginning; the channel's looping stays as it is.
  void PlayUIAudio(const std::string& name, Config::Enum::SoundsType suffix);
  /// Puts "UI/" + name + "." + suffix on the interface channel and starts it only when the
  /// channel is not playing already (the typewriter calls it for every character).
  void PlayLongUIAudio(const std::string& name, Config::Enum::SoundsType suffix);
  /// Stops the interface channel when it plays.
  void StopUIAudio();
  /// Stops the music channel.
  void StopBGMusic();
  /// Holds the scene's sounds (the interface channel, which carries them) while the game's time
  /// stands under a modal window, and lets them go on after; music and button presses play on.
  void PauseSceneSounds(bool paused);
  /// Mutes the interface channel when value is false, unmutes it when true.
  void IsUIAudioOn(bool value);
  /// Plays "UI/" + name + ".mp3" on the click channel from the beginning, at the interface
  /// channel's volume and mute: the press of a button ("Click"), a page that turns ("Page").
  /// Without a click channel in the scene nothing sounds (said once).
  void PlayClickAudio(const std::string& name);
  /// Plays "Character/" + name + "." + suffix on a scene object's channel.
  void PlayCharAudio(const std::string& name, engine::AudioSource* audioSrc, Config::Enum::SoundsType suffix);

  /// The fields the scene sets: bgAudio, uiAudio, clickAudio.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 private:
  /// The channel, or null with an error line naming the operation and the channel.
  engine::AudioSource* Channel(const engine::Ref<engine::AudioSource>& channel, const char* channelName,
                               const char* operation) const;
  engine::AudioClip* Load(const std::string& name) const;

  bool reportedNoClickChannel_ = false;
  /// PauseSceneSounds held the interface channel while it played.
  bool heldSceneSounds_ = false;
};

}  // namespace GameData::Scripts::Service
