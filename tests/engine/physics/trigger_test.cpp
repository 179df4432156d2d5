// Trigger notices: once per contact start, at the physics step, to both parties; none after a
// party left the world; handlers that change either party leave the world whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tween/tween.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine::physicstest {
namespace {

using Log = std::vector<std::string>;

class TriggerTest : public PhysicsFixture {
 protected:
  TriggerTest() {
    target = AddBox("target", {0, 0}, {100, 100});
    shot = AddShot("shot", {-400, 0});
    Watch(target);
    Watch(shot);
  }
  static Log Sorted(Log log) {
    std::sort(log.begin(), log.end());
    return log;
  }

  /// Colliders that are in the world as far as the scene can tell.
  size_t LiveColliders() const {
    size_t n = 0;
    for (Collider2D* c : root->GetComponentsInChildren<Collider2D>()) n += c->IsActiveAndEnabled() ? 1 : 0;
    return n;
  }

  BoxCollider2D* target = nullptr;
  BoxCollider2D* shot = nullptr;
  SceneObject* pool = nullptr;       // an inactive branch, as the object manager's recycle node
  SceneObject* elsewhere = nullptr;  // another parent
};

TEST_F(TriggerTest, FiresOncePerContactStartForBothPartiesAlsoWhenMovedByATween) {
  DoLocalMove(shot->GetSceneObject(), {0, 0, 0}, 0.5f);
  RunSeconds(0.25f);
  EXPECT_TRUE(TakeTouches().empty()) << "still on its way";
  RunSeconds(0.5f);
  EXPECT_EQ(Sorted(TakeTouches()), (Log{"shot<target", "target<shot"}));
  RunSeconds(1);
  EXPECT_TRUE(TakeTouches().empty()) << "staying inside is no new contact";
  EXPECT_EQ(physics.TouchingCount(), 1u);

  DoLocalMove(shot->GetSceneObject(), {400, 0, 0}, 0.3f);
  RunSeconds(0.5f);
  EXPECT_TRUE(TakeTouches().empty()) << "leaving is no notice";
  EXPECT_EQ(physics.TouchingCount(), 0u);
  DoLocalMove(shot->GetSceneObject(), {0, 30, 0}, 0.3f);
  RunSeconds(0.5f);
  EXPECT_EQ(Sorted(TakeTouches()), (Log{"shot<target", "target<shot"})) << "a second contact";
}

TEST_F(TriggerTest, NoticesComeAtThePhysicsStepAfterFixedUpdate) {
  Watch(AddBox("marker", {0, 400}, {10, 10}))->marksSteps = true;
  runtime.Frame(kDt);  // the first fixed step is still 1/300 s away
  ASSERT_TRUE(TakeTouches().empty());
  shot->GetSceneObject()->SetLocalPosition({20, 0, 0});
  runtime.Frame(0.002f);
  EXPECT_TRUE(TakeTouches().empty()) << "no step in this frame, no notice";
  runtime.Frame(0.002f);
  Log log = TakeTouches();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "step");
  EXPECT_EQ(Sorted({log[1], log[2]}), (Log{"shot<target", "target<shot"}));
}

TEST_F(TriggerTest, TwoTriggersAndStaticPairs) {
  // Two kinematic triggers meet: one notice each. Two static colliders never do.
  BoxCollider2D* other = AddShot("other", {-400, 10});
  Watch(other);
  BoxCollider2D* wall = AddBox("wall", {600, 0}, {50, 50});
  wall->isTrigger = true;
  Watch(wall);
  AddBox("floor", {600, 10}, {50, 50});
  RunSeconds(0.1f);
  EXPECT_EQ(Sorted(TakeTouches()), (Log{"other<shot", "shot<other"}));
}

TEST_F(TriggerTest, NoNoticeOnceEitherPartyLeftTheWorld) {
  struct Case {
    const char* what;
    std::function<void(SceneObject*)> leave;
  };
  const std::vector<Case> cases = {
      {"released to the pool", [this](SceneObject* so) { so->SetParent(pool, true); }},
      {"deactivated", [](SceneObject* so) { so->SetActive(false); }},
      {"collider disabled", [](SceneObject* so) { so->GetComponent<Collider2D>()->SetEnabled(false); }},
      {"destroyed", [this](SceneObject* so) { world.Destroy(so); }},
  };
  pool = world.CreateObject("RecyclePoolTrs", root);
  pool->SetActive(false);
  Vec2 meeting = root->TransformPoint({0, -300}).xy();
  for (const Case& c : cases) {
    for (bool leaveShot : {true, false}) {
      std::string label = std::string(c.what) + (leaveShot ? " (shot)" : " (target)");
      BoxCollider2D* a = AddBox("a", {0, -300}, {100, 100});
      BoxCollider2D* b = AddShot("b", {-400, -300});
      Watch(a);
      Watch(b);
      runtime.Frame(kDt);
      Ref<SceneObject> leaving = (leaveShot ? static_cast<Collider2D*>(b) : a)->GetSceneObject();
      Ref<SceneObject> stays = (leaveShot ? static_cast<Collider2D*>(a) : b)->GetSceneObject();
      b->GetSceneObject()->SetLocalPosition({0, -300, 0});  // now they overlap
      c.leave(leaving.Get());
      Collider2D* found = physics.OverlapPoint(meeting);
      EXPECT_TRUE(!found || found->GetSceneObject() != leaving.Get()) << label << ": a point test still finds it";
      RunSeconds(0.2f);
      EXPECT_TRUE(TakeTouches().empty()) << label;
      if (leaving && leaving->Parent() == pool) {
        // Handed out again where the other stands: a new contact.
        leaving->SetParent(root, true);
        RunSeconds(0.1f);
        EXPECT_EQ(TakeTouches().size(), 2u) << label << ", then reused";
      }
      for (const Ref<SceneObject>& so : {leaving, stays}) {
        if (so) world.Destroy(so.Get());
      }
      runtime.Frame(kDt);
      TakeTouches();
    }
  }
  EXPECT_EQ(physics.TouchingCount(), 0u);
}

