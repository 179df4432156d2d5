#pragma once
// Small asset files made in the tests: PNG, WAV, MP3 and Ogg bytes, zip bundles, a temp folder.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace engine::fixtures {

/// A w × h RGBA PNG whose pixel (x, y) is (x, y, 7, 255).
std::string MakePng(int width, int height);
/// A w × h RGBA PNG coloured by pixel(x, y), rows top to bottom.
std::string MakePng(int width, int height, const std::function<Color(int x, int y)>& pixel);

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

/// A folder under the system temp folder, removed with everything in it when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  /// Writes bytes to a file below the folder (making parent folders); returns its full path.
  std::string Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string path_;
};

/// Writes a zip archive of the entries (name, bytes), deflated, in order; a name ending in "/"
/// becomes a folder entry.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace engine::fixtures
