/*
 * Checks the pool of instantiated templates: creating, releasing, reusing and clearing instances,
 * together with the reference count each instance holds on its template. Templates are JSON trees,
 * most of them bound with an offline-data snapshot before they are bundled, and that snapshot is
 * what brings a reused instance back to its authored state. Most checks follow one loop:
 * instantiate, disturb the instance, release it, instantiate again and compare. Destruction shows
 * only after a frame has run, so weak references are tested after Frames. The last two tests
 * exercise the offline data alone, without the object manager.
 */
#include "framework/resource/object_manager.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"
#include "engine/physics/rigidbody2d.h"
#include "framework/resource/offline_data.h"
#include "framework/resource/resource_fixture.h"
#include "framework/util/crc32.h"

namespace NoltFramework::ResFram::testing {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using Item::LoadResPriority;
using Json = nlohmann::ordered_json;

const std::string kBox = "Assets/GameData/Prefabs/Test/Box.prefab";
const std::string kPanel = "Assets/GameData/Prefabs/Test/Panel.prefab";
const std::string kPlain = "Assets/GameData/Prefabs/Test/Plain.prefab";
const std::string kMissing = "Assets/GameData/Prefabs/Test/Missing.prefab";
const std::string kSpark = "Assets/GameData/Prefabs/Effect/EF_Spark.prefab";
const std::string kBadge = "Assets/GameData/Prefabs/Test/Badge.prefab";

uint32_t Crc(const std::string& path) { return Util::Crc32::GetCrc32(path); }

/// A box with offline data: an active child moved off the origin and an inactive branch.
Json BoxTemplate() {
  return Json::parse(R"({"name": "Box", "components": [{"type": "OfflineDataBase"}], "children": [
      {"name": "Lid", "position": [1, 2, 0]},
      {"name": "Inner", "active": false, "children": [{"name": "Core", "scale": [2, 2, 1]}]}]})");
}

/// A window-like tree with window offline data; only Title is a layout node as authored.
Json PanelTemplate() {
  return Json::parse(R"({"name": "Panel", "components": [{"type": "UIOfflineDataBase"}], "children": [
      {"name": "Title", "layout": {"anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 60]}},
      {"name": "Body", "position": [0, -40, 0]}]})");
}

/// An effect: a kinematic trigger body with a burst of sparks, and a trail on an inactive child.
Json SparkTemplate() {
  return Json::parse(R"({"name": "EF_Spark", "components": [
      {"type": "EffectOfflineData"},
      {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic"}},
      {"type": "BoxCollider2D", "fields": {"isTrigger": true}},
      {"type": "ParticleEmitter", "fields": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 5}], "startLifetime": 10,
                                      "playOnAwake": false}}],
    "children": [{"name": "Tail", "active": false, "components": [{"type": "TrailRenderer"}]}]})");
}

/// A window-like badge with a glowing emitter below it.
Json BadgeTemplate() {
  return Json::parse(R"({"name": "Badge", "components": [{"type": "UIOfflineDataBase"}], "children": [
      {"name": "Glow", "components": [{"type": "ParticleEmitter", "fields": {"loop": true, "rateOverTime": 30, "playOnAwake": false}}]}]})");
}

// Sets up the two parent nodes and one bundled template per kind. The plain template is listed
// without a snapshot, so it stands for objects that have no offline data.
class ObjectManagerTest : public ResourceFixture {
 protected:
  ObjectManagerTest() {
    // Registered before anything else because the templates below name these components by their
    // type strings.
    OfflineData::RegisterOfflineDataComponents();
    recycle = world.CreateObject("RecyclePoolTrs");
    // An inactive parent keeps everything below it inactive in the hierarchy, whatever the pooled
    // instance's own flag says.
    recycle->SetActive(false);
    scene = world.CreateObject("SceneTrs");
    om.Init(recycle, scene);
    AddBaked("prefabs", kBox, BoxTemplate());
    AddBaked("ui", kPanel, PanelTemplate());
    AddBaked("prefabs", kSpark, SparkTemplate());
    AddBaked("ui", kBadge, BadgeTemplate());
    AddAsset("prefabs", kPlain, R"({"name": "Plain"})");
    Build();
  }

