#pragma once
// Small audio files made in the engine's tests: WAV, MP3 and Ogg bytes; with the shared PNG, zip
// and temp-folder scaffolding.
#include <cstdint>
#include <string>

#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace engine::fixtures {

using nolt::testing::MakePng;
using nolt::testing::TempDir;
using nolt::testing::WriteZip;

/// A PCM WAV of the given format holding `frames` sample frames of silence; extraChunk puts an
/// odd-sized LIST chunk between the format and data chunks.
std::string MakeWav(int sampleRate, int channels, int bitsPerSample, int frames, bool extraChunk = false);

/// One MPEG audio frame: the 4 header bytes, then zeros up to size bytes.
std::string Mp3Frame(uint8_t b1, uint8_t b2, uint8_t b3, size_t size);
/// `count` MPEG-1 Layer III frames, 128 kbit/s, 44.1 kHz, stereo (417 bytes each).
std::string Mp3Frames(int count);
/// An ID3v2.3 tag with `bodySize` bytes of (zero) frames.
std::string Id3Tag(size_t bodySize);

/// An Ogg stream: a first page with a Vorbis (or Opus) identification header, then one page
/// with the given final granule position.
std::string MakeOgg(bool opus, uint32_t rate, uint16_t preSkip, uint64_t lastGranule);

}  // namespace engine::fixtures