TEST_F(TriggerTest, HandlersMayChangeEitherPartyWithoutBreakingTheWorld) {
  struct Case {
    const char* what;
    std::function<void(SceneObject* self, SceneObject* other)> act;
    Log expected;
    Log witnessed;  // what a second component on the shot, after the acting one, is told
  };
  // The shot meets two targets in one step; the pair with the lower ids is told first, the shot
  // before the target. Its first notice acts.
  const Log all{"hit<left", "left<hit", "hit<right", "right<hit"};
  const Log shotGone{"hit<left"};
  const Log leftGone{"hit<left", "hit<right", "right<hit"};
  const Log both{"hit<left", "hit<right"};
  const std::vector<Case> cases = {
      {"destroys itself", [this](SceneObject* self, SceneObject*) { world.Destroy(self); }, shotGone, {}},
      {"destroys the other", [this](SceneObject*, SceneObject* other) { world.Destroy(other); }, leftGone, {"hit<right"}},
      {"destroys the other at once",
       [this](SceneObject*, SceneObject* other) { world.DestroyImmediate(other); }, leftGone, {"hit<right"}},
      {"releases the other", [this](SceneObject*, SceneObject* other) { other->SetParent(pool, true); },
       leftGone, {"hit<right"}},
      {"re-parents the other",
       [this](SceneObject*, SceneObject* other) { other->SetParent(elsewhere, false); }, all, both},
      {"deactivates itself", [](SceneObject* self, SceneObject*) { self->SetActive(false); }, shotGone, {}},
      {"drops its rigid body",
       [this](SceneObject* self, SceneObject*) { world.DestroyImmediate(self->GetComponent<Rigidbody2D>()); },
       all, both},
      {"adds a collider", [this](SceneObject*, SceneObject*) { AddShot("late", {700, -450}); }, all, both},
  };
  pool = world.CreateObject("RecyclePoolTrs", root);
  pool->SetActive(false);
  elsewhere = AddRect("elsewhere", {0, 400}, {10, 10});
  for (const Case& c : cases) {
    BoxCollider2D* hit = AddShot("hit", {-600, 200}, {40, 40});
    Watch(AddBox("left", {-10, 200}, {30, 30}));
    Watch(AddBox("right", {10, 200}, {30, 30}));
    bool acted = false;
    Watch(hit)->onTouch = [&, self = hit->GetSceneObject()](Collider2D* other) {
      if (acted) return;
      acted = true;
      c.act(self, other->GetSceneObject());
    };
    Log witnessed;
    hit->GetSceneObject()->AddComponent<Toucher>()->log = &witnessed;
    runtime.Frame(kDt);
    hit->GetSceneObject()->SetLocalPosition({0, 200, 0});
    RunSeconds(0.1f);
    EXPECT_EQ(TakeTouches(), c.expected) << c.what;
    EXPECT_EQ(witnessed, c.witnessed) << c.what;

    // The world goes on: the same contacts do not start again, and it holds what the scene holds.
    RunSeconds(0.2f);
    EXPECT_TRUE(TakeTouches().empty()) << c.what;
    EXPECT_EQ(physics.ColliderCount(), LiveColliders()) << c.what;
    RaycastHit2D ray = physics.Raycast(root->TransformPoint({-600, 200}).xy(), {1, 0});
    if (ray) {
      EXPECT_TRUE(ray.collider->IsActiveAndEnabled()) << c.what;
    }
    for (SceneObject* parent : {root, pool, elsewhere}) {
      for (SceneObject* so : parent->Children()) {
        if (so != elsewhere && so != pool) world.Destroy(so);
      }
    }
    runtime.Frame(kDt);
    EXPECT_EQ(physics.ColliderCount(), 0u) << c.what;
  }
}

}  // namespace
}  // namespace engine::physicstest
