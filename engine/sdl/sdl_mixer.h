#pragma once
// The desktop audio back end: voices on SDL2_mixer channels, clips decoded from their mp3 or wav
// bytes once and kept per clip.
#include <memory>

#include "engine/audio/audio_mixer.h"

namespace engine {

/// A mixer on the sound device. When no device can be opened it logs one warning and returns
/// the headless mixer, so the game still runs (silent, with playback times as usual).
std::unique_ptr<AudioMixer> MakeSdlMixer();

}  // namespace engine
