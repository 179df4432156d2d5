#pragma once
// Self-voicing: while the player's preference is on, each new line with its speaker, each
// narration and each set of choices is read aloud (engine::Speech: espeak-ng or speech-dispatcher,
// the browser's speech synthesis), in the voice of the language played in (StoryLanguage), with
// the colour markup left out. A
// new text stops the one still being read.
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/speech.h"
#include "framework/util/singleton.h"

namespace GameData::Scripts::Service {

class VoiceSvc : public NoltFramework::Util::Singleton<VoiceSvc> {
 public:
  /// Reads text when self-voicing is on (PrefsSvc); nothing otherwise. Colour tags are dropped.
  void Say(std::string_view text);
  /// A line: its speaker, then the text.
  void SayLine(std::string_view speaker, std::string_view text);
  /// The choices offered, numbered as their keys.
  void SayChoices(const std::vector<std::string>& choices);
  /// Stops what is being read.
  void Stop() { speech_.Stop(); }
  /// What was read last ("" before anything).
  const std::string& LastSaid() const { return speech_.LastSaid(); }
  /// Whether self-voicing is on.
  static bool On();

 private:
  engine::Speech speech_;
};

}  // namespace GameData::Scripts::Service
