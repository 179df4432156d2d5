#pragma once
// Playing length of encoded sound files, read from their headers without decoding the audio.
#include <cstdint>
#include <span>
#include <string>

namespace engine {

/// What measuring a sound file found.
struct AudioLength {
  /// Whether the length could be found; seconds is 0 when not.
  bool known = false;
  double seconds = 0;
  /// Why the length is unknown, or what was wrong with a file that was still measured
  /// (a cut-short last frame); empty for a sound file in good order.
  std::string problem;
};

/// Measures a WAV (RIFF chunks), Ogg (Vorbis or Opus, last granule position) or MP3 file
/// (MPEG-1/2/2.5 Layer III: the Xing/Info frame count when there is one, else every frame
/// header; ID3v2 tags skipped). The format is recognised from the bytes, not the file name.
AudioLength MeasureAudioLength(std::span<const uint8_t> data);

}  // namespace engine
