#pragma once
// The audio service: background music and interface sounds on the channels the scene supplies,
// and their volumes. Clips come through the resource service.
//
// Interface sounds take three channels, all at the interface volume and mute (the settings'
// 音效): the interface channel for one-shots and the typing sound, the loop channel for the
// looping sound of a LoopUi item, and the click channel for button presses. The loop has a
// channel of its own to mend a contradiction: a LoopUi sound is promised to loop through later
// items until a StopLoopUi, yet every Ui one-shot plays on the interface channel, which would
// stop it (chapter 3's wind ended at the door's knock and never came back). A stop of the
// interface channel is a short fade, so a new line cuts a bell's tail without a click.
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
  /// Seconds over which a stopped interface or loop sound fades out.
  static constexpr float kStopFadeSeconds = 0.15f;
  /// Seconds an interface volume must stand to count as the player's choice (a slider dragged to
  /// 0 passes through smaller ones on the way).
  static constexpr double kSettledVolumeSeconds = 0.5;

  /// The music channel (set in the scene).
  engine::Ref<engine::AudioSource> bgAudio;
  /// The interface-sound channel, for one-shots, the typing sound and scene sounds (set in the
  /// scene); its volume and mute are the interface volume and mute.
  engine::Ref<engine::AudioSource> uiAudio;
  /// The channel of the looping interface sound (set in the scene); it plays at the interface
  /// channel's volume and mute.
  engine::Ref<engine::AudioSource> loopAudio;
  /// The channel of button presses (set in the scene); it plays at the interface channel's
  /// volume and mute.
  engine::Ref<engine::AudioSource> clickAudio;

  /// Sets the interface volume, then the music channel's (each 0–1).
  void InitSvc(float uiAudioVolume, float bgAudioVolume);
  /// Sets the interface volume: the interface channel's and the loop channel's.
  void SetUiAudioVolume(float volume);
  void SetBgAudioVolume(float volume);
  /// Turns the interface sounds back on after the player turned them off: when the interface
  /// volume is 0, it becomes the last one that stood before (the start-up volume when none did).
  /// False, changing nothing, when the volume is not 0.
  bool RestoreUiAudioVolume();

  /// Plays "BGM/" + name on the music channel with looping isLoop; music already playing under
  /// the same asset name is left running untouched. A track that does not load silences it.
  void PlayBgmMusic(const std::string& name, bool isLoop);
  /// Plays path (below the sounds folder) from the beginning: in a loop on the loop channel when
  /// isLoop (until StopLoopUIAudio), else once on the interface channel.
  void PlayUIAudio(const std::string& path, bool isLoop);
  /// Plays "UI/" + name + "." + suffix on the interface channel from the beginning; the channel's
  /// looping stays as it is.
  void PlayUIAudio(const std::string& name, Config::Enum::SoundsType suffix);
  /// Puts "UI/" + name + "." + suffix on the interface channel and starts it only when the
  /// channel is not playing already (the typewriter calls it for every character).
  void PlayLongUIAudio(const std::string& name, Config::Enum::SoundsType suffix);
  /// Fades out what the interface channel plays (kStopFadeSeconds); the loop goes on.
  void StopUIAudio();
  /// Fades out the looping sound (kStopFadeSeconds).
  void StopLoopUIAudio();
  /// Whether the looping sound's channel holds a clip (a save keeps the loop only then).
  bool LoopAssigned() const;
  /// Stops the music channel.
  void StopBGMusic();
  /// Holds the scene's sounds (the interface channel, which carries them) while the game's time
  /// stands under a modal window, and lets them go on after; the music, the looping ambience and
  /// button presses play on.
  void PauseSceneSounds(bool paused);
  /// Mutes the interface channel when value is false, unmutes it when true.
  void IsUIAudioOn(bool value);
  /// Plays "UI/" + name + ".mp3" on the click channel from the beginning, at the interface
  /// channel's volume and mute: the press of a button ("Click"), a page that turns ("Page").
  /// Without a click channel in the scene nothing sounds (said once).
  void PlayClickAudio(const std::string& name);
  /// Plays "Character/" + name + "." + suffix on a scene object's channel.
  void PlayCharAudio(const std::string& name, engine::AudioSource* audioSrc, Config::Enum::SoundsType suffix);

  /// The fields the scene sets: bgAudio, uiAudio, loopAudio, clickAudio.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 private:
  /// The channel, or null with an error line naming the operation and the channel.
  engine::AudioSource* Channel(const engine::Ref<engine::AudioSource>& channel, const char* channelName,
                               const char* operation) const;
  engine::AudioClip* Load(const std::string& name) const;
  /// Gives the channel the interface channel's volume and mute.
  void AtInterfaceVolume(engine::AudioSource* channel) const;
  /// Seconds since the runtime started.
  static double Now();

  bool reportedNoClickChannel_ = false;
  /// The last interface volume above 0 that stood for kSettledVolumeSeconds, and when the
  /// volume was last set.
  float settledUiVolume_ = 0;
  double uiVolumeSetAt_ = 0;
  /// PauseSceneSounds held the interface channel while it played.
  bool heldSceneSounds_ = false;
};

}  // namespace GameData::Scripts::Service
