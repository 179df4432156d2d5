// libFuzzer target for the character table reader and the name index the game builds from it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/record/xml_codec.h"
#include "fuzz/fuzz_support.h"
#include "game/model/characters.h"
#include "game/sys/player_data.h"

// Runs without an engine::Runtime, so whatever state PlayerData keeps has to be undone by hand
// before the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  auto table = std::make_shared<GameData::Scripts::Model::Characters>();
  std::string error;
  if (!engine::rec::FromXmlString(nolt::fuzz::Text(data, size), *table, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  // Both strings are copied out while the table is still held here, because std::move below gives
  // it away; an empty list leaves them empty, as front() needs an element.
  std::string name, narrow;
  if (!table->characterList.empty()) {
    name = table->characterList.front().Name;
    narrow = table->characterList.front().characterInfo.Narrow;
  }
  GameData::Scripts::Model::PlayerData* player = GameData::Scripts::Model::PlayerData::Instance();
  player->SetCharacters(std::move(table));
  (void)player->GetSexByName(name);
  (void)player->GetNpcColor(narrow);
  // Takes this input's table back out.
  player->SetCharacters(nullptr);
  return 0;
}
