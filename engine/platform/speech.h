#pragma once
// Text spoken aloud, for players who cannot read the screen. On the desktop a speech program
// speaks it: espeak-ng, or speech-dispatcher's spd-say where espeak-ng is missing. The program is
// started directly (no shell) and gets the text on its standard input, so no text can change what
// runs or how. A new utterance stops the one still speaking. In the browser the page's speech
// synthesis speaks.
//
// With an output folder (tests, machines without a sound device; NOLT_SPEECH_DIR by default) every
// utterance is written there as a WAV file, "speech-0001.wav", "speech-0002.wav", …, by espeak-ng,
// and the call waits until it is written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Speech {
 public:
  /// Speaks through the first speech program found; outputFolder non-empty writes WAV files there.
  explicit Speech(std::string outputFolder);
  /// The output folder of $NOLT_SPEECH_DIR, none when it is not set.
  Speech();
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  /// Stops what is being said and says text in the voice of language ("zh", "en"; another
  /// language speaks in the program's default voice). False when nothing could speak it: the
  /// first such failure is logged with its reason, later ones are not (a missing program stays
  /// missing). Empty text only stops.
  bool Say(std::string_view text, std::string_view language);
  /// Stops what is being said.
  void Stop();

  /// The last text given to Say ("" before any).
  const std::string& LastSaid() const { return lastSaid_; }
  /// Utterances spoken (or written) so far.
  int64_t Count() const { return count_; }

 private:
  bool SayWith(const std::vector<std::string>& command, std::string_view text, bool wait, std::string* why);
  void Reap(bool wait);

  std::string outputFolder_;
  std::string lastSaid_;
  int64_t count_ = 0;
  bool failureLogged_ = false;
  /// Speech programs started and not yet reaped; the last one may still speak.
  std::vector<int> children_;
};

/// The voice espeak-ng has for a language ("zh" → "cmn"); "" for the program's default.
std::string EspeakVoice(std::string_view language);

}  // namespace engine
