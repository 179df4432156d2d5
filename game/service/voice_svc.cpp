#include "game/service/voice_svc.h"

#include "engine/ui/text.h"
#include "game/service/preferences.h"

namespace GameData::Scripts::Service {
namespace {

/// text without its colour tags.
std::string Plain(std::string_view text) {
  std::string plain;
  for (size_t at = 0; at < text.size();) {
    const engine::ColourTag tag = engine::MatchColourTag(text.substr(at));
    if (tag.length > 0) {
      at += tag.length;
    } else {
      plain += text[at++];
    }
  }
  return plain;
}

}  // namespace

bool VoiceSvc::On() {
  const PrefsSvc* prefs = PrefsSvc::Instance();
  return prefs && prefs->Get().SelfVoicing;
}

void VoiceSvc::Say(std::string_view text) {
  if (On()) speech_.Say(Plain(text), kLanguage);
}

void VoiceSvc::SayLine(std::string_view speaker, std::string_view text) {
  if (!On()) return;
  std::string said(speaker);
  if (!said.empty()) said += "：";
  said += text;
  Say(said);
}

void VoiceSvc::SayChoices(const std::vector<std::string>& choices) {
  if (!On() || choices.empty()) return;
  std::string said = "选项。";
  for (size_t k = 0; k < choices.size(); ++k) said += std::to_string(k + 1) + "，" + choices[k] + "。";
  Say(said);
}

}  // namespace GameData::Scripts::Service
