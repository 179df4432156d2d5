#pragma once
// The player's state that the story branches on — switches (text, set once per game) and
// properties (whole numbers, added to) — with the loaded plot data, the character table and the
// start-up volumes. Main thread only.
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
#include "game/model/plot_data.h"

namespace GameData::Scripts::Model {

/// A map that enumerates its entries in the order their keys were first added; replacing a
/// value keeps the key's place. Keys are compared exactly.
template <class V>
class OrderedDic {
 public:
  using Entry = std::pair<std::string, V>;

  /// The value under key, or null.
  V* Find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* Find(const std::string& key) const { return const_cast<OrderedDic*>(this)->Find(key); }
  /// Whether key has an entry.
  bool ContainsKey(const std::string& key) const { return index_.contains(key); }
  /// Adds key → value when key is absent; false, and nothing changed, when it is there.
  bool TryAdd(const std::string& key, V value) {
    if (index_.contains(key)) return false;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return true;
  }
  /// Stores value under key: replaces the value of a present key, appends an absent one.
  void Set(const std::string& key, V value) {
    if (V* held = Find(key)) {
      *held = std::move(value);
    } else {
      TryAdd(key, std::move(value));
    }
  }
  /// Number of entries.
  size_t Count() const { return entries_.size(); }
  /// Removes every entry.
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  /// The entries in the order their keys were first added.
  const std::vector<Entry>& Entries() const { return entries_; }
  /// Iteration over Entries().
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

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

  /// The properties; null before the first new game or load.
  PropertyDic* PropertyEventDic() { return propertyEventDic_ ? &*propertyEventDic_ : nullptr; }
  /// Replaces the properties whole (a load does).
  void SetPropertyEventDic(PropertyDic dic) { propertyEventDic_ = std::move(dic); }
  /// The switches; null before the first new game or load.
  SwitchDic* SwitchEventDic() { return switchEventDic_ ? &*switchEventDic_ : nullptr; }
  /// Replaces the switches whole (a load does).
  void SetSwitchEventDic(SwitchDic dic) { switchEventDic_ = std::move(dic); }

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

 private:
  std::optional<PropertyDic> propertyEventDic_;
  std::optional<SwitchDic> switchEventDic_;
};

}  // namespace GameData::Scripts::Model