  // Takes the document by value because binding writes the snapshot into it; only afterwards is it
  // dumped as the asset's bytes. It is a void function so that ASSERT_TRUE can be used, which a
  // constructor does not allow.
  void AddBaked(const std::string& bundle, const std::string& path, Json doc) {
    ASSERT_TRUE(OfflineData::BindTemplateOfflineData(doc, path));
    AddAsset(bundle, path, doc.dump());
  }

  /// Makes n instances of path and pools them.
  void Pool(const std::string& path, int n) {
    std::vector<SceneObject*> made;
    // All instances are made before the first is released. Releasing each one at once would hand
    // the same instance out again and leave a single one pooled, whatever n is.
    for (int i = 0; i < n; ++i) made.push_back(om.InstantiateObject(path));
    for (SceneObject* so : made) om.ReleaseObject(so);
  }

  engine::World& world = runtime.GetWorld();
  Manager::ObjectManager& om = *Manager::ObjectManager::Instance();
  SceneObject* recycle = nullptr;
  SceneObject* scene = nullptr;
};

TEST_F(ObjectManagerTest, ReleasedInstanceComesBackFromThePool) {
  SceneObject* first = om.InstantiateObject(kBox, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Parent(), scene);
  EXPECT_EQ(Count(kBox), 1);
  EXPECT_TRUE(om.IsObjectManagerCreate(first));
  EXPECT_NE(om.FindOfflineDataBase(first), nullptr);

  // The template's count falls from 1 to 0 while the instance stays managed and only moves below
  // the recycle node.
  om.ReleaseObject(first);
  EXPECT_EQ(Count(kBox), 0);
  EXPECT_FALSE(InCacheList(kBox));  // pooled instances keep the template out of the cache list
  EXPECT_EQ(om.PooledCount(Crc(kBox)), 1u);
  EXPECT_EQ(first->Parent(), recycle);
  EXPECT_TRUE(om.IsObjectManagerCreate(first));

  SceneObject* second = om.InstantiateObject(kBox);
  // The same object comes back, which takes the pool from 1 to 0 and the template's count from 0
  // to 1.
  EXPECT_EQ(second, first);
  EXPECT_EQ(Count(kBox), 1);
  EXPECT_EQ(om.PooledCount(Crc(kBox)), 0u);
  EXPECT_EQ(second->Parent(), recycle);  // a pooled instance stays where the pool put it
}

