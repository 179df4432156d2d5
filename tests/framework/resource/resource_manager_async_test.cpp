/*
 * Drives asynchronous loading one simulated frame at a time and checks who is served, in which
 * order and in which frame. A test queues requests by priority, starts the loading routine, steps
 * frames, then compares the recorded deliveries with the manager's pending dictionary, its queues
 * and the reference counts. Requests may be queued before the routine starts, but an asset that is
 * not cached yet is delivered only once frames run.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "framework/resource/resource_fixture.h"
#include "framework/util/crc32.h"

namespace NoltFramework::ResFram::testing {
namespace {

using Item::LoadResPriority;
using Util::Crc32;

constexpr LoadResPriority kHigh = LoadResPriority::RES_HIGHT;
constexpr LoadResPriority kMiddle = LoadResPriority::RES_MIDDLE;
constexpr LoadResPriority kSlow = LoadResPriority::RES_SLOW;

std::string PathOf(const std::string& name) { return "Assets/GameData/Data/" + name + ".txt"; }

/// One delivered callback: what it was given and the frame it ran in.
struct Delivery {
  std::string path;
  engine::Asset* asset;
  std::string tag;
  int64_t frame;
};

// SetUp gives each asset its own short name as content, so a test can tell from the text alone
// which asset arrived.
class ResourceAsyncTest : public ResourceFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c", "d", "e", "h", "m"}) AddAsset("data", PathOf(name), name);
    Build();
  }

  /// A plain request whose callback records its delivery under tag (param1).
  void Request(const std::string& name, LoadResPriority priority, const std::string& tag = "") {
    // The tag travels as param1 and falls back to the asset name. It is wrapped in std::string
    // because the any_cast in the callback needs exactly that type; a const char* stored in the
    // any would make it throw.
    rm.AsyncLoadResource(
        PathOf(name),
        [this](const std::string& path, engine::Asset* asset, const std::any& p1, const std::any&, const std::any&) {
          delivered.push_back({path, asset, std::any_cast<std::string>(p1), runtime.GetClock().FrameCount()});
        },
        priority, false, std::string(tag.empty() ? name : tag));
  }
  std::vector<std::string> Tags() const {
    std::vector<std::string> tags;
    for (const Delivery& d : delivered) tags.push_back(d.tag);
    return tags;
  }
  /// Runs frames until n callbacks have arrived (at most 40 frames).
  void FramesUntil(size_t n) {
    // The cap of 40 frames turns a callback that never comes into a failed assertion in the test
    // instead of an endless loop.
    for (int i = 0; i < 40 && delivered.size() < n; ++i) Frames(1);
  }

  std::vector<Delivery> delivered;
};

TEST_F(ResourceAsyncTest, RequestsForOneAssetMergeIntoOneLoad) {
  StartRoutine();
  Request("a", kSlow, "first");
  Request("a", kHigh, "second");
  EXPECT_EQ(rm.LoadingAssetDic().size(), 1u);
  EXPECT_EQ(rm.LoadingAssetList(kSlow).size(), 1u) << "the first request's priority stands";
  EXPECT_TRUE(rm.LoadingAssetList(kHigh).empty());
  // The second request adds its callback to the entry already waiting in the slow queue, and its
  // own high priority has no effect.
  EXPECT_EQ(rm.LoadingAssetList(kSlow).front()->callBackList.size(), 2u);

  FramesUntil(2);
  ASSERT_EQ(Tags(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(delivered[0].frame, delivered[1].frame);
  EXPECT_EQ(delivered[0].asset, delivered[1].asset);
  ASSERT_NE(delivered[0].asset, nullptr);
  EXPECT_EQ(delivered[0].path, PathOf("a"));
  EXPECT_EQ(delivered[0].asset->As<engine::TextAsset>()->Text(), "a");
  // One load, but each delivered callback takes a reference, so two callbacks leave a count of 2.
  EXPECT_EQ(Count(PathOf("a")), 2);
  EXPECT_TRUE(rm.LoadingAssetDic().empty());
}

TEST_F(ResourceAsyncTest, ACachedAssetIsDeliveredInsideTheCall) {
  engine::Asset* loaded = rm.LoadResource<engine::TextAsset>(PathOf("b"));
  Request("b", kMiddle);
  ASSERT_EQ(delivered.size(), 1u) << "no routine is running: the cache answered";
  EXPECT_EQ(delivered[0].asset, loaded);
  // One reference comes from the direct load and one from the delivery out of the cache.
  EXPECT_EQ(Count(PathOf("b")), 2);
  EXPECT_TRUE(rm.LoadingAssetDic().empty());
}

TEST_F(ResourceAsyncTest, OneSlowRequestPerPassAndHighRequestsOvertake) {
  StartRoutine();
  for (const char* name : {"a", "b", "c", "d", "e"}) Request(name, kSlow);
  FramesUntil(1);
  ASSERT_EQ(Tags(), (std::vector<std::string>{"a"}));
  // At this point b, c, d and e are still waiting in the slow queue; h and m join later and must
  // still arrive before b.
  Request("h", kHigh);
  Request("m", kMiddle);
  FramesUntil(7);
  EXPECT_EQ(Tags(), (std::vector<std::string>{"a", "h", "m", "b", "c", "d", "e"}));
  // Each pass waits a frame for its load and yields a frame at its end: slow loads of
  // successive passes arrive two frames apart, never in consecutive frames.
  for (size_t i = 4; i < delivered.size(); ++i) {
    // Index 3 is b, the first slow load after the overtaking, so the pairs compared are b to c, c
    // to d and d to e.
    EXPECT_EQ(delivered[i].frame - delivered[i - 1].frame, 2) << delivered[i].tag;
  }
  for (const Delivery& d : delivered) EXPECT_NE(d.asset, nullptr) << d.tag;
}

TEST_F(ResourceAsyncTest, CancellingWithdrawsOnlyTheObjectManagersCallback) {
  StartRoutine();
  std::vector<Item::ResourceObj*> served;
  auto onDone = [&](const std::string&, Item::ResourceObj* resObj, const std::any& p1, const std::any&,
                    const std::any&) {
    EXPECT_EQ(std::any_cast<int>(p1), 7) << "the parameters come from the ResourceObj";
    served.push_back(resObj);
  };
  Item::ResourceObj only, one, two;
  // Pending requests are keyed by the crc of their path, so each record carries the crc that
  // matches the path it is queued with.
  only.crc = Crc32::GetCrc32(PathOf("a"));
  one.crc = two.crc = Crc32::GetCrc32(PathOf("b"));
  // Only two gets a param1. If the withdrawn callback of one ran after all, the any_cast in onDone
  // would find no int and throw.
  two.param1 = 7;
  rm.AsyncLoadResource(PathOf("a"), &only, onDone, kMiddle);
  rm.AsyncLoadResource(PathOf("b"), &one, onDone, kMiddle);
  rm.AsyncLoadResource(PathOf("b"), &two, onDone, kMiddle);

  // The record was the sole waiter for a, so the whole request leaves both the dictionary and the
  // queue; the one left in the queue is b's.
  EXPECT_TRUE(rm.CancleLoad(&only));
  EXPECT_EQ(rm.LoadingAssetDic().count(only.crc), 0u);
  EXPECT_EQ(rm.LoadingAssetList(kMiddle).size(), 1u);
  // False means that the request itself lives on. The callback of one is withdrawn all the same,
  // as the single delivery below shows.
  EXPECT_FALSE(rm.CancleLoad(&one)) << "another caller still waits";
  EXPECT_FALSE(rm.CancleLoad(&only)) << "nothing pending any more";

  Frames(1);  // the routine takes b's request and waits for its load
  ASSERT_EQ(rm.LoadingAssetDic().count(two.crc), 1u);
  // A taken request stays in the dictionary until it is delivered, so being listed there does not
  // mean it can still be cancelled.
  EXPECT_FALSE(rm.CancleLoad(&two)) << "the routine has taken the request";
  for (int i = 0; i < 5 && served.empty(); ++i) Frames(1);
  ASSERT_EQ(served, (std::vector<Item::ResourceObj*>{&two}));
  EXPECT_EQ(two.resItem, Cached(PathOf("b")));
  // Just one callback was left to serve, so b holds one reference; the cancelled a was not loaded
  // at all.
  EXPECT_EQ(Count(PathOf("b")), 1);
  EXPECT_EQ(Cached(PathOf("a")), nullptr);
}

TEST_F(ResourceAsyncTest, AnUnlistedAssetIsDeliveredAsNullAndLaterRequestsGoOn) {
  StartRoutine();
  Request("nowhere", kHigh);
  Request("c", kHigh);
  FramesUntil(2);
  ASSERT_EQ(Tags(), (std::vector<std::string>{"nowhere", "c"}));
  EXPECT_EQ(delivered[0].asset, nullptr);
  EXPECT_TRUE(log.Contains("ResouceLoad Fail :  " + PathOf("nowhere"), engine::LogSeverity::Error));
  EXPECT_NE(delivered[1].asset, nullptr);
  // A failed load still calls its callback, with a null asset, but leaves no cache entry behind.
  EXPECT_EQ(Cached(PathOf("nowhere")), nullptr);
}

TEST_F(ResourceAsyncTest, PendingRequestsOutliveTheRoutinesHost) {
  Request("b", kSlow);  // before Init: it waits in its queue
  StartRoutine();       // the routine takes it at once and waits for its load
  EXPECT_TRUE(rm.LoadingAssetList(kSlow).empty());
  auto* next = runtime.GetWorld().CreateObject("ResSvc2")->AddComponent<RoutineHost>();
  // Init with a second host replaces the routine while b is in flight: b has left its queue but
  // has not been delivered.
  ASSERT_TRUE(rm.Init(next));
  FramesUntil(1);
  // The extra frames give a second delivery, from either routine, time to show up before the tags
  // are compared.
  Frames(3);
  EXPECT_EQ(Tags(), (std::vector<std::string>{"b"})) << "served once, by the new routine";
  EXPECT_EQ(Count(PathOf("b")), 1);
  EXPECT_TRUE(rm.LoadingAssetDic().empty());
}

TEST_F(ResourceAsyncTest, ASliceYieldsOnlyAfterMoreThanTwentyMilliseconds) {
  struct Case {
    int64_t callbackMs;
    int64_t gap;  // frames between the two deliveries
  };
  int64_t wallMs = 1'700'000'000'000;
  // The clock reads wallMs through a reference, so a callback uses up wall time simply by adding
  // to it, without any real waiting.
  runtime.GetClock().SetWallSource([&wallMs] { return wallMs; });
  // With d's callback costing 5 or 20 ms, e follows in the next frame. At 21 ms the slice is over
  // its 20 ms limit and yields one frame more, which makes the gap 2.
  for (Case c : {Case{5, 1}, Case{20, 1}, Case{21, 2}}) {
    SCOPED_TRACE(c.callbackMs);
    delivered.clear();
    StartRoutine();
    rm.AsyncLoadResource(
        PathOf("d"),
        [&](const std::string& path, engine::Asset* asset, const std::any&, const std::any&, const std::any&) {
          wallMs += c.callbackMs;  // a callback that takes this long
          delivered.push_back({path, asset, "d", runtime.GetClock().FrameCount()});
        },
        kHigh);
    Request("e", kHigh);
    FramesUntil(2);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].frame - delivered[0].frame, c.gap);
    // Both assets are dropped from the cache so that the next case loads them again; cached ones
    // would be delivered inside the request call and show no frame gap.
    rm.ReleaseResouce(PathOf("d"), true);
    rm.ReleaseResouce(PathOf("e"), true);
  }
  runtime.GetClock().SetWallSource(nullptr);
}

}  // namespace
}  // namespace NoltFramework::ResFram::testing
