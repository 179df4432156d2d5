/*
 * Works out how long a sound file plays by walking its container structure, leaving the audio
 * itself undecoded. The entry point picks a walker from the leading tags, and bytes that match
 * neither WAV nor Ogg are tried as MP3. Each walker compares offsets with the bytes left before it
 * reads, then returns either an unknown length with a reason or a known one. A file cut short can
 * still be measured from its intact part, in which case the problem text is filled beside the
 * length. No state is kept between calls.
 */
#include "engine/asset/audio_length.h"

#include <cstring>

namespace engine {
namespace {

using Bytes = std::span<const uint8_t>;

// Testing at against the size first keeps the subtraction from wrapping, so a tag that would run
// past the end is simply no match and callers may pass offsets beyond the data.
bool HasTag(Bytes data, size_t at, const char* tag) {
  size_t n = std::strlen(tag);
  return at <= data.size() && data.size() - at >= n && std::memcmp(data.data() + at, tag, n) == 0;
}

// The top byte is widened to unsigned before its shift, because as a promoted int a value from
// 0x80 up would reach the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Be32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

AudioLength Unknown(std::string problem) { return {false, 0, std::move(problem)}; }

// --- WAV -------------------------------------------------------------------------------------

AudioLength MeasureWav(Bytes data) {
  uint32_t sampleRate = 0, byteRate = 0;
  uint16_t blockAlign = 0;
  bool haveFormat = false, haveData = false;
  uint64_t dataBytes = 0;
  std::string problem;
  // The first chunk follows the 12-byte RIFF header: tag, size and "WAVE".
  uint64_t pos = 12;
  while (pos + 8 <= data.size()) {
    const uint8_t* chunk = data.data() + pos;
    uint64_t size = Le32(chunk + 4);
    uint64_t body = pos + 8;
    uint64_t available = data.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || available < 16) return Unknown("the WAV format chunk is cut short");
      sampleRate = Le32(chunk + 12);
      byteRate = Le32(chunk + 16);
      blockAlign = Le16(chunk + 20);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      haveData = true;
      dataBytes = size;
      // A declared size beyond the end is cut to what is there: a chunk claiming 1000 bytes with
      // 600 present is measured as 600 and reported as cut short.
      if (size > available) {
        dataBytes = available;
        problem = "the WAV data chunk is cut short";
      }
    }
    if (haveFormat && haveData) break;
    // Chunks are padded to an even length and the pad byte is not part of size, so a body of 5
    // bytes moves pos on by 8 + 5 + 1 = 14. The sum is 64-bit, so a huge declared size ends the
    // loop instead of wrapping.
    pos = body + size + (size & 1);
  }
  if (!haveFormat) return Unknown("the WAV file has no format chunk");
  if (!haveData) return Unknown("the WAV file has no data chunk");
  double seconds;
  if (blockAlign > 0 && sampleRate > 0) {
    seconds = static_cast<double>(dataBytes / blockAlign) / sampleRate;
  } else if (byteRate > 0) {
    seconds = static_cast<double>(dataBytes) / byteRate;
  } else {
    return Unknown("the WAV format chunk gives no sample or byte rate");
  }
  return {true, seconds, problem};
}

// --- Ogg -------------------------------------------------------------------------------------