TEST_F(ObjectManagerTest, MaxCacheCountDecidesBetweenPoolingAndDestroying) {
  struct Case {
    int32_t maxCacheCount;
    int alreadyPooled;
    bool pooled;
  };
  // -1 sets no limit and 0 pools nothing. With a limit of 2, an instance still fits beside one
  // pooled object but not beside two.
  const Case cases[] = {{-1, 3, true}, {0, 0, false}, {2, 1, true}, {2, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("maxCacheCount " + std::to_string(c.maxCacheCount) + ", already pooled " +
                 std::to_string(c.alreadyPooled));
    // Empties the pool left by the previous case; the frame lets the destruction finish before new
    // instances are made.
    om.ClearCache();
    Frames(1);
    // Made before the pool is filled, since afterwards this call would take an instance out of it
    // and spoil the count.
    SceneObject* instance = om.InstantiateObject(kBox);
    Pool(kBox, c.alreadyPooled);
    engine::Ref<SceneObject> ref(instance);
    om.ReleaseObject(instance, c.maxCacheCount);
    EXPECT_EQ(Count(kBox), 0);
    // For the case {2, 2} this expects 2 + 0 = 2, for {2, 1} it expects 1 + 1 = 2.
    EXPECT_EQ(om.PooledCount(Crc(kBox)), static_cast<size_t>(c.alreadyPooled + (c.pooled ? 1 : 0)));
    EXPECT_EQ(om.IsObjectManagerCreate(instance), c.pooled);
    // An instance turned away by a full pool has still been moved below the recycle node. With a
    // limit of 0 the parent is left unchecked.
    if (c.maxCacheCount != 0) {
      EXPECT_EQ(instance->Parent(), recycle);
    }
    // Until this frame a destroyed instance can still be read, which the checks above depend on;
    // after it the reference is empty.
    Frames(1);
    EXPECT_EQ(static_cast<bool>(ref), c.pooled);
  }
}

TEST_F(ObjectManagerTest, DestroyingTheLastUserWithDestroyCacheDropsTemplateAndPool) {
  SceneObject* plain = om.InstantiateObject(kPlain);
  SceneObject* box = om.InstantiateObject(kBox);
  SceneObject* other = om.InstantiateObject(kBox);
  engine::Ref<SceneObject> pooledRef(box);
  om.ReleaseObject(box);
  // A limit of 0 destroys this instance instead of pooling it. As it was the last one in use, the
  // destroy-cache flag also drops the template and the pooled box.
  om.ReleaseObject(other, 0, true);
  EXPECT_EQ(Cached(kBox), nullptr);
  EXPECT_EQ(om.PooledCount(Crc(kBox)), 0u);
  EXPECT_EQ(om.ManagedCount(), 1u);  // only the plain instance
  Frames(1);
  EXPECT_FALSE(pooledRef);
  EXPECT_TRUE(om.IsObjectManagerCreate(plain));
}

TEST_F(ObjectManagerTest, RefusesForeignObjectsAndSecondReleases) {
  SceneObject* stranger = world.CreateObject("Stranger");
  om.ReleaseObject(stranger);
  EXPECT_TRUE(log.Contains("Stranger 对象不是 ObjectManager 创建的！", engine::LogSeverity::Info));
  // A refused object is left as it was, still active.
  EXPECT_TRUE(stranger->ActiveSelf());

  SceneObject* box = om.InstantiateObject(kBox);
  om.ReleaseObject(box);
  om.ReleaseObject(box);
  EXPECT_EQ(log.Count("该对象已经放回对象池了，检测自己是否清空引用!"), 1);
  // The second release must not take the count below 0 or put the same object in the pool twice,
  // where two callers could then receive it.
  EXPECT_EQ(Count(kBox), 0);
  EXPECT_EQ(om.PooledCount(Crc(kBox)), 1u);
  // Null is accepted and ignored.
  om.ReleaseObject(nullptr);
}

// The nodes may belong to a window that has been destroyed: nothing may stand active at the
// scene root then.
TEST_F(ObjectManagerTest, WithItsNodesGoneAnInstanceWaitsInactiveInsteadOfStandingAtTheRoot) {
  world.Destroy(scene);
  Frames(1);
  SceneObject* placed = om.InstantiateObject(kBox, true);
  ASSERT_NE(placed, nullptr);
  // The scene node was requested but no longer exists, so the inactive recycle node takes the
  // instance instead.
  EXPECT_EQ(placed->Parent(), recycle);
  EXPECT_FALSE(placed->ActiveInHierarchy());
  EXPECT_TRUE(log.Contains("the scene node is gone", engine::LogSeverity::Warning));

  world.Destroy(recycle);
  Frames(1);
  SceneObject* loose = om.InstantiateObject(kPlain);
  ASSERT_NE(loose, nullptr);
  ASSERT_EQ(loose->Parent(), nullptr);
  om.ReleaseObject(loose);
  // With no recycle node left to hide it, the instance's own active flag has to be cleared.
  EXPECT_FALSE(loose->ActiveSelf()) << "pooled where it is, inactive";
  EXPECT_EQ(om.PooledCount(Crc(kPlain)), 1u);
  EXPECT_EQ(om.InstantiateObject(kPlain), loose) << "and handed out again";
}

TEST_F(ObjectManagerTest, ResetPropRestoresTheTreeAndDestroysUnmanagedExtraChildren) {
  SceneObject* box = om.InstantiateObject(kBox);
  SceneObject* lid = box->Find("Lid");
  SceneObject* inner = box->Find("Inner");
  // From here the tree is disturbed in every way the snapshot covers: position, rotation, scale
  // and active state, at the root and at nested nodes.
  lid->SetLocalPosition({9, 9, 9});
  box->SetLocalEulerAngles({0, 0, 45});
  box->Find("Inner/Core")->SetLocalScale({5, 5, 5});
  inner->SetActive(true);
  // Created directly in the world, so the manager does not know it, in contrast to the plain
  // instance added next.
  engine::Ref<SceneObject> extra(world.CreateObject("Extra", box));
  SceneObject* managed = om.InstantiateObject(kPlain);
  managed->SetParent(box);

  om.ReleaseObject(box);
  ASSERT_EQ(om.InstantiateObject(kBox), box);
  EXPECT_EQ(lid->LocalPosition(), Vec3(1, 2, 0));
  EXPECT_EQ(box->LocalEulerAngles(), Vec3(0, 0, 0));
  EXPECT_EQ(box->Find("Inner/Core")->LocalScale(), Vec3(2, 2, 1));
  EXPECT_FALSE(inner->ActiveSelf());
  Frames(1);
  EXPECT_FALSE(extra);
  // Lid and Inner are the authored children. Extra stood at index 2 and managed at 3, so once
  // Extra is destroyed the managed child moves up to index 2.
  ASSERT_EQ(box->ChildCount(), 3u);
  EXPECT_EQ(box->Child(2), managed);
  EXPECT_TRUE(om.IsObjectManagerCreate(managed));
}

TEST_F(ObjectManagerTest, WindowOfflineDataRestoresRectangles) {
  SceneObject* panel = om.InstantiateObject(kPanel);
  SceneObject* title = panel->Find("Title");
  SceneObject* body = panel->Find("Body");
  ASSERT_TRUE(panel->HasLayout() && body->HasLayout());  // the snapshot made every node a layout node
  // A copy, not a reference, so the edits below do not change the expected values.
  const engine::LayoutData titleAsAuthored = title->Layout();
  const Vec3 bodyAsAuthored = body->LocalPosition();
  title->Layout().sizeDelta = {10, 10};
  title->Layout().anchorMin = {0.5f, 0.5f};
  title->Layout().pivot = {0, 0};
  body->Layout().anchoredPosition = {300, 300};
  // Only z is changed, so the depth is tested apart from the rectangle's own position.
  body->SetLocalPosition({body->LocalPosition().x, body->LocalPosition().y, 7});

  om.ReleaseObject(panel);
  ASSERT_EQ(om.InstantiateObject(kPanel), panel);
  EXPECT_EQ(title->Layout().sizeDelta, titleAsAuthored.sizeDelta);
  EXPECT_EQ(title->Layout().anchorMin, titleAsAuthored.anchorMin);
  EXPECT_EQ(title->Layout().pivot, titleAsAuthored.pivot);
  EXPECT_EQ(body->LocalPosition(), bodyAsAuthored);
  // Body was authored with a plain position of (0, -40, 0); as a layout node it carries this as
  // its anchored position.
  EXPECT_EQ(body->Layout().anchoredPosition, Vec2(0, -40));
}

TEST_F(ObjectManagerTest, OfflineDataRestartsEffectsAndStopsBodiesOnReuse) {
  SceneObject* spark = om.InstantiateObject(kSpark, true);
  auto* data = dynamic_cast<OfflineData::EffectOfflineData*>(om.FindOfflineDataBase(spark));
  ASSERT_NE(data, nullptr);
  auto* emitter = spark->GetComponent<engine::ParticleEmitter>();
  auto* trail = spark->Find("Tail")->GetComponent<engine::TrailRenderer>();
  auto* body = spark->GetComponent<engine::Rigidbody2D>();
  EXPECT_EQ(data->rigi.Get(), body);
  EXPECT_EQ(data->coll.Get(), spark->GetComponent<engine::Collider2D>());
  EXPECT_EQ(data->particle, (std::vector<engine::Ref<engine::ParticleEmitter>>{emitter}));
  EXPECT_EQ(data->trailRe, (std::vector<engine::Ref<engine::TrailRenderer>>{trail})) << "inactive parts included";

  // In use: sparks flying, the trail drawn, the body moving.
  emitter->Play();
  // The tail is authored inactive, so it has to be switched on before the trail can collect
  // points.
  spark->Find("Tail")->SetActive(true);
  body->SetVelocity({3, 0});
  for (int i = 0; i < 10; ++i) {
    // Moving one unit per frame gives the trail a path to draw.
    spark->SetLocalPosition({static_cast<float>(i), 0, 0});
    Frames(1);
  }
  // The emission rate is 0, so only the burst of 5 counts. Ten frames are about 0.17 s against a
  // lifetime of 10, so all five are still there.
  ASSERT_EQ(emitter->ParticleCount(), 5u);
  ASSERT_GT(trail->PointCount(), 1u);

  om.ReleaseObject(spark);
  ASSERT_EQ(om.InstantiateObject(kSpark, true), spark);
  // Emitting again but still empty: the burst is fired only by the next frame, checked below.
  EXPECT_EQ(emitter->ParticleCount(), 0u);
  EXPECT_TRUE(emitter->IsEmitting()) << "restarted";
  EXPECT_EQ(trail->PointCount(), 0u);
  EXPECT_EQ(body->Velocity(), Vec2(0, 0));
  EXPECT_FALSE(spark->Find("Tail")->ActiveSelf());
  Frames(1);
  EXPECT_EQ(emitter->ParticleCount(), 5u) << "the burst again";

  SceneObject* badge = om.InstantiateObject(kBadge, true);
  auto* glow = badge->Find("Glow")->GetComponent<engine::ParticleEmitter>();
  auto* ui = dynamic_cast<OfflineData::UIOfflineDataBase*>(om.FindOfflineDataBase(badge));
  ASSERT_NE(ui, nullptr);
  // The window kind of offline data also gathers emitters, here from a child node.
  EXPECT_EQ(ui->particle, (std::vector<engine::Ref<engine::ParticleEmitter>>{glow}));
  glow->Play();
  // Half a second at 30 particles per second, enough for a steady emitter to have produced some.
  Frames(30);
  ASSERT_GT(glow->ParticleCount(), 0u);
  om.ReleaseObject(badge);
  ASSERT_EQ(om.InstantiateObject(kBadge, true), badge);
  EXPECT_EQ(glow->ParticleCount(), 0u);
  EXPECT_TRUE(glow->IsEmitting());
  // A cycle time of 0 shows that the emitter started over and did not merely lose its particles.
  EXPECT_EQ(glow->CycleTime(), 0);
}

TEST_F(ObjectManagerTest, AsyncInstantiationDeliversLaterWithItsParameters) {
  // Queued loads are worked off by this routine as frames run.
  StartRoutine();
  std::vector<std::string> done;
  SceneObject* delivered = nullptr;
  auto onDone = [&](const std::string& path, SceneObject* obj, const std::any& p1, const std::any&, const std::any&) {
    // The first parameter must be passed as an int, because any_cast throws on any other type.
    done.push_back(path + ":" + std::to_string(std::any_cast<int>(p1)));
    if (path == kBox) delivered = obj;
  };
  // An empty path uses up no handle, as the next request still gets 0, and it adds nothing to the
  // list of deliveries.
  EXPECT_EQ(om.AsyncInstantiateObject("", onDone, LoadResPriority::RES_MIDDLE), 0);
  int64_t box = om.AsyncInstantiateObject(kBox, onDone, LoadResPriority::RES_MIDDLE, true, 7);
  int64_t panel = om.AsyncInstantiateObject(kPanel, onDone, LoadResPriority::RES_MIDDLE, false, 8);
  EXPECT_EQ(box, 0);
  EXPECT_EQ(panel, 1);
  EXPECT_TRUE(om.IsingAsyncLoad(box));
  // Nothing may be delivered inside the call when no pooled instance is available.
  EXPECT_TRUE(done.empty());

  Frames(6);
  EXPECT_EQ(done, (std::vector<std::string>{kBox + ":7", kPanel + ":8"}));
  EXPECT_FALSE(om.IsingAsyncLoad(box));
  ASSERT_NE(delivered, nullptr);
  EXPECT_EQ(delivered->Parent(), scene);
  EXPECT_TRUE(om.IsObjectManagerCreate(delivered));
  EXPECT_EQ(Count(kBox), 1);

  // A pooled instance is delivered before the call returns, with the handle that made it.
  om.ReleaseObject(delivered);
  done.clear();
  // The handle returned is the one from the first request, since the pooled instance still belongs
  // to it.
  EXPECT_EQ(om.AsyncInstantiateObject(kBox, onDone, LoadResPriority::RES_HIGHT, false, 9), box);
  EXPECT_EQ(done, (std::vector<std::string>{kBox + ":9"}));
  EXPECT_EQ(Count(kBox), 1);
}

TEST_F(ObjectManagerTest, CancelledInstantiationNeverCompletes) {
  StartRoutine();
  int calls = 0;
  auto onDone = [&](const std::string&, SceneObject*, const std::any&, const std::any&, const std::any&) { ++calls; };
  int64_t guid = om.AsyncInstantiateObject(kBox, onDone, LoadResPriority::RES_SLOW);
  // Cancelled before any frame has run, so the template itself never enters the cache, as the
  // count of -99 below shows.
  om.CancleLoad(guid);
  EXPECT_FALSE(om.IsingAsyncLoad(guid));
  Frames(6);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(om.ManagedCount(), 0u);
  EXPECT_EQ(Count(kBox), -99);
}

TEST_F(ObjectManagerTest, TemplatesThatDoNotLoadGiveNull) {
  StartRoutine();
  EXPECT_EQ(om.InstantiateObject(kMissing), nullptr);
  EXPECT_TRUE(log.Contains("ResouceItem is null, path: " + kMissing));
  bool called = false;
  // Starts as a non-null object, so the null checked later must have come from the callback.
  SceneObject* delivered = scene;
  om.AsyncInstantiateObject(kMissing, [&](const std::string&, SceneObject* obj, const std::any&, const std::any&,
                                          const std::any&) {
    called = true;
    delivered = obj;
  },
                            LoadResPriority::RES_HIGHT);
  Frames(3);
  EXPECT_TRUE(called);
  EXPECT_EQ(delivered, nullptr);
  EXPECT_EQ(om.ManagedCount(), 0u);
}

TEST_F(ObjectManagerTest, ClearCacheDestroysOnlyClearablePooledInstances) {
  // The last argument marks whether ClearCache may destroy the instance once it is pooled. Both
  // boxes share one template, so the mark has to be kept per instance.
  SceneObject* clearable = om.InstantiateObject(kBox, false, true);
  SceneObject* kept = om.InstantiateObject(kBox, false, false);
  SceneObject* inUse = om.InstantiateObject(kPlain);
  om.PreloadInstantiateObject(kPanel, 2);
  EXPECT_EQ(om.PooledCount(Crc(kPanel)), 2u);
  // Preloading fills the pool but leaves no user counted on the template.
  EXPECT_EQ(Count(kPanel), 0);
  engine::Ref<SceneObject> clearableRef(clearable);
  om.ReleaseObject(clearable);
  om.ReleaseObject(kept);

  om.ClearCache();
  Frames(1);
  EXPECT_FALSE(clearableRef);
  EXPECT_EQ(om.PooledCount(Crc(kBox)), 1u);
  EXPECT_EQ(om.PooledCount(Crc(kPanel)), 2u);  // preloaded without clear
  // The surviving box is still usable after the clearing, not just counted.
  EXPECT_EQ(om.InstantiateObject(kBox), kept);
  EXPECT_TRUE(om.IsObjectManagerCreate(inUse));
}

// The snapshot addresses nodes by path, so a tree where one path fits two nodes can't be stored.
// Refusal must leave both the document and the world unchanged.
TEST(OfflineDataBind, RefusesTreesItCannotStoreFaithfully) {
  engine::Runtime runtime;
  engine::LogCapture log;
  OfflineData::RegisterOfflineDataComponents();
  Json twins = Json::parse(R"({"name": "Row", "components": [{"type": "OfflineDataBase"}],
                               "children": [{"name": "Item"}, {"name": "Item"}]})");
  // Kept for comparison, since binding edits its argument in place.
  Json untouched = twins;
  EXPECT_FALSE(OfflineData::BindTemplateOfflineData(twins, "Row.prefab"));
  EXPECT_TRUE(log.Contains("node path \"Item\" names more than one node"));
  EXPECT_EQ(twins, untouched);

  Json bare = Json::parse(R"({"name": "Bare"})");
  EXPECT_FALSE(OfflineData::BindTemplateOfflineData(bare, "Bare.prefab"));
  EXPECT_TRUE(log.Contains("the root has no offline-data component"));
  // The refused bindings left no objects behind in the world.
  EXPECT_EQ(runtime.GetWorld().Roots().size(), 0u);
}

// The snapshot's arrays run in parallel, one element per node, so unequal lengths make the pairing
// unreliable and the whole reset is refused.
TEST(OfflineDataReset, SnapshotWithUnequalArraysRestoresNothing) {
  engine::Runtime runtime;
  engine::LogCapture log;
  SceneObject* root = runtime.GetWorld().CreateObject("Root");
  runtime.GetWorld().CreateObject("Child", root);
  auto* data = root->AddComponent<OfflineData::OfflineDataBase>();
  data->BindData();
  ASSERT_EQ(data->allPoint.size(), 2u);
  // Leaves one position for two nodes.
  data->v3Pos.pop_back();
  // The root still has an entry in the shortened array, so its unchanged position shows that not
  // even the matching part is restored.
  root->SetLocalPosition({5, 5, 0});
  data->ResetProp();
  EXPECT_EQ(root->LocalPosition(), Vec3(5, 5, 0));
  EXPECT_TRUE(log.Contains("per-node arrays differ in length", engine::LogSeverity::Error));
}

}  // namespace
}  // namespace NoltFramework::ResFram::testing
