#pragma once
// The interface's words: the start menu, the settings, the tips, the questions, the history's and
// the top bar's labels, the cards' words, the terminal's and self-voicing's words. They live in a
// table per language keyed by name ("settings.close", "tip.save_failed"), the same StringTable
// record as the story's translations: Assets/GameData/Data/Xml/Interface/<language>.xml, packed
// into Assets/GameData/Data/Binary/Interface_<language>.bytes. The source language's table
// (zh.xml) is also built into the programs, so a tip about broken bundles, the tools and the
// model's own texts never wait for a bundle; another language's entry carries the hash of the
// source text it translates (SourceHash), and a missing or stale one shows the source text.
//
// A text may hold numbered places, "{1}", "{2}", that the caller fills (UiText(key, {a, b})).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/model/string_table.h"

namespace GameData::Scripts::Model {

/// The interface's words in one language, over the source language's.
class InterfaceText {
 public:
  /// The source language's words alone.
  InterfaceText();
  /// The words of table's language, over the source's.
  explicit InterfaceText(const StringTable& table);

  const std::string& Language() const { return language_; }
  /// The text of key: the language's translation when it is made from the current source text,
  /// else the source text (one log line the first time for each key), else the key itself (an
  /// error line the first time: the code names a key the source table lacks).
  const std::string& Text(std::string_view key) const;

 private:
  std::string language_;
  std::unordered_map<std::string, std::string> source_;
  std::unordered_map<std::string, std::string> translated_;
  mutable std::set<std::string, std::less<>> told_;
};

/// The source language's table, built into the programs.
const StringTable& SourceInterfaceTable();

/// The words every view shows: those installed last, the source language's until then.
const InterfaceText& Interface();
/// Makes text the words every view shows (null: the source language's again); the game's
/// language service installs them, and removes them when its run ends.
void InstallInterface(std::shared_ptr<const InterfaceText> text);
/// Counts InstallInterface calls, so a label can tell the words changed since it was set.
uint64_t InterfaceGeneration();

/// Interface().Text(key).
const std::string& UiText(std::string_view key);
/// The text of key with its places "{1}", "{2}", … filled with args in order.
std::string UiText(std::string_view key, std::initializer_list<std::string_view> args);

}  // namespace GameData::Scripts::Model