AudioLength MeasureOgg(Bytes data) {
  constexpr size_t kPageHeader = 27;
  uint32_t serial = 0;
  double rate = 0;
  uint64_t preSkip = 0;
  bool haveGranule = false;
  uint64_t lastGranule = 0;
  std::string problem;
  size_t pos = 0;
  bool first = true;
  while (HasTag(data, pos, "OggS")) {
    if (data.size() - pos < kPageHeader) {
      problem = "the last Ogg page is cut short";
      break;
    }
    const uint8_t* page = data.data() + pos;
    size_t segments = page[26];
    if (data.size() - pos - kPageHeader < segments) {
      problem = "the last Ogg page is cut short";
      break;
    }
    size_t bodySize = 0;
    // A page stores no body size of its own; it is the sum of the segment table, so entries 255,
    // 255 and 10 mean 520 bytes.
    for (size_t i = 0; i < segments; ++i) bodySize += page[kPageHeader + i];
    size_t body = pos + kPageHeader + segments;
    if (data.size() - body < bodySize) {
      problem = "the last Ogg page is cut short";
      break;
    }
    // The first page chooses the stream to measure. Its serial number is remembered so that pages
    // of other streams interleaved in the file do not affect the length, and its codec header
    // supplies the sample rate.
    if (first) {
      serial = Le32(page + 14);
      if (bodySize >= 16 && HasTag(data, body, "\x01vorbis")) {
        rate = Le32(data.data() + body + 12);
      } else if (bodySize >= 12 && HasTag(data, body, "OpusHead")) {
        // Opus granule positions count at 48 kHz whatever the source rate was. They include the
        // pre-skip samples, which are decoded but not played and so come off at the end: a last
        // granule of 48312 with a pre-skip of 312 gives 1 second.
        rate = 48000;
        preSkip = Le16(data.data() + body + 10);
      } else {
        return Unknown("the Ogg stream is neither Vorbis nor Opus");
      }
      first = false;
    } else if (Le32(page + 14) == serial) {
      uint64_t granule = Le64(page + 6);
      // An all-ones granule marks a page on which no packet ends, so it carries no position and
      // the previous one stands.
      if (granule != ~uint64_t{0}) {
        lastGranule = granule;
        haveGranule = true;
      }
    }
    pos = body + bodySize;
  }
  // The rate is still 0 here when the first page was cut short or its Vorbis header declares 0;
  // stopping now also avoids dividing by zero.
  if (rate <= 0) return Unknown("the Ogg stream gives no sample rate");
  if (!haveGranule) return Unknown("the Ogg stream has no audio page");
  double samples = lastGranule > preSkip ? static_cast<double>(lastGranule - preSkip) : 0;
  return {true, samples / rate, problem};
}

// --- MP3 -------------------------------------------------------------------------------------

struct Mp3Frame {
  bool mpeg1 = false;
  bool mono = false;
  bool crc = false;
  int sampleRate = 0;
  int samples = 0;
  // Whole frame in bytes, header included, so adding it to a frame's offset gives the next header.
  size_t size = 0;
};

// One MPEG Layer III frame header at p (4 bytes); free-format and reserved values are refused.
bool ParseMp3Header(const uint8_t* p, Mp3Frame* frame) {
  static constexpr int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  static constexpr int kBitRatesV1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static constexpr int kBitRatesV2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  int version = (p[1] >> 3) & 3;  // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
  int layer = (p[1] >> 1) & 3;    // 1: Layer III
  int bitRateIndex = p[2] >> 4;
  int rateIndex = (p[2] >> 2) & 3;
  // Besides refusing unusable headers, this keeps the table lookups below in range: bit rate index
  // 15 and rate index 3 have no entry.
  if (version == 1 || layer != 1 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3) return false;
  frame->mpeg1 = version == 3;
  frame->crc = (p[1] & 1) == 0;
  frame->mono = (p[3] >> 6) == 3;
  frame->sampleRate = kRates[version == 3 ? 0 : version == 2 ? 1 : 2][rateIndex];
  frame->samples = frame->mpeg1 ? 1152 : 576;
  int bitRate = (frame->mpeg1 ? kBitRatesV1 : kBitRatesV2)[bitRateIndex] * 1000;
  int padding = (p[2] >> 1) & 1;
  // The factors are samples per frame divided by 8 bits. MPEG-1 at 128 kbit/s and 44100 Hz gives
  // 144 * 128000 / 44100 = 417 bytes, or 418 with padding. The smallest result the tables allow is
  // 24, so a walk from frame to frame always moves forward.
  frame->size = static_cast<size_t>((frame->mpeg1 ? 144 : 72) * bitRate / frame->sampleRate + padding);
  return true;
}

bool Mp3FrameAt(Bytes data, size_t pos, Mp3Frame* frame) {
  return pos <= data.size() && data.size() - pos >= 4 && ParseMp3Header(data.data() + pos, frame);
}

