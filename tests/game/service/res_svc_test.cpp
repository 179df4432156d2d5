/*
 * Checks how the resource service turns short names into assets, where it places instances in the
 * scene and how it takes them back for reuse. A release scene is booted before each test, because
 * the service and the scene nodes it parents objects to come with it. The last test then removes
 * the service and shows that templates can still load their sprites, by file path.
 */
#include "game/service/res_svc.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/scene_file.h"
#include "engine/ui/image.h"
#include "framework/resource/object_manager.h"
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
  // The type supplies the extension: the same name with jpg asks for TipBg.jpg, which fails and is
  // named in the log.
  EXPECT_EQ(res->LoadSprite("Assets/GameData/Images/UI/TipBg", ImgType::jpg), nullptr);
  EXPECT_TRUE(log.Contains("Assets/GameData/Images/UI/TipBg.jpg"));

  engine::SceneObject* spark = res->InstantiateEffect("EF_Spark");
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->Name(), "EF_Spark");
  EXPECT_EQ(res->InstantiateEffect("EF_None"), nullptr);
  EXPECT_TRUE(log.Contains("ResouceLoad Fail :  Assets/GameData/Prefabs/Effect/EF_None.prefab", LogSeverity::Error));
}

TEST_F(ResSvcTest, InstancesGoUnderTheSceneNodeAndBackToThePool) {
  engine::SceneObject* tip = res->InstantiateObject(kTipPrefab);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->Parent(), world.Find("GameRoot/SceneTrs"));
  res->ReleaseObject(tip);
  EXPECT_EQ(tip->Parent(), world.Find("GameRoot/RecyclePoolTrs"));
  // Getting the same pointer back proves that the released instance was reused rather than a
  // second one built, so a caller must not go on using an object after releasing it.
  EXPECT_EQ(res->InstantiateObject(kTipPrefab), tip);
}

TEST_F(ResSvcTest, TemplateAssetsComeThroughTheResourceManagerWhileTheServiceLives) {
  const nlohmann::ordered_json image = {
      {"name", "img"},
      {"components",
       {{{"type", "Image"}, {"fields", {{"sprite", {{"asset", "Assets/GameData/Images/UI/Icon.png"}}}}}}}}};
  engine::SceneObject* fromBundle = engine::InstantiateTemplate(world, image, nullptr, "test");
  ASSERT_NE(fromBundle->GetComponent<engine::Image>()->sprite.Get(), nullptr);
  EXPECT_FALSE(log.Contains("cannot load the asset"));

  // With the service gone, files name project paths again (from the working directory).
  world.Destroy(world.Find("GameRoot"));
  // A frame is run after the destroy, before the second template is loaded without the service.
  app.Step();
  nlohmann::ordered_json fromFile = image;
  // An absolute path keeps this load independent of the directory the test is started from.
  const std::string absolute = std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Images/UI/Icon.png";
  fromFile["components"][0]["fields"]["sprite"]["asset"] = absolute;
  engine::SceneObject* loaded = engine::InstantiateTemplate(world, fromFile, nullptr, "test");
  engine::Sprite* sprite = loaded->GetComponent<engine::Image>()->sprite.Get();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Path(), absolute);
}

}  // namespace
}  // namespace GameData::Scripts::testing
