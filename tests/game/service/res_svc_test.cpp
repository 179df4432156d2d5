/*
 * Checks the resource service in a booted release scene: how short names turn into asset paths,
 * how repeated loads are counted, and where prefab instances are put. The service sits in front of
 * the resource manager, so the tests ask the service for an asset and then look at the manager's
 * cached item and its reference count. Instances are followed by their parent node, from the scene
 * node to the recycle pool and back. The last test takes the service away and shows templates
 * loading their assets without it.
 */
#include "game/service/res_svc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/scene_file.h"
#include "engine/ui/image.h"
#include "framework/resource/object_manager.h"
#include "framework/resource/resource_manager.h"
#include "game/app/game_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using Config::Enum::ImgType;
using engine::LogSeverity;

constexpr const char* kTipPrefab = "Assets/GameData/Prefabs/UIWnd/TipWnd.prefab";

class ResSvcTest : public GameFixture {
 protected:
  void SetUp() override {
    Boot(kReleaseScene);
    res = Service::ResSvc::Instance();
    ASSERT_NE(res, nullptr);
  }
  Service::ResSvc* res = nullptr;
};

TEST_F(ResSvcTest, ShortNamesBecomeAssetPaths) {
  engine::Sprite* sprite = res->LoadSprite("Assets/GameData/Images/UI/TipBg", ImgType::png);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Path(), "Assets/GameData/Images/UI/TipBg.png");
  // The same name with the other extension has no file; the path in the log proves that the
  // extension came from the enum.
  EXPECT_EQ(res->LoadSprite("Assets/GameData/Images/UI/TipBg", ImgType::jpg), nullptr);
  EXPECT_TRUE(log.Contains("Assets/GameData/Images/UI/TipBg.jpg"));

  engine::SceneObject* spark = res->InstantiateEffect("EF_Spark");
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->Name(), "EF_Spark");
  EXPECT_EQ(res->InstantiateEffect("EF_None"), nullptr);
  EXPECT_TRUE(log.Contains("ResouceLoad Fail :  Assets/GameData/Prefabs/Effect/EF_None.prefab", LogSeverity::Error));
}

// Asked for again, a sprite or a clip comes from the item kept for its name, each call counted by
// the resource manager as a load by path is; dropped from the cache, it is loaded by path anew.
TEST_F(ResSvcTest, RepeatedLoadsCountEveryCallAndSurviveADroppedItem) {
  using NoltFramework::ResFram::Manager::ResourceManager;
  ResourceManager& resources = *ResourceManager::Instance();
  // A sprite and a clip go through the same steps; the path is the manager's key for what the
  // short name loads.
  struct Case {
    std::string path;
    std::function<engine::Asset*()> load;
  } cases[] = {
      {"Assets/GameData/Images/UI/TipBg.png", [&] { return res->LoadSprite("Assets/GameData/Images/UI/TipBg", ImgType::png); }},
      {"Assets/GameData/Sounds/UI/Click.mp3", [&] { return res->LoadAudio("UI/Click.mp3"); }},
  };
  for (const Case& c : cases) {
    engine::Asset* first = c.load();
    ASSERT_NE(first, nullptr) << c.path;
    // Read as a starting point and not assumed to be 1, since the booted scene may hold the same
    // asset already.
    const int32_t count = resources.CachedItem(c.path)->RefCount();
    EXPECT_EQ(c.load(), first) << c.path;
    EXPECT_EQ(resources.CachedItem(c.path)->RefCount(), count + 1) << c.path;

    // The count is read once into n, because the item may be gone from the cache after the last
    // release. With a count of 2, two releases empty it.
    for (int32_t n = resources.CachedItem(c.path)->RefCount(); n > 0; --n) resources.ReleaseResouce(c.path, true);
    ASSERT_EQ(resources.CachedItem(c.path), nullptr) << c.path;
    engine::Asset* again = c.load();
    ASSERT_NE(again, nullptr) << c.path;
    // A count of 1 shows a new item that owes nothing to the old one. A service still holding the
    // dropped item would leave the cache without an entry here.
    EXPECT_EQ(resources.CachedItem(c.path)->RefCount(), 1) << c.path;
    // The kept item must have been replaced as well, so the next call finds the newly loaded
    // asset.
    EXPECT_EQ(c.load(), again) << c.path;
  }
}

TEST_F(ResSvcTest, InstancesGoUnderTheSceneNodeAndBackToThePool) {
  engine::SceneObject* tip = res->InstantiateObject(kTipPrefab);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->Parent(), world.Find("GameRoot/SceneTrs"));
  res->ReleaseObject(tip);
  EXPECT_EQ(tip->Parent(), world.Find("GameRoot/RecyclePoolTrs"));
  // The same pointer comes back: a released instance is reused, not built again, so whoever
  // released it must no longer hold on to it.
  EXPECT_EQ(res->InstantiateObject(kTipPrefab), tip);
}

TEST_F(ResSvcTest, TemplateAssetsComeThroughTheResourceManagerWhileTheServiceLives) {
  // The extra pair of braces makes "components" an array holding one object, which is why it is
  // indexed with [0] further down.
  const nlohmann::ordered_json image = {
      {"name", "img"},
      {"components",
       {{{"type", "Image"}, {"fields", {{"sprite", {{"asset", "Assets/GameData/Images/UI/Icon.png"}}}}}}}}};
  engine::SceneObject* fromBundle = engine::InstantiateTemplate(world, image, nullptr, "test");
  ASSERT_NE(fromBundle->GetComponent<engine::Image>()->sprite.Get(), nullptr);
  EXPECT_FALSE(log.Contains("cannot load the asset"));

  // With the service gone, files name project paths again (from the working directory).
  world.Destroy(world.Find("GameRoot"));
  // One step lets the destruction run its course, so the service is gone before the next template
  // is read.
  app.Step();
  nlohmann::ordered_json fromFile = image;
  // An absolute path does not depend on the directory the test is run from.
  const std::string absolute = std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Images/UI/Icon.png";
  fromFile["components"][0]["fields"]["sprite"]["asset"] = absolute;
  engine::SceneObject* loaded = engine::InstantiateTemplate(world, fromFile, nullptr, "test");
  engine::Sprite* sprite = loaded->GetComponent<engine::Image>()->sprite.Get();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Path(), absolute);
}

}  // namespace
}  // namespace GameData::Scripts::testing
