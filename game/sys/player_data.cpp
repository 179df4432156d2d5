/*
 * Keeps the player's data in step with the story model and answers lookups about characters.
 * Switch and property writes go on to the model's own functions, which work on the story state
 * held here; the lookups read charactersDic and fall back to a default for a name it lacks.
 */
#include "game/sys/player_data.h"

#include "framework/util/color_utils.h"
#include "framework/util/nolt_log.h"
#include "game/model/story.h"

namespace GameData::Scripts::Model {

using NoltFramework::Util::NoltLog;

void PlayerData::InitPlayerData() { ResetEvents(story, characters.get()); }

bool PlayerData::AddProperty(const std::string& key, std::string_view value) {
  return Model::AddProperty(story, key, value);
}

bool PlayerData::SetSwitchEvent(const std::string& key, const std::string& value) {
  return SetSwitch(story, key, value);
}

void PlayerData::SetCharacters(std::shared_ptr<Characters> table) {
  characters = std::move(table);
  charactersDic.Clear();
  if (!characters) return;
  for (const Character& character : characters->characterList) {
    if (!charactersDic.TryAdd(character.Name, character.characterInfo)) {
      NoltLog::LogError("PlayerData.SetCharacters: the character table names " + character.Name +
                        " twice; the first entry is kept");
    }
  }
}

std::string PlayerData::GetSexByName(const std::string& name) const {
  const CharacterInfo* info = charactersDic.Find(name);
  return info && info->Sex == "0" ? "女" : "男";  // untranslated: portrait names
}

engine::Color PlayerData::GetNpcColor(const std::string& name) const {
  for (const auto& [characterName, info] : charactersDic) {
    if (info.Narrow != name) continue;
    // The first character with this Narrow decides: an empty Color ends the search with grey, even
    // if a later entry with the same Narrow has a colour.
    if (info.Color.empty()) break;
    return NoltFramework::Util::ColorUtils::HexRGB2Color(info.Color);
  }
  return {0.5f, 0.5f, 0.5f, 1};
}

}  // namespace GameData::Scripts::Model
