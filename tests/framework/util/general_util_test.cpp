/*
 * Covers random numbers, shuffled lists, screen shape, clipboard text, scene object helpers and
 * map lookup. The random tests repeat draws and check bounds or the set of values seen, not exact
 * sequences. PlatformUtilTest owns a runtime; its tests change the screen size or scene and then
 * call static helpers, which reach the current runtime by themselves. Tests that need no runtime,
 * or need its absence, use plain TEST cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/util/common_util.h"
#include "framework/util/extensions.h"
#include "framework/util/math_util.h"
#include "framework/util/resolution_check.h"

namespace NoltFramework::Util {
namespace {

using Framework::Util::MathUtil;

TEST(MathUtilTest, RanIntStaysInItsInclusiveRange) {
  // With equal bounds the result is fixed, and the null generator shows that a caller may pass
  // none.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(MathUtil::RanInt(3, 3, nullptr), 3);
  // The fixed seed makes the draws repeat from run to run; 600 draws over six values leave ample
  // room for each to come up.
  std::mt19937 ran(7);
  std::set<int32_t> seen;
  for (int i = 0; i < 600; ++i) {
    int32_t v = MathUtil::RanInt(1, 6, &ran);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u) << "both bounds, 6 included, come up";
  engine::LogCapture log;
  // With the bounds swapped, the first argument, 5, comes back and an error is logged.
  EXPECT_EQ(MathUtil::RanInt(5, 2, &ran), 5);
  EXPECT_TRUE(log.Contains("RanInt", engine::LogSeverity::Error));
}

TEST(MathUtilTest, TheSharedSourceStartsFromTheRuntimesSeed) {
  // Each call builds its own runtime and lets it go on return, so the next call starts from its
  // seed and not from where the last sequence stopped.
  auto draws = [](std::optional<uint32_t> seed) {
    engine::RuntimeOptions options;
    options.randomSeed = seed;
    engine::Runtime runtime(std::move(options));
    std::vector<uint32_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(MathUtil::SharedRandom()());
    return out;
  };
  EXPECT_EQ(draws(5), draws(5)) << "a seeded run repeats";
  EXPECT_NE(draws(5), draws(6));
  EXPECT_NE(draws(std::nullopt), draws(std::nullopt)) << "an unseeded run draws from the system's entropy";
}

TEST(MathUtilTest, PercentBoundsAndPicks) {
  // Seeding here keeps the count below the same from run to run: 2000 tries at 1 in 100 give about
  // 20 hits, well inside 0 to 100.
  MathUtil::SeedShared(11);
  int hitsAtZero = 0;
  for (int i = 0; i < 2000; ++i) {
    // Percent behaves like a roll from 0 to 99 that succeeds up to and including the argument, so
    // 99 cannot fail and -1 cannot succeed.
    EXPECT_TRUE(MathUtil::Percent(99));
    EXPECT_FALSE(MathUtil::Percent(-1));
    hitsAtZero += MathUtil::Percent(0) ? 1 : 0;
  }
  EXPECT_GT(hitsAtZero, 0);
  EXPECT_LT(hitsAtZero, 100) << "0 succeeds about one time in a hundred";

  const std::array<int, 3> values{4, 5, 6};
  std::set<int> picked;
  for (int i = 0; i < 300; ++i) picked.insert(MathUtil::GetRandomValueFrom<int>(values));
  EXPECT_EQ(picked, (std::set<int>{4, 5, 6}));
  engine::LogCapture log;
  EXPECT_EQ(MathUtil::GetRandomValueFrom<int>(std::span<const int>()), 0);
  EXPECT_EQ(ArrayUtil().GetRandomNumber({}), 0);
  EXPECT_EQ(log.Count("empty"), 2);
  const std::array<int32_t, 1> one{9};
  EXPECT_EQ(ArrayUtil().GetRandomNumber(one), 9);
}

TEST(ListUtilTest, RandomListIsAPermutationOfOneToCount) {
  EXPECT_TRUE(ListUtil::GetRandomList(0).empty());
  EXPECT_TRUE(ListUtil::GetRandomList(-3).empty());
  EXPECT_EQ(ListUtil::GetRandomList(1), std::vector<int32_t>{1});
  // A shuffle that never moves the last element forward would pass the permutation check, so the
  // 200 rounds also look for 3 in front.
  bool threeFirst = false;
  for (int i = 0; i < 200; ++i) {
    std::vector<int32_t> list = ListUtil::GetRandomList(3);
    std::vector<int32_t> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int32_t>{1, 2, 3}));
    threeFirst = threeFirst || list[0] == 3;
  }
  EXPECT_TRUE(threeFirst);
}

class PlatformUtilTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::Platform& platform = runtime.GetPlatform();
  engine::World& world = runtime.GetWorld();
};

TEST_F(PlatformUtilTest, ScreenShapeTable) {
  // The ratio is the longer side over the shorter, so portrait and landscape match: 2048/1536 =
  // 1.33 is a pad, 1920/1080 = 1.78 a phone, 2436/1125 = 2.17 the iPhone X shape. A square fits
  // none.
  struct Case {
    int width, height;
    bool pad, phone, iphoneX;
  } cases[] = {
      {1920, 1080, false, true, false}, {1080, 1920, false, true, false}, {2048, 1536, true, false, false},
      {2436, 1125, false, false, true}, {1000, 1000, false, false, false},
  };
  for (const Case& c : cases) {
    platform.SetScreenSize(c.width, c.height);
    EXPECT_EQ(ResolutionCheck::IsPadResolution(), c.pad) << c.width << "x" << c.height;
    EXPECT_EQ(ResolutionCheck::IsPhoneResolution(), c.phone) << c.width << "x" << c.height;
    EXPECT_EQ(ResolutionCheck::IsiPhoneXResolution(), c.iphoneX) << c.width << "x" << c.height;
  }
  platform.SetScreenSize(1080, 1920);
  EXPECT_FLOAT_EQ(ResolutionCheck::GetAspectRatio(), 1.7777778f);
  // 1.8 is 0.02 away from 1.7778 and accepted, 1.83 is 0.05 away and refused, so the tolerance
  // lies between.
  EXPECT_TRUE(ResolutionCheck::IsAspectRange(1.8f));
  EXPECT_FALSE(ResolutionCheck::IsAspectRange(1.83f));
}

TEST_F(PlatformUtilTest, CopyTextGoesToThePlatformClipboard) {
  EXPECT_TRUE(CommonUtil::CopyText("第一章"));
  EXPECT_EQ(platform.GetClipboardText(), "第一章");
  EXPECT_TRUE(StringUtil::CopyText("c2-p1"));
  EXPECT_EQ(platform.GetClipboardText(), "c2-p1");
  EXPECT_FALSE(CommonUtil::GetIsSimulator());
}

// PlatformUtilTest cannot be used here, as its runtime member would supply what must be absent.
TEST(PlatformUtilNoRuntimeTest, FailsWithALineInsteadOfCrashing) {
  engine::LogCapture log;
  EXPECT_FALSE(CommonUtil::CopyText("x"));
  EXPECT_EQ(ResolutionCheck::GetAspectRatio(), 0.0f);
  EXPECT_EQ(log.Count("no engine runtime"), 2);
}

class Marker : public engine::Component {
  NOLT_COMPONENT("Marker")
};

TEST_F(PlatformUtilTest, ShowHideOnObjectsAndComponents) {
  engine::SceneObject* obj = world.CreateObject("obj");
  auto* marker = obj->AddComponent<Marker>();
  Extension::SceneObjectExtension::Hide(marker);
  EXPECT_FALSE(obj->ActiveSelf());
  Extension::SceneObjectExtension::Show(marker);
  EXPECT_TRUE(obj->ActiveSelf());
  Extension::SceneObjectExtension::Hide(obj);
  EXPECT_FALSE(obj->ActiveSelf());
  Extension::SceneObjectExtension::Show(obj);
  EXPECT_TRUE(obj->ActiveSelf());

  engine::LogCapture log;
  Extension::SceneObjectExtension::Show(static_cast<engine::Component*>(nullptr));
  Extension::NodeExtension::SetLocalPosX(nullptr, 1);
  Extension::NodeExtension::AddChild(obj, nullptr);
  EXPECT_EQ(log.Count("null"), 3);
}

TEST_F(PlatformUtilTest, NodeCoordinatesIdentityAndAddChild) {
  using engine::Vec3;
  using Extension::NodeExtension;
  engine::SceneObject* node = world.CreateObject("node");
  node->SetLocalPosition({1, 2, 3});
  NodeExtension::SetLocalPosX(node, 9);
  EXPECT_EQ(node->LocalPosition(), Vec3(9, 2, 3));
  NodeExtension::SetLocalPosY(node, 8);
  NodeExtension::SetLocalPosZ(node, 7);
  EXPECT_EQ(node->LocalPosition(), Vec3(9, 8, 7));
  // A setter must leave the coordinate it does not name: here z stays 7.
  NodeExtension::SetLocalPosXY(node, 1, 1);
  EXPECT_EQ(node->LocalPosition(), Vec3(1, 1, 7));
  NodeExtension::SetLocalPosXZ(node, 2, 2);
  EXPECT_EQ(node->LocalPosition(), Vec3(2, 1, 2));
  NodeExtension::SetLocalPosYZ(node, 3, 3);
  EXPECT_EQ(node->LocalPosition(), Vec3(2, 3, 3));

  node->SetLocalScale({2, 2, 2});
  node->SetLocalEulerAngles({0, 0, 45});
  NodeExtension::Identity(node->AddComponent<Marker>());
  EXPECT_EQ(node->LocalPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(node->LocalScale(), Vec3(1, 1, 1));
  EXPECT_EQ(node->LocalEulerAngles(), Vec3(0, 0, 0));

  engine::SceneObject* parent = world.CreateObject("parent");
  parent->SetLocalPosition({10, 0, 0});
  engine::SceneObject* child = world.CreateObject("child");
  child->SetLocalPosition({4, 5, 0});
  // The child keeps its world position, so its local x becomes 4 - 10 = -6 under the parent at 10.
  NodeExtension::AddChild(parent, child);
  EXPECT_EQ(child->Parent(), parent);
  EXPECT_EQ(child->Position(), Vec3(4, 5, 0));
  EXPECT_EQ(child->LocalPosition(), Vec3(-6, 5, 0));
}

TEST(DictionaryExtensionTest, TryGetGivesTheEmptyValueForAMissingKey) {
  std::map<int, std::string> paths{{3, "Assets/GameData/Prefabs/UIWnd/PlotWnd.prefab"}};
  EXPECT_EQ(Extension::DictionaryExtension::TryGet(paths, 3), "Assets/GameData/Prefabs/UIWnd/PlotWnd.prefab");
  // A missing key gives an empty value of the mapped type, so "" for strings and null for
  // pointers.
  EXPECT_EQ(Extension::DictionaryExtension::TryGet(paths, 4), "");
  int target = 1;
  std::unordered_map<std::string, int*> pointers{{"a", &target}};
  EXPECT_EQ(Extension::DictionaryExtension::TryGet(pointers, std::string("a")), &target);
  EXPECT_EQ(Extension::DictionaryExtension::TryGet(pointers, std::string("b")), nullptr);
}

}  // namespace
}  // namespace NoltFramework::Util
