// libFuzzer target for reading sound lengths from mp3, wav and ogg headers: any bytes give a
// finite, non-negative length or "unknown" with a reason.
#include <cmath>
#include <cstdint>
#include <span>

#include "engine/asset/audio_length.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::AudioLength length = engine::MeasureAudioLength(std::span<const uint8_t>(data, size));
  if (!std::isfinite(length.seconds) || length.seconds < 0) __builtin_trap();
  if (!length.known && (length.seconds != 0 || length.problem.empty())) __builtin_trap();
  return 0;
}
