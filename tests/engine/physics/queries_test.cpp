// Ray and point tests by layer; colliders that follow their objects' placement; dynamic bodies.
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/scene_file.h"

#include "tests/engine/physics/physics_fixture.h"

namespace engine::physicstest {
namespace {

constexpr int kWallLayer = 8, kShieldLayer = 9;

class QueriesTest : public PhysicsFixture {
 protected:
  QueriesTest() {
    // In world units: a wall spanning x 1.5–2.5 and a shield spanning x 3.5–4.5, both 2 high.
    wall = AddBox("wall", {200, 0}, {100, 200});
    wall->GetSceneObject()->SetLayer(kWallLayer);
    shield = AddBox("shield", {400, 0}, {100, 200});
    shield->GetSceneObject()->SetLayer(kShieldLayer);
    runtime.Frame(kDt);
  }
  /// The world point of a canvas point.
  Vec2 At(Vec2 canvasPoint) const { return root->TransformPoint(canvasPoint).xy(); }

  BoxCollider2D* wall = nullptr;
  BoxCollider2D* shield = nullptr;
};

TEST_F(QueriesTest, RayTestsHitAndMissByLayer) {
  struct Case {
    const char* what;
    Vec2 direction;
    float distance;
    int32_t mask;
    Collider2D* expected;
    float hitDistance;
  };
  const int32_t walls = PhysicsWorld::LayerMask({kWallLayer});
  const int32_t shields = PhysicsWorld::LayerMask({kShieldLayer});
  const std::vector<Case> cases = {
      {"every layer: the nearer one", {1, 0}, 10, PhysicsWorld::kAllLayers, wall, 1.5f},
      {"any length of direction", {0.25f, 0}, 10, PhysicsWorld::kAllLayers, wall, 1.5f},
      {"an endless ray", {1, 0}, INFINITY, walls, wall, 1.5f},
      {"only shields: through the wall", {1, 0}, 10, shields, shield, 3.5f},
      {"both masks", {1, 0}, 10, walls | shields, wall, 1.5f},
      {"no layer of theirs", {1, 0}, 10, PhysicsWorld::LayerMask({3}), nullptr, 0},
      {"too short", {1, 0}, 1.4f, PhysicsWorld::kAllLayers, nullptr, 0},
      {"the other way", {-1, 0}, 10, PhysicsWorld::kAllLayers, nullptr, 0},
      {"passing above", {1, 0.8f}, 10, PhysicsWorld::kAllLayers, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit2D hit = physics.Raycast({0, 0}, c.direction, c.distance, c.mask);
    EXPECT_EQ(hit.collider, c.expected) << c.what;
    if (!c.expected || !hit) continue;
    EXPECT_NEAR(hit.distance, c.hitDistance, 1e-4f) << c.what;
    EXPECT_NEAR(hit.point.x, c.hitDistance, 1e-4f) << c.what;
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f) << c.what;
  }
}

TEST_F(QueriesTest, AZeroDirectionTestsThePoint) {
  const int32_t walls = PhysicsWorld::LayerMask({kWallLayer});
  RaycastHit2D inside = physics.Raycast(At({200, 50}), {0, 0}, 100, walls);
  EXPECT_EQ(inside.collider, wall);
  EXPECT_EQ(inside.distance, 0);
  EXPECT_EQ(inside.point, At({200, 50}));
  EXPECT_FALSE(physics.Raycast(At({200, 50}), {0, 0}, 100, PhysicsWorld::LayerMask({kShieldLayer})))
      << "the wall is not on that layer";
  EXPECT_FALSE(physics.Raycast(At({300, 50}), {0, 0}, 100, walls)) << "between the two";
  EXPECT_EQ(physics.Raycast(At({449, 99}), {0, 0}, 100).collider, shield) << "just inside a corner";
  EXPECT_EQ(physics.Raycast(At({200, 0}), {1, 0}, 0).collider, wall) << "a zero length tests the point too";
  // A ray that starts inside a collider hits it at once, facing back along the ray.
  RaycastHit2D fromInside = physics.Raycast(At({200, 0}), {1, 0}, 10, PhysicsWorld::kAllLayers);
  EXPECT_EQ(fromInside.collider, wall);
  EXPECT_EQ(fromInside.distance, 0);
  EXPECT_EQ(fromInside.normal, (Vec2{-1, 0}));
  EXPECT_EQ(physics.OverlapPoint(At({400, -99})), shield);
  EXPECT_EQ(physics.OverlapPoint(At({400, -101})), nullptr);
}

TEST_F(QueriesTest, BadRaysHitNothingAndSaySoOnce) {
  LogCapture log;
  EXPECT_FALSE(physics.Raycast({NAN, 0}, {1, 0}));
  EXPECT_FALSE(physics.Raycast({0, 0}, {1, INFINITY}));
  EXPECT_EQ(log.Count("not made of numbers"), 1);
}

TEST_F(QueriesTest, CollidersFollowTheirObjectsPlacement) {
  SceneObject* left = AddRect("left", {-300, -300}, {10, 10});
  SceneObject* right = AddRect("right", {300, -300}, {10, 10});
  BoxCollider2D* box = AddBox("box", {0, 0}, {40, 40}, left);
  runtime.Frame(kDt);
  EXPECT_EQ(physics.OverlapPoint(At({-300, -300})), box);

  // Re-parented keeping its local placement: it is now under the other parent.
  box->GetSceneObject()->SetParent(right, false);
  runtime.Frame(kDt);
  EXPECT_EQ(physics.OverlapPoint(At({-300, -300})), nullptr);
  EXPECT_EQ(physics.OverlapPoint(At({300, -300})), box);

  // The parent moves and grows: the box goes along, twice as large.
  right->SetLocalPosition({300, -200, 0});
  right->SetLocalScale({2, 2, 1});
  runtime.Frame(kDt);
  EXPECT_EQ(physics.OverlapPoint(At({335, -200})), box);
  EXPECT_EQ(physics.OverlapPoint(At({345, -200})), nullptr);
  Rect bounds = box->Bounds();
  EXPECT_NEAR(bounds.width, 0.8f, 1e-5f);
  EXPECT_NEAR(bounds.Center().x, 3, 1e-5f);

  // Turned a quarter: the long side stands up.
  box->size = {80, 20};
  box->GetSceneObject()->SetLocalEulerAngles({0, 0, 90});
  runtime.Frame(kDt);
  EXPECT_EQ(physics.OverlapPoint(At({300, -200 + 70})), box);
  EXPECT_EQ(physics.OverlapPoint(At({300 + 30, -200})), nullptr);

  // Deactivated it leaves at once, active again it is back at once.
  right->SetActive(false);
  EXPECT_EQ(physics.OverlapPoint(At({300, -200})), nullptr);
  right->SetActive(true);
  EXPECT_EQ(physics.OverlapPoint(At({300, -200})), box);
  EXPECT_EQ(physics.ColliderCount(), 3u);
}

TEST_F(QueriesTest, AShapeWithoutAreaStaysOutAndIsReportedOnce) {
  LogCapture log;
  BoxCollider2D* flat = AddBox("flat", {0, 300}, {100, 0});
  AddBox("sized", {0, -300}, {50, 50});  // added at 1 × 1 canvas units (too small), sized at once
  for (int i = 0; i < 5; ++i) runtime.Frame(kDt);
  EXPECT_EQ(physics.ColliderCount(), 3u);
  EXPECT_EQ(log.Count("too small or flat"), 1);
  flat->size = {100, 50};
  runtime.Frame(kDt);
  runtime.Frame(kDt);
  EXPECT_EQ(physics.OverlapPoint(At({0, 300})), flat);
}

TEST_F(QueriesTest, DynamicBodiesFallAndCarryTheirObjects) {
  // A crate above a floor (world y -3.5 … -2.5).
  AddBox("floor", {0, -300}, {800, 100});
  BoxCollider2D* crate = AddBox("crate", {0, 0}, {50, 50});
  auto* body = crate->GetSceneObject()->AddComponent<Rigidbody2D>();
  RunSeconds(0.5f);
  // Free fall for half a second: about g t² / 2 = 1.2 world units, and falling at about g t.
  EXPECT_NEAR(crate->GetSceneObject()->LocalPosition().y, -120, 8);
  EXPECT_NEAR(body->Velocity().y, -4.9f, 0.3f);
  RunSeconds(2);
  // At rest on the floor: its bottom on the floor's top.
  EXPECT_NEAR(crate->GetSceneObject()->LocalPosition().y, -250 + 25, 2);
  EXPECT_NEAR(body->Velocity().y, 0, 0.05f);
  EXPECT_EQ(physics.OverlapPoint(At({0, -225})), crate);

  // Kinematic, it stays where it is put; a velocity moves a dynamic body.
  body->bodyType = RigidbodyType2D::Kinematic;
  crate->GetSceneObject()->SetLocalPosition({0, 200, 0});
  RunSeconds(0.5f);
  EXPECT_EQ(crate->GetSceneObject()->LocalPosition().y, 200);
  body->bodyType = RigidbodyType2D::Dynamic;
  body->gravityScale = 0;
  body->SetVelocity({2, 0});
  RunSeconds(0.5f);
  EXPECT_NEAR(crate->GetSceneObject()->LocalPosition().x, 100, 5);
  body->ResetMotion();
  EXPECT_EQ(body->Velocity(), (Vec2{0, 0}));
}

TEST_F(QueriesTest, TemplatesDescribeBodiesAndColliders) {
  auto doc = nlohmann::ordered_json::parse(R"({
    "name": "Bullet", "layer": 8, "layout": {"sizeDelta": [20, 30]},
    "components": [
      {"type": "Rigidbody2D", "fields": {"bodyType": "Kinematic", "gravityScale": 0, "freezeRotation": true}},
      {"type": "BoxCollider2D", "fields": {"isTrigger": true, "size": {"x": 20, "y": 30}, "offset": {"x": 5, "y": 0}}}
    ]})");
  SceneObject* bullet = InstantiateTemplate(world, doc, root, "Bullet.prefab");
  ASSERT_NE(bullet, nullptr);
  auto* body = bullet->GetComponent<Rigidbody2D>();
  auto* box = bullet->GetComponent<BoxCollider2D>();
  ASSERT_TRUE(body && box);
  EXPECT_EQ(body->bodyType, RigidbodyType2D::Kinematic);
  EXPECT_EQ(body->gravityScale, 0);
  EXPECT_TRUE(body->freezeRotation);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->size, (Vec2{20, 30}));
  EXPECT_EQ(box->offset, (Vec2{5, 0}));
  EXPECT_EQ(box->AttachedRigidbody(), body);

  SceneObject* copy = Clone(bullet, root);
  copy->SetLocalPosition({-500, 300, 0});
  runtime.Frame(kDt);
  EXPECT_EQ(physics.OverlapPoint(At({-500 + 14, 300}), PhysicsWorld::LayerMask({8})), copy->GetComponent<Collider2D>());
  EXPECT_EQ(physics.BodyCount(), 2u);
}

}  // namespace
}  // namespace engine::physicstest
