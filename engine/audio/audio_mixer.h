#pragma once
// The audio back end behind the audio channels.
#include <memory>

namespace engine {

class AudioMixer {
 public:
  virtual ~AudioMixer() = default;
  /// Advances playback by dt seconds. Called once per frame.
  virtual void Tick(float dt) = 0;
};

/// The mixer without a sound device: tracks playback time from clip lengths.
std::unique_ptr<AudioMixer> MakeHeadlessMixer();

}  // namespace engine
