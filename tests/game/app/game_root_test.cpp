/*
 * Boots the game on the project's scenes, or on edited copies of them, and checks what the root
 * sets up, fades and tears down. Tests read the state from three places: the driver's JSON dump,
 * the captured log and the singletons. Variants are made by changing the scene document before
 * BootDocument, as the root does its work in the first frame. A dump holds the log lines since the
 * previous dump, so the order of Dump calls decides which lines a check sees.
 */
#include "app/game_root.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/image.h"
#include "framework/resource/object_manager.h"
#include "framework/resource/res_frame_config.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/crc32.h"
#include "game/app/game_fixture.h"
#include "game/service/audio_svc.h"
#include "game/service/game_shell.h"
#include "game/sys/player_data.h"

namespace GameData::Scripts::testing {
namespace {

using engine::LogSeverity;
using NoltFramework::ResFram::Manager::ObjectManager;
using NoltFramework::ResFram::Manager::ResourceManager;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;

constexpr const char* kStartMenuPrefab = "Assets/GameData/Prefabs/UIWnd/StartMenuWnd.prefab";
constexpr const char* kTipPrefab = "Assets/GameData/Prefabs/UIWnd/TipWnd.prefab";

/// The scene's GameRoot object description, for variants of the project's scene.
Json& RootOf(Json& scene) { return scene["roots"][0]; }

// A scene to boot and whether it is the developer one. The flag predicts three things in the test:
// bundles are not the load source, the TestBtns controls exist, and EditorTestOn is true.
struct Mode {
  const char* scene;
  bool developer;
};

// Tells whether a list holds an equal element at any position, so a check does not depend on
// window order. Json is an ordered type whose objects compare in key order: the literal must name
// "kind" before "shown", as the dump does.
bool Contains(const Json& list, const Json& item) {
  for (const Json& x : list) {
    if (x == item) return true;
  }
  return false;
}

class BootTest : public GameFixture, public ::testing::WithParamInterface<Mode> {};

TEST_P(BootTest, OpensTheStartMenuWithItsMusicAndTheModesButtons) {
  Boot(GetParam().scene);
  EXPECT_EQ(NoltFramework::ResFram::ResFrameConfig::LoadFormAB(), !GetParam().developer);
  Json dump = Dump();
  EXPECT_EQ(dump["windows"], Json::parse(R"([{"kind": "StartMenuWnd", "shown": true}])"));
  EXPECT_EQ(dump["texts"]["StartMenuWnd/btnStart/Text"], "开始游戏");
  EXPECT_EQ(dump["texts"]["StartMenuWnd/btnLoad/Text"], "读取存档");
  // Both sides are booleans, so this one line demands the button text in the developer scene and
  // its absence in the release scene.
  EXPECT_EQ(dump["texts"].contains("StartMenuWnd/TestBtns/btn3/Text"), GetParam().developer);
  EXPECT_EQ(dump["audio"]["music"], Json::parse(R"({"clip": "StartMenuBgm", "loop": true, "playing": true,
                                                     "volume": 0.1, "mute": false})"));
  EXPECT_EQ(dump["audio"]["ui"]["volume"], 0.2);
  EXPECT_EQ(dump["audio"]["loop"], Json::parse(R"({"clip": "", "loop": true, "playing": false, "volume": 0.2,
                                                    "mute": false})"))
      << "the loop channel, at the interface volume";
  EXPECT_EQ(dump["mask"], Json::parse(R"({"alpha": 0.0, "blocksInput": false})"));
  // The boot says only that it loads the plot data: no warning, no error.
  for (const Json& line : dump["log"]) EXPECT_EQ(line["level"], "info") << line.dump();

  UIManager* ui = UIManager::Instance();
  EXPECT_EQ(ui->RegisteredPath(UIWndType::TipWnd), "Assets/GameData/Prefabs/UIWnd/TipWnd.prefab");
  EXPECT_EQ(ui->RegisteredPath(UIWndType::SetWnd), "Assets/GameData/Prefabs/UIWnd/SetWnd.prefab");
  EXPECT_FLOAT_EQ(ui->CanvasRate(), 100);
  GameRoot* root = GameRoot::Instance();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->wndRoot.Get(), world.Find("GameRoot/UIRoot/WndRoot"));
  EXPECT_EQ(GameShell::Current(), static_cast<GameShell*>(root)) << "the game reaches the root as its shell";
  EXPECT_EQ(GameShell::EditorTestOn(), GetParam().developer);
  const Model::PlayerData* player = Model::PlayerData::Instance();
  ASSERT_NE(player->characters, nullptr) << "the character table was read last";
  EXPECT_TRUE(player->charactersDic.ContainsKey("危澜"));
  // The resource cache is keyed by the CRC-32 of the asset path, so the lookup hashes the path
  // instead of passing the string.
  EXPECT_GT(ResourceManager::Instance()->RefrenceResouceItemDic().count(
                NoltFramework::Util::Crc32::GetCrc32("Assets/GameData/Images/UI/Button.png")),
            0u)
      << "the template's sprites came through the resource manager";
}

// The lambda names the two instances Developer and Release, which then appear in test names and
// filters in place of an index.
INSTANTIATE_TEST_SUITE_P(Modes, BootTest,
                         ::testing::Values(Mode{kReleaseScene, false}, Mode{kDeveloperScene, true}),
                         [](const auto& info) { return std::string(info.param.developer ? "Developer" : "Release"); });

class GameRootTest : public GameFixture {};

// Puts a TipWnd under WndRoot before the boot. The root later tries to register its own, finds the
// kind taken and logs that, and ShowWnd then works on the placed object.
TEST_F(GameRootTest, WindowsPlacedInTheSceneRegisterBeforeTheRootsOwn) {
  Json scene = ReadProjectJson(kReleaseScene);
  Json& uiRoot = RootOf(scene)["children"][0];
  // The edit below relies on UIRoot being the first child of GameRoot; the assertion stops the
  // test if the scene file is rearranged.
  ASSERT_EQ(uiRoot["name"], "UIRoot");
  for (Json& child : uiRoot["children"]) {
    if (child["name"] == "WndRoot") child["children"] = {ReadProjectJson(kTipPrefab)};
  }
  BootDocument(scene);
  engine::SceneObject* placed = world.Find("GameRoot/UIRoot/WndRoot/TipWnd");
  ASSERT_NE(placed, nullptr);
  // The boot leaves the placed window hidden, so the later ActiveSelf check proves that ShowWnd
  // turned on this very object.
  EXPECT_FALSE(placed->ActiveSelf());
  EXPECT_TRUE(log.Contains("TipWnd 窗口已注册...", LogSeverity::Info)) << "the root's own registration came second";
  UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {std::string("你好")});
  EXPECT_TRUE(placed->ActiveSelf());
  EXPECT_EQ(Dump()["texts"]["TipWnd/txtTip"], "你好");
}

