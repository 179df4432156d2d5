/*
 * Turns the story's words into speech: SayLine and SayChoices each build one text and hand it to
 * Say, which strips the markup and speaks it in the current language.
 */
#include "game/service/voice_svc.h"

#include "game/model/interface_text.h"
#include "game/model/shown_text.h"
#include "game/service/preferences.h"
#include "game/service/story_language.h"

namespace GameData::Scripts::Service {

bool VoiceSvc::On() {
  const PrefsSvc* prefs = PrefsSvc::Instance();
  // Without a preferences service the voice is off.
  return prefs && prefs->Get().SelfVoicing;
}

void VoiceSvc::Say(std::string_view text) {
  if (On()) speech_.Say(Model::PlainText(text), StoryLanguage::Instance()->Current());
}

void VoiceSvc::SayLine(std::string_view speaker, std::string_view text) {
  if (!On()) return;
  std::string said = speaker.empty() ? "" : Model::SpeakerLabel(speaker, StoryLanguage::Instance()->Typography());
  said += text;
  Say(said);
}

void VoiceSvc::SayChoices(const std::vector<std::string>& choices) {
  if (!On() || choices.empty()) return;
  std::string said = Model::UiText("voice.choices");
  // k counts from 0, so the first choice is read as number 1.
  for (size_t k = 0; k < choices.size(); ++k) said += Model::UiText("voice.choice", {std::to_string(k + 1), choices[k]});
  Say(said);
}

}  // namespace GameData::Scripts::Service
