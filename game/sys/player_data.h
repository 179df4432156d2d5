#pragma once
// The player's data: the story's state (its switches — text, set once per game — and properties —
// whole numbers, added to — among the rest, stepped by the story model), the loaded plot data,
// the character table and the start-up volumes. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "framework/util/singleton.h"
#include "game/model/characters.h"
#include "game/model/ordered_dic.h"
#include "game/model/plot_data.h"
#include "game/model/story_state.h"

namespace GameData::Scripts::Model {

class PlayerData : public NoltFramework::Util::Singleton<PlayerData> {
 public:
  using PropertyDic = OrderedDic<int32_t>;
  using SwitchDic = OrderedDic<std::string>;

  /// The plot data: set at boot, replaced by the plot text converter. Null until loaded.
  std::shared_ptr<PlotData> plotData;
  /// The characters by Name, in table order (SetCharacters fills it).
  OrderedDic<CharacterInfo> charactersDic;
  float bgmVolume = 0.1f;
  float uiVolume = 0.2f;
  /// The character table; null until read.
  std::shared_ptr<Characters> characters;

  /// The story's state, which the story model steps (PlotSys) and a save writes.
  StoryState story;

  /// The properties; null before the first new game or load.
  PropertyDic* PropertyEventDic() { return story.started ? &story.properties : nullptr; }
  /// Replaces the properties whole.
  void SetPropertyEventDic(PropertyDic dic) {
    story.properties = std::move(dic);
    story.started = true;
  }
  /// The switches; null before the first new game or load.
  SwitchDic* SwitchEventDic() { return story.started ? &story.switches : nullptr; }
  /// Replaces the switches whole.
  void SetSwitchEventDic(SwitchDic dic) {
    story.switches = std::move(dic);
    story.started = true;
  }

  /// A new game: no switches, and every character name and every property id the character table
  /// lists at 0, in table order. Without a table: an error line and both maps empty.
  void InitPlayerData();
  /// Adds the signed decimal amount (white space around it allowed; an empty text counts as 0) to the property and
  /// logs "属性事件：" + key + " => " + value. A key the map lacks logs "不存在该属性事件：" + key
  /// and starts at 0. False with an error line, nothing changed, for an amount that is not a 32-bit
  /// integer or before the first new game or load. The sum wraps as 32-bit arithmetic does.
  bool AddProperty(const std::string& key, std::string_view value);
  /// The rule every writer of switches follows: stores value only when the switch is not set yet.
  /// True when it stored; false when the switch already had a value, or (with an error line)
  /// before the first new game or load.
  bool SetSwitchEvent(const std::string& key, const std::string& value);

  /// Installs the character table: characters = table, charactersDic = its Names → infos in table
  /// order. A repeated Name logs an error and keeps the first; a null table empties the dictionary.
  void SetCharacters(std::shared_ptr<Characters> table);
  /// "女" when the character's Sex is exactly "0", else "男" (names not in the table included).
  std::string GetSexByName(const std::string& name) const;
  /// The ring colour of the first character in table order whose Narrow is name; grey
  /// (0.5, 0.5, 0.5, 1) when none has that short name or its Color is empty.
  engine::Color GetNpcColor(const std::string& name) const;
};

}  // namespace GameData::Scripts::Model