// Removes one service and the mask node together. Each loss must be logged as an error, and the
// start menu must still be shown.
TEST_F(GameRootTest, AMissingPartIsReportedAndTheRestBoots) {
  Json scene = ReadProjectJson(kReleaseScene);
  Json& components = RootOf(scene)["components"];
  for (auto it = components.begin(); it != components.end(); ++it) {
    if ((*it)["type"] == "TimerSvc") {
      components.erase(it);
      // Erasing invalidates the iterator, so the loop has to end here before it is advanced.
      break;
    }
  }
  Json& uiChildren = RootOf(scene)["children"][0]["children"];
  uiChildren.erase(uiChildren.size() - 1);  // imgMask
  BootDocument(scene);
  EXPECT_TRUE(log.Contains("the scene has no TimerSvc; its boot step was skipped", LogSeverity::Error));
  EXPECT_TRUE(log.Contains("no node \"UIRoot/imgMask\"", LogSeverity::Error));
  EXPECT_EQ(Dump()["windows"][0]["shown"], true);

  bool ran = false;
  // The callback runs inside the call: no frame is stepped between it and the check, in spite of
  // the 2 seconds asked for.
  GameRoot::Instance()->DurationHideWnd([&] { ran = true; }, 2);
  EXPECT_TRUE(ran) << "without a mask the game goes on at once";
}

