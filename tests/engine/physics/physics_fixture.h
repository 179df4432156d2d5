#pragma once
// The game's space for physics tests: a 1920 × 1080 canvas drawn by the UI camera, 100 canvas
// units to the world unit; bodies and colliders on layout nodes placed in canvas units from the
// canvas centre. A Toucher records the trigger notices of its object.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::physicstest {

/// Records "<object><<other object>" for every trigger notice, and can act inside the notice.
class Toucher : public Component {
  NOLT_COMPONENT("Toucher")
 public:
  std::vector<std::string>* log = nullptr;
  /// Also logs "step" at every FixedUpdate.
  bool marksSteps = false;
  std::function<void(Collider2D* other)> onTouch;

 protected:
  void FixedUpdate() override {
    if (log && marksSteps) log->push_back("step");
  }
  void OnTriggerEnter2D(Collider2D* other) override {
    if (log) log->push_back(GetSceneObject()->Name() + "<" + other->GetSceneObject()->Name());
    if (onTouch) onTouch(other);
  }
};

class PhysicsFixture : public uitest::UiFixture {
 protected:
  /// A box collider of that size (canvas units) on a new layout node.
  BoxCollider2D* AddBox(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* so = AddRect(name, pos, size, parent);
    auto* box = so->AddComponent<BoxCollider2D>();
    box->size = size;
    return box;
  }
  /// A kinematic trigger box, like a shot.
  BoxCollider2D* AddShot(const std::string& name, Vec2 pos, Vec2 size = {20, 20}, SceneObject* parent = nullptr) {
    SceneObject* so = AddRect(name, pos, size, parent);
    so->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    auto* box = so->AddComponent<BoxCollider2D>();
    box->size = size;
    box->isTrigger = true;
    return box;
  }
  Toucher* Watch(Collider2D* collider) {
    auto* t = collider->GetSceneObject()->AddComponent<Toucher>();
    t->log = &touches;
    return t;
  }
  void RunSeconds(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kDt) runtime.Frame(kDt);
  }
  /// The notices since the last call.
  std::vector<std::string> TakeTouches() { return std::exchange(touches, {}); }

  PhysicsWorld& physics = runtime.Physics();
  std::vector<std::string> touches;
};

}  // namespace engine::physicstest
