/*
 * Checks the player's state: properties that add up, switches that keep their first value, and the
 * character table with its lookups for sex and ring colour. The tests work on the shared
 * PlayerData instance, usually installing a table with Table and then starting a game with
 * InitPlayerData, which creates both event maps and fills the properties from that table. Before
 * that call the maps are null and changes are refused. Some tests need exactly that state, so each
 * must begin with fresh player data.
 */
#include "game/sys/player_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Model {
namespace {

using NoltFramework::Util::NoltLog;
using Severity = engine::LogSeverity;

class PlayerDataTest : public ::testing::Test {
 protected:
  void SetUp() override { NoltLog::InitEngine(); }
  /// Installs a character table of these characters.
  void Table(std::vector<Character> list) {
    auto table = std::make_shared<Characters>();
    table->characterList = std::move(list);
    player->SetCharacters(std::move(table));
  }
  // Copies the entries in map order, so that tests can compare order as well as values. The map
  // must exist, so call it after InitPlayerData.
  std::vector<std::pair<std::string, int32_t>> Properties() {
    return {player->PropertyEventDic()->begin(), player->PropertyEventDic()->end()};
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  // Initialised after runtime and log, as members are set up in the order they are declared.
  PlayerData* player = PlayerData::Instance();
};

TEST_F(PlayerDataTest, StartsWithTheDefaultsAndNoEventMaps) {
  EXPECT_EQ(player, PlayerData::Instance());
  EXPECT_FLOAT_EQ(player->bgmVolume, 0.1f);
  EXPECT_FLOAT_EQ(player->uiVolume, 0.2f);
  EXPECT_EQ(player->PropertyEventDic(), nullptr);
  EXPECT_EQ(player->SwitchEventDic(), nullptr);
  EXPECT_EQ(player->plotData, nullptr);
  EXPECT_EQ(player->characters, nullptr);
  EXPECT_EQ(player->charactersDic.Count(), 0u);
}

TEST_F(PlayerDataTest, NewGameSeedsEveryCharacterAndPropertyAtZeroInTableOrder) {
  Table({{"A", {"a", "1", "", {{"A-好感", 4}, {"勇气", 7}}}}, {"B", {"b", "0", "", {{"勇气", 1}}}}});
  player->InitPlayerData();
  // These changes are there to be lost: the second InitPlayerData must drop the switch and take 勇气
  // back from 3 to 0.
  player->SetSwitchEvent("s", "true");
  player->AddProperty("勇气", "3");

  player->InitPlayerData();
  // Each character's name is itself a property, followed by its listed ones. B lists 勇气 again,
  // which adds no second entry and leaves it in its first place, and the table's amounts 4, 7 and
  // 1 are not used.
  EXPECT_EQ(Properties(), (std::vector<std::pair<std::string, int32_t>>{{"A", 0}, {"A-好感", 0}, {"勇气", 0}, {"B", 0}}));
  EXPECT_EQ(player->SwitchEventDic()->Count(), 0u);
}

TEST_F(PlayerDataTest, NewGameWithoutATableLogsAndStartsEmpty) {
  player->InitPlayerData();
  ASSERT_NE(player->PropertyEventDic(), nullptr);
  EXPECT_EQ(player->PropertyEventDic()->Count(), 0u);
  EXPECT_EQ(player->SwitchEventDic()->Count(), 0u);
  EXPECT_TRUE(log.Contains("no character table", Severity::Error));
}

TEST_F(PlayerDataTest, AddPropertySumsAndLogsEachAmount) {
  Table({{"A", {"a", "1", "", {{"勇气", 0}, {"细心", 0}}}}});
  player->InitPlayerData();
  EXPECT_TRUE(player->AddProperty("勇气", "2"));
  EXPECT_TRUE(player->AddProperty("勇气", " -3 "));
  EXPECT_TRUE(player->AddProperty("细心", ""));
  // 0 + 2 - 3 gives -1: spaces around an amount are ignored, and an empty amount counts as 0. The
  // log line shows the amount as it was passed, spaces included.
  EXPECT_EQ(*player->PropertyEventDic()->Find("勇气"), -1);
  EXPECT_EQ(*player->PropertyEventDic()->Find("细心"), 0);
  EXPECT_TRUE(log.Contains("属性事件：勇气 => 2", Severity::Info));
  EXPECT_TRUE(log.Contains("属性事件：勇气 =>  -3 ", Severity::Info));
  EXPECT_FALSE(log.Contains("不存在该属性事件"));
  // Replacing a value keeps the key's place.
  EXPECT_EQ(Properties().front().first, "A");
  EXPECT_EQ(Properties()[1].first, "勇气");
}

TEST_F(PlayerDataTest, AddPropertyToAnUnknownIdLogsAndCreatesIt) {
  player->InitPlayerData();
  log.Clear();
  // An unknown id is logged as an error, but the call still succeeds and creates the property with
  // the amount as its value.
  EXPECT_TRUE(player->AddProperty("新属性", "5"));
  EXPECT_EQ(*player->PropertyEventDic()->Find("新属性"), 5);
  EXPECT_TRUE(log.Contains("不存在该属性事件：新属性", Severity::Error));
  EXPECT_TRUE(log.Contains("属性事件：新属性 => 5", Severity::Info));
}

TEST_F(PlayerDataTest, AddPropertyRejectsBadAmountsAndMissingMaps) {
  EXPECT_FALSE(player->AddProperty("勇气", "1"));
  EXPECT_TRUE(log.Contains("no properties before a new game", Severity::Error));

  Table({{"A", {"a", "1", "", {{"勇气", 0}}}}});
  player->InitPlayerData();
  log.Clear();
  // 2147483648 is one more than a 32-bit integer can hold, and +-1 has two signs.
  for (const char* bad : {"1.5", "x", "2147483648", "+-1"}) {
    EXPECT_FALSE(player->AddProperty("勇气", bad)) << bad;
    EXPECT_FALSE(player->AddProperty("没有", bad)) << bad;
  }
  EXPECT_EQ(*player->PropertyEventDic()->Find("勇气"), 0);
  EXPECT_FALSE(player->PropertyEventDic()->ContainsKey("没有"));
  // Four bad amounts for two ids give eight lines. The amount is checked before the id, so the
  // unknown id is neither reported nor created.
  EXPECT_EQ(log.Count("is not a 32-bit integer"), 8);
  EXPECT_FALSE(log.Contains("属性事件："));
  EXPECT_FALSE(log.Contains("不存在该属性事件"));

  // The sum wraps as 32-bit arithmetic does.
  player->AddProperty("勇气", "2147483647");
  player->AddProperty("勇气", "1");
  // 2147483647 + 1 comes out as -2147483648.
  EXPECT_EQ(*player->PropertyEventDic()->Find("勇气"), INT32_MIN);
}

TEST_F(PlayerDataTest, SwitchesKeepTheirFirstValueUntilTheNextGame) {
  EXPECT_FALSE(player->SetSwitchEvent("s", "true"));
  EXPECT_TRUE(log.Contains("no switches before a new game", Severity::Error));
  player->InitPlayerData();
  EXPECT_TRUE(player->SetSwitchEvent("s", "true"));
  // A second value is refused with false and the first one stays; only a new game or a replaced
  // map makes the id free again.
  EXPECT_FALSE(player->SetSwitchEvent("s", "false"));
  EXPECT_EQ(*player->SwitchEventDic()->Find("s"), "true");
  player->InitPlayerData();
  EXPECT_FALSE(player->SwitchEventDic()->ContainsKey("s"));
}

TEST_F(PlayerDataTest, LoadReplacesTheMapsWhole) {
  player->InitPlayerData();
  player->SetSwitchEvent("old", "1");
  PlayerData::SwitchDic switches;
  switches.Set("b", "x");
  switches.Set("a", "y");
  player->SetSwitchEventDic(std::move(switches));
  EXPECT_FALSE(player->SwitchEventDic()->ContainsKey("old"));
  // b was set before a and still comes first, so the order of a loaded map is kept.
  EXPECT_EQ(player->SwitchEventDic()->Entries().front().first, "b");
}

TEST_F(PlayerDataTest, SexAndRingColourComeFromTheTable) {
  // An entry is keyed by the full name and holds the short name, the sex code, the ring colour in
  // hex and the properties.
  Table({{"李", {"李", "0", "", {}}},
         {"危澜", {"危", "1", "FF7F27", {}}},
         {"王", {"王", "", "", {}}},
         {"无色", {"重", "1", "", {}}},
         {"有色", {"重", "1", "00FF00", {}}},
         {"坏色", {"坏", "1", "XYZ", {}}}});
  EXPECT_EQ(player->charactersDic.Count(), 6u);
  // Code 0 gives 女; 1, an empty code and a name that is not in the table all give 男.
  EXPECT_EQ(player->GetSexByName("李"), "女");
  EXPECT_EQ(player->GetSexByName("危澜"), "男");
  EXPECT_EQ(player->GetSexByName("王"), "男");
  EXPECT_EQ(player->GetSexByName("路人"), "男");

  // FF7F27 splits into 255, 127 and 39, each divided by 255, and the alpha is 1.
  engine::Color ring = player->GetNpcColor("危");
  EXPECT_FLOAT_EQ(ring.r, 1);
  EXPECT_FLOAT_EQ(ring.g, 127 / 255.0f);
  EXPECT_FLOAT_EQ(ring.b, 39 / 255.0f);
  EXPECT_FLOAT_EQ(ring.a, 1);
  const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(player->GetNpcColor("李"), grey);
  EXPECT_EQ(player->GetNpcColor("危澜"), grey);  // full names are not short names
  EXPECT_EQ(player->GetNpcColor("重"), grey);    // only the first entry with a short name counts
  // A colour that is present but cannot be parsed gives the clear colour, not the grey used when
  // there is none.
  EXPECT_EQ(player->GetNpcColor("坏"), engine::Color::Clear());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PlayerDataTest, RepeatedNamesKeepTheFirstEntry) {
  Table({{"李", {"李", "0", "", {}}}, {"李", {"木", "1", "", {}}}});
  EXPECT_EQ(player->charactersDic.Count(), 1u);
  EXPECT_EQ(player->GetSexByName("李"), "女");
  EXPECT_TRUE(log.Contains("names 李 twice", Severity::Error));
  // A null table is allowed and empties the lookup too, so no entry of the old table is found
  // afterwards.
  player->SetCharacters(nullptr);
  EXPECT_EQ(player->charactersDic.Count(), 0u);
  EXPECT_EQ(player->characters, nullptr);
}

}  // namespace
}  // namespace GameData::Scripts::Model