TEST_F(GameRootTest, StartFadesToOpaqueBlockingTapsThenReleasesThemAndStartsTheGame) {
  Boot(kReleaseScene);
  Run("tap StartMenuWnd/btnStart");
  Wait(1);
  Json mid = Dump()["mask"];
  EXPECT_GT(mid["alpha"].get<float>(), 0.3f);
  EXPECT_LT(mid["alpha"].get<float>(), 1.0f);
  EXPECT_EQ(mid["blocksInput"], true);
  // The driver accepts this tap, otherwise Run would fail the test. What blocks it is the mask,
  // seen through the absence of any log line from the button.
  Run("tap StartMenuWnd/btnLoad");
  EXPECT_FALSE(log.Contains("SetWnd")) << "the tap during the fade reached no button";
  EXPECT_FALSE(log.Contains("a new game was asked for"));

  // The fade ends opaque and the new game begins: the chapter intro opens on the first book,
  // and its own fade clears the mask.
  Wait(1.1f);
  Json started = Dump();
  EXPECT_EQ(started["story"]["plot"], "c1-p1");
  EXPECT_TRUE(Contains(started["windows"], Json::parse(R"({"kind": "TypeWritingWnd", "shown": true})")))
      << started["windows"].dump();
  EXPECT_TRUE(Contains(started["windows"], Json::parse(R"({"kind": "StartMenuWnd", "shown": false})")));
  Wait(0.6f);
  EXPECT_EQ(Dump()["mask"], Json::parse(R"({"alpha": 0.0, "blocksInput": false})"));
}

// Showing starts at alpha 1 and falls to 0, hiding starts at 0 and rises to 1. The dumps taken
// before any Wait prove that the starting value is set by the call itself and not by the next
// frame.
TEST_F(GameRootTest, FadesStartFromTheirEndsAndCompleteAlone) {
  Boot(kReleaseScene);
  GameRoot* root = GameRoot::Instance();
  root->DurationShowWnd(0.5f);
  EXPECT_EQ(Dump()["mask"], Json::parse(R"({"alpha": 1.0, "blocksInput": true})"));
  EXPECT_TRUE(root->IsMaskShown());
  Wait(0.5f);
  EXPECT_EQ(Dump()["mask"], Json::parse(R"({"alpha": 0.0, "blocksInput": false})"));
  EXPECT_FALSE(root->IsMaskShown());

  // No callback is given, so the fade has to finish without one. It ends opaque yet no longer
  // blocks input, which means alpha alone does not tell whether taps get through.
  root->DurationHideWnd(nullptr, 1);
  EXPECT_EQ(Dump()["mask"]["alpha"], 0.0);
  Wait(1);
  Json dump = Dump();
  EXPECT_EQ(dump["mask"], Json::parse(R"({"alpha": 1.0, "blocksInput": false})"));
  // The dump two lines up emptied the log, so this covers the second fade alone.
  EXPECT_TRUE(dump["log"].empty()) << dump["log"].dump();
}

// Closing the start menu first leaves its object in the pool, where it still uses the template.
// Destroying the root must empty the pool before the resource cache, or the template would still
// have a user when that cache is cleared.
TEST_F(GameRootTest, DestroyingTheRootClearsTheObjectCacheThenTheResourceCache) {
  Boot(kReleaseScene);
  UIManager::Instance()->CloseWnd(UIWndType::StartMenuWnd, false);
  // Both caches use this CRC of the template path as key, so one value serves to query the pool
  // and the resource table.
  const uint32_t crc = NoltFramework::Util::Crc32::GetCrc32(kStartMenuPrefab);
  ASSERT_EQ(ObjectManager::Instance()->PooledCount(crc), 1u);
  world.Destroy(world.Find("GameRoot"));
  app.Step();
  EXPECT_EQ(GameShell::Current(), nullptr) << "the shell goes with its root";
  EXPECT_FALSE(GameShell::EditorTestOn());
  EXPECT_EQ(ObjectManager::Instance()->PooledCount(crc), 0u);
  EXPECT_EQ(ResourceManager::Instance()->RefrenceResouceItemDic().count(crc), 0u)
      << "the template lost its last user with the pooled window and was dropped";
}

}  // namespace
}  // namespace GameData::Scripts::testing
