/*
 * Checks the length measured from raw MP3, WAV and Ogg bytes, with no runtime or asset system
 * involved. One test runs a table of built files and compares the length, whether it is known, and
 * whether a problem is reported. The other feeds every prefix of three files to the same function,
 * to show that truncation at any byte is handled.
 */
#include "engine/asset/audio_length.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset/asset_test_fixtures.h"

namespace engine {
namespace {

using namespace fixtures;

// A known length and a problem are independent: a file cut short has both, as what is left can
// still be measured.
struct LengthCase {
  std::string name;
  std::string bytes;
  bool known;
  double seconds;
  bool problem;
};

// The offset is where the tag starts: 4 header bytes plus the side information, 17 bytes for
// MPEG-1 mono and 32 for stereo, so it must agree with the channel mode. The low flag bit says
// that a count follows, stored big-endian: 1000 is 00 00 03 E8.
std::string XingFrame(const char* tag, bool withCount, uint32_t frames, size_t offset, uint8_t mode) {
  std::string frame = Mp3Frame(0xFB, 0x90, mode, 417);
  frame.replace(offset, 4, tag);
  frame[offset + 7] = withCount ? 1 : 0;
  for (int i = 0; i < 4; ++i) frame[offset + 8 + i] = static_cast<char>((frames >> (24 - 8 * i)) & 0xFF);
  return frame;
}

std::vector<LengthCase> Cases() {
  // An MPEG-1 Layer III frame holds 1152 samples whatever its bit rate, so the mixed file below
  // lasts 4 + 3 + 1 = 8 frames. MPEG-2 and 2.5 frames hold 576.
  constexpr double kMpeg1Frame = 1152.0 / 44100;
  std::string vbr = Mp3Frames(4);
  for (int i = 0; i < 3; ++i) vbr += Mp3Frame(0xFB, 0xE0, 0x00, 1044);  // 320 kbit/s
  vbr += Mp3Frame(0xFB, 0x92, 0x00, 418);                               // padded
  std::string mpeg2, mpeg25;
  for (int i = 0; i < 30; ++i) mpeg2 += Mp3Frame(0xF3, 0x80, 0x00, 208);   // MPEG-2, 64 kbit/s, 22.05 kHz
  for (int i = 0; i < 12; ++i) mpeg25 += Mp3Frame(0xE3, 0x40, 0x00, 208);  // MPEG-2.5, 32 kbit/s, 11.025 kHz
  std::string wavFull = MakeWav(8000, 1, 8, 8000);
  // The explicit 24 keeps the embedded zero bytes, which would otherwise end the string early.
  std::string riffWithoutFormat = std::string("RIFF\x10\0\0\0WAVEdata\x04\0\0\0abcd", 24);
  // The cut MP3 keeps 3970 bytes: nine whole frames (3753) and 217 bytes of a tenth, which does
  // not count. The Opus case ignores its 44100 rate, as Opus positions run at 48 kHz: (48312 -
  // 312) / 48000 = 1 second.
  return {
      {"mp3 constant bit rate", Mp3Frames(20), true, 20 * kMpeg1Frame, false},
      {"mp3 between ID3v2 and ID3v1 tags", Id3Tag(100) + Mp3Frames(20) + "TAG" + std::string(125, '\0'), true,
       20 * kMpeg1Frame, false},
      {"mp3 variable bit rate", vbr, true, 8 * kMpeg1Frame, false},
      {"mp3 MPEG-2", mpeg2, true, 30 * 576.0 / 22050, false},
      {"mp3 MPEG-2.5", mpeg25, true, 12 * 576.0 / 11025, false},
      {"mp3 Xing frame count wins", XingFrame("Xing", true, 1000, 4 + 17, 0xC0) + Mp3Frames(3), true,
       1000 * kMpeg1Frame, false},
      {"mp3 Info frame without count is skipped", XingFrame("Info", false, 0, 4 + 32, 0x00) + Mp3Frames(5), true,
       5 * kMpeg1Frame, false},
      {"mp3 cut short", Mp3Frames(10).substr(0, 10 * 417 - 200), true, 9 * kMpeg1Frame, true},
      {"mp3 lone false sync", Mp3Frame(0xFB, 0x90, 0x00, 4) + std::string(100, '\x11'), false, 0, true},
      {"mp3 ID3 tag past the end", Id3Tag(100).substr(0, 50), false, 0, true},
      {"not audio", std::string(1000, '\x11'), false, 0, true},
      {"wav 8-bit mono", wavFull, true, 1.0, false},
      {"wav 16-bit stereo with extra chunk", MakeWav(44100, 2, 16, 22050, true), true, 0.5, false},
      {"wav data cut short", wavFull.substr(0, wavFull.size() - 4000), true, 0.5, true},
      {"wav without format chunk", riffWithoutFormat, false, 0, true},
      {"ogg vorbis", MakeOgg(false, 48000, 0, 96000), true, 2.0, false},
      {"ogg opus minus pre-skip", MakeOgg(true, 44100, 312, 48312), true, 1.0, false},
  };
}

TEST(AudioLengthTest, MeasuresMp3WavAndOggFromTheirHeaders) {
  for (const LengthCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    AudioLength length = MeasureAudioLength({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()});
    EXPECT_EQ(length.known, c.known);
    EXPECT_NEAR(length.seconds, c.seconds, 1e-9);
    EXPECT_EQ(!length.problem.empty(), c.problem) << length.problem;
  }
}

// A prefix may still have a known length, so the rule checked is weaker than in the table: the
// length is never negative, and an unknown one comes with a reason. The empty prefix is included.
TEST(AudioLengthTest, EveryPrefixOfAFileIsMeasuredWithoutReadingPastIt) {
  std::string files[] = {Id3Tag(20) + XingFrame("Xing", true, 50, 4 + 17, 0xC0) + Mp3Frames(2),
                         MakeWav(8000, 1, 8, 100, true), MakeOgg(false, 48000, 0, 960)};
  for (const std::string& file : files) {
    for (size_t n = 0; n <= file.size(); ++n) {
      // Each prefix lives in its own exact-size buffer, so a read past it is caught by the sanitizer.
      std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
      AudioLength length = MeasureAudioLength(prefix);
      EXPECT_GE(length.seconds, 0);
      if (!length.known) {
        EXPECT_FALSE(length.problem.empty());
      }
    }
  }
}

}  // namespace
}  // namespace engine
