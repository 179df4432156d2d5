/*
 * Holds the state the story branches on: one dictionary of properties and one of switches, each in
 * an optional that stays empty until a new game or a load fills it. The writers test that optional
 * before they touch the dictionary. InitPlayerData seeds the properties from the character table,
 * so the table has to be installed before a new game starts.
 */
#include "game/sys/player_data.h"

#include "framework/util/color_utils.h"
#include "framework/util/nolt_log.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Model {

using NoltFramework::Util::NoltLog;

void PlayerData::InitPlayerData() {
  // emplace puts a fresh, empty dictionary in place of the old one, so nothing of an earlier game
  // carries over. Both come before the table check, so they exist even without characters.
  switchEventDic_.emplace();
  propertyEventDic_.emplace();
  if (!characters) {
    NoltLog::LogError("PlayerData.InitPlayerData: no character table is loaded; the new game starts without properties");
    return;
  }
  for (const Character& character : characters->characterList) {
    propertyEventDic_->Set(character.Name, 0);
    for (const Property& property : character.characterInfo.propertyList) propertyEventDic_->Set(property.Id, 0);
  }
}

bool PlayerData::AddProperty(const std::string& key, std::string_view value) {
  if (!propertyEventDic_) {
    NoltLog::LogError("PlayerData.AddProperty: no properties before a new game or a load; " + key + " is unchanged");
    return false;
  }
  std::optional<int32_t> amount = value.empty() ? 0 : NoltFramework::Util::TextUtil::ParseInt32(value);
  if (!amount) {
    NoltLog::LogError("PlayerData.AddProperty: the amount \"" + std::string(value) + "\" for " + key +
                      " is not a 32-bit integer; the property is unchanged");
    return false;
  }
  int32_t* current = propertyEventDic_->Find(key);
  if (!current) NoltLog::LogError("不存在该属性事件：" + key);
  int32_t held = current ? *current : 0;
  // Adding as unsigned keeps an overflow defined: 2147483647 plus 1 gives -2147483648.
  propertyEventDic_->Set(key, static_cast<int32_t>(static_cast<uint32_t>(held) + static_cast<uint32_t>(*amount)));
  NoltLog::Log("属性事件：" + key + " => " + std::string(value));
  return true;
}

bool PlayerData::SetSwitchEvent(const std::string& key, const std::string& value) {
  if (!switchEventDic_) {
    NoltLog::LogError("PlayerData.SetSwitchEvent: no switches before a new game or a load; " + key + " is not set");
    return false;
  }
  return switchEventDic_->TryAdd(key, value);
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
  return info && info->Sex == "0" ? "女" : "男";
}

engine::Color PlayerData::GetNpcColor(const std::string& name) const {
  for (const auto& [characterName, info] : charactersDic) {
    if (info.Narrow != name) continue;
    // The first match decides: an empty colour ends the search with grey, even if a later
    // character has the same short name.
    if (info.Color.empty()) break;
    return NoltFramework::Util::ColorUtils::HexRGB2Color(info.Color);
  }
  return {0.5f, 0.5f, 0.5f, 1};
}

}  // namespace GameData::Scripts::Model
