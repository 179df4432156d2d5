// Text read aloud into WAV files (no sound device needed): each utterance its own file, and a
// text that looks like a program's options read as text.
#include "engine/platform/speech.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

std::string Head(const std::string& path, size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string head(bytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(bytes));
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

TEST(SpeechTest, EachUtteranceIsWrittenAsSpeechAndNoTextActsAsAnOption) {
  LogCapture log;
  nolt::testing::TempDir folder{"nolt-speech"};
  Speech speech(folder.Path());
  ASSERT_TRUE(speech.Say("危澜：到了。沉钟城，东边最后一座还有人住的城。", "zh")) << (log.Lines().empty() ? "" : log.Lines().back().text);
  const std::string evil = folder / "evil.wav";
  ASSERT_TRUE(speech.Say("-w " + evil + " --version", "en"));
  EXPECT_EQ(speech.Count(), 2);
  EXPECT_EQ(speech.LastSaid(), "-w " + evil + " --version");
  for (const char* name : {"speech-0001.wav", "speech-0002.wav"}) {
    const std::string file = folder / name;
    EXPECT_EQ(Head(file, 4), "RIFF") << name;
    EXPECT_GT(std::filesystem::file_size(file), 10000u) << name << ": a second of speech or more";
  }
  EXPECT_FALSE(std::filesystem::exists(evil)) << "the text reached the program as text, not as its options";
  EXPECT_TRUE(speech.Say("", "zh")) << "an empty text only stops";
  EXPECT_EQ(speech.Count(), 2);
}

}  // namespace
}  // namespace engine
