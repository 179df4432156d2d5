/*
 * Builds tiny WAV, MP3 and Ogg byte strings in memory, so that tests can choose the exact header
 * values a length reader sees. Headers are written field by field, with multi-byte numbers going
 * through one little-endian writer; the ID3 size is the exception, packed by hand. The payloads
 * are filler, so these files suit header parsing and not real decoding.
 */
#include "engine/asset/asset_test_fixtures.h"

#include <cstdint>
#include <string>

namespace engine::fixtures {
namespace {

// Lowest byte first: 0x1234 in 4 bytes becomes 34 12 00 00.
void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string OggPage(uint8_t type, uint64_t granule, const std::string& body) {
  std::string page = "OggS";
  page.push_back(0);
  page.push_back(static_cast<char>(type));
  PutLe(page, granule, 8);
  PutLe(page, 0x1234, 4);  // serial
  PutLe(page, 0, 4);       // sequence
  PutLe(page, 0, 4);       // checksum (not read)
  page.push_back(1);
  // One segment holds the whole body, so the body must stay under 255 bytes; a 255 would mean that
  // the packet continues.
  page.push_back(static_cast<char>(body.size()));
  return page + body;
}

}  // namespace

std::string MakeWav(int sampleRate, int channels, int bitsPerSample, int frames, bool extraChunk) {
  int blockAlign = channels * bitsPerSample / 8;
  uint32_t dataSize = static_cast<uint32_t>(frames * blockAlign);
  std::string body = "WAVE";
  body += "fmt ";
  PutLe(body, 16, 4);
  PutLe(body, 1, 2);  // PCM
  PutLe(body, channels, 2);
  PutLe(body, sampleRate, 4);
  PutLe(body, static_cast<uint64_t>(sampleRate) * blockAlign, 4);
  PutLe(body, blockAlign, 2);
  PutLe(body, bitsPerSample, 2);
  if (extraChunk) {
    body += "LIST";
    PutLe(body, 3, 4);
    body += std::string("abc") + '\0';  // odd size, padded to even
  }
  body += "data";
  PutLe(body, dataSize, 4);
  body += std::string(dataSize, '\x80');
  std::string out = "RIFF";
  // The RIFF size counts everything after itself, including the WAVE tag.
  PutLe(out, body.size(), 4);
  return out + body;
}

// The size must be at least 4, since the header bytes are written unconditionally.
std::string Mp3Frame(uint8_t b1, uint8_t b2, uint8_t b3, size_t size) {
  std::string frame(size, '\0');
  frame[0] = '\xFF';
  frame[1] = static_cast<char>(b1);
  frame[2] = static_cast<char>(b2);
  frame[3] = static_cast<char>(b3);
  return frame;
}

std::string Mp3Frames(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += Mp3Frame(0xFB, 0x90, 0x00, 417);
  return out;
}

std::string Id3Tag(size_t bodySize) {
  std::string tag = "ID3";
  tag += '\x03';
  tag += '\0';
  tag += '\0';
  // ID3v2 sizes hold 7 bits per byte and leave out the 10-byte header: 200 is stored as 0, 0, 1,
  // 72.
  for (int shift : {21, 14, 7, 0}) tag += static_cast<char>((bodySize >> shift) & 0x7F);
  return tag + std::string(bodySize, '\0');
}

std::string MakeOgg(bool opus, uint32_t rate, uint16_t preSkip, uint64_t lastGranule) {
  std::string id;
  if (opus) {
    id = "OpusHead";
    id += '\x01';  // version
    id += '\x01';  // channels
    PutLe(id, preSkip, 2);
    PutLe(id, rate, 4);
    PutLe(id, 0, 3);
  } else {
    id = "\x01vorbis";
    PutLe(id, 0, 4);  // version
    id += '\x01';     // channels
    PutLe(id, rate, 4);
    id += std::string(12, '\0');  // bit rates
    id += '\xB8';                 // block sizes
    id += '\x01';                 // framing
  }
  // Page types 2 and 4 mark the first and last page of the stream.
  return OggPage(2, 0, id) + OggPage(4, lastGranule, std::string(40, '\x55'));
}

}  // namespace engine::fixtures