// The frame count of a Xing/Info frame at pos; 0 when the frame is not one or gives no count.
// Sets isInfo when the frame carries such a header (it then holds no audio).
uint32_t XingFrames(Bytes data, size_t pos, const Mp3Frame& frame, bool* isInfo) {
  // The Xing header sits behind the side information, whose length depends on version and channel
  // mode. The second offset tried below allows for a 2-byte CRC after the frame header.
  size_t sideInfo = frame.mpeg1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17);
  for (size_t offset : {4 + sideInfo, 6 + sideInfo}) {
    size_t at = pos + offset;
    // The tag, flags and count take 12 bytes and must fit in the frame. The frame must lie wholly
    // inside data, as one from FindFirstMp3Frame does, because the two reads below have no other
    // bounds check.
    if (at + 12 > pos + frame.size) continue;
    if (!HasTag(data, at, "Xing") && !HasTag(data, at, "Info")) continue;
    *isInfo = true;
    uint32_t flags = Be32(data.data() + at + 4);
    return (flags & 1) ? Be32(data.data() + at + 8) : 0;
  }
  return 0;
}

// Where the ID3v2 tags at the start end; sets problem when a tag claims more bytes than there are.
size_t SkipId3(Bytes data, std::string* problem) {
  size_t pos = 0;
  while (HasTag(data, pos, "ID3") && data.size() - pos >= 10) {
    const uint8_t* tag = data.data() + pos;
    if ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) break;  // not a sync-safe size: not a tag
    // Each size byte carries 7 bits, so the bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, and 267 once
    // the 10-byte header is added.
    size_t size = (static_cast<size_t>(tag[6]) << 21) | (tag[7] << 14) | (tag[8] << 7) | tag[9];
    size += (tag[5] & 0x10) ? 20 : 10;  // header, and the footer when flagged
    if (size > data.size() - pos) {
      *problem = "the ID3 tag runs past the end of the file";
      return data.size();
    }
    pos += size;
  }
  return pos;
}

// The first frame header that is followed by another one (or ends the file), from pos on.
bool FindFirstMp3Frame(Bytes data, size_t* pos, Mp3Frame* frame) {
  // The sync pattern is short enough to turn up in unrelated bytes, so a candidate counts only if
  // its size leads to another header or exactly to the end. Only the sample rate has to match,
  // since the bit rate may change between frames.
  for (size_t at = *pos; at + 4 <= data.size(); ++at) {
    if (!Mp3FrameAt(data, at, frame)) continue;
    size_t next = at + frame->size;
    Mp3Frame following;
    if (next == data.size() || (Mp3FrameAt(data, next, &following) && following.sampleRate == frame->sampleRate)) {
      *pos = at;
      return true;
    }
  }
  return false;
}

AudioLength MeasureMp3(Bytes data) {
  std::string problem;
  size_t pos = SkipId3(data, &problem);
  Mp3Frame frame;
  if (!FindFirstMp3Frame(data, &pos, &frame)) {
    // A tag running past the end has moved pos to the end of the data, so the search fails and the
    // tag's problem is the real reason to report.
    return Unknown(problem.empty() ? "no MPEG Layer III frame was found" : problem);
  }
  bool isInfo = false;
  // A stored count spares walking the file: 1000 frames of 1152 samples at 44100 Hz last about
  // 26.12 seconds.
  if (uint32_t frames = XingFrames(data, pos, frame, &isInfo)) {
    return {true, static_cast<double>(frames) * frame.samples / frame.sampleRate, ""};
  }
  if (isInfo) pos += frame.size;  // an Info frame without a count: skip it, it holds no audio
  double seconds = 0;
  int64_t frames = 0;
  // Durations are added frame by frame from each header. The walk ends at the first bytes that are
  // not a header, such as a tag at the end of the file, and a cut-short last frame is not counted.
  while (Mp3FrameAt(data, pos, &frame)) {
    if (frame.size > data.size() - pos) {
      problem = "the last MP3 frame is cut short";
      break;
    }
    seconds += static_cast<double>(frame.samples) / frame.sampleRate;
    ++frames;
    pos += frame.size;
  }
  // The first frame found is always complete, so this is reached only when it was a skipped Info
  // frame with no whole frame after it.
  if (frames == 0) return Unknown("no complete MPEG Layer III frame was found");
  return {true, seconds, problem};
}

}  // namespace

AudioLength MeasureAudioLength(std::span<const uint8_t> data) {
  // MP3 comes last because it has no fixed opening tag: its frames have to be searched for, and
  // that search also turns down unknown formats.
  if (HasTag(data, 0, "RIFF") && HasTag(data, 8, "WAVE")) return MeasureWav(data);
  if (HasTag(data, 0, "OggS")) return MeasureOgg(data);
  return MeasureMp3(data);
}

}  // namespace engine
