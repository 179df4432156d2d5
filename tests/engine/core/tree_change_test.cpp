// Changes to the scene tree asked for from inside the life-cycle callbacks: each is applied at
// once or after the walk, never half-way, and nothing touches freed memory (run under ASan).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/core/world.h"

namespace engine {
namespace {

enum class Hook { Awake, OnEnable, Start, Update, FixedUpdate, OnDisable, OnDestroy };
constexpr size_t kHookCount = 7;

// A component that runs a given action once, from the named callback.
class Scripted : public Component {
  NOLT_COMPONENT("TreeChangeScripted")
 public:
  static inline std::array<std::function<void(Scripted&)>, kHookCount> next{};

  // The actions are set before AddComponent returns (Awake runs inside it), so they come from `next`.
  Scripted() : on(std::exchange(next, {})) {}

  std::array<std::function<void(Scripted&)>, kHookCount> on;

 protected:
  void Awake() override { Run(Hook::Awake); }
  void OnEnable() override { Run(Hook::OnEnable); }
  void Start() override { Run(Hook::Start); }
  void Update() override { Run(Hook::Update); }
  void FixedUpdate() override { Run(Hook::FixedUpdate); }
  void OnDisable() override { Run(Hook::OnDisable); }
  void OnDestroy() override { Run(Hook::OnDestroy); }

 private:
  void Run(Hook h) {
    if (auto fn = std::exchange(on[static_cast<size_t>(h)], nullptr)) fn(*this);
  }
};

class Plain : public Component {
  NOLT_COMPONENT("TreeChangePlain")
};

class TreeChangeTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60;

  Scripted* AddScripted(SceneObject* so, Hook hook, std::function<void(Scripted&)> action) {
    Scripted::next = {};
    Scripted::next[static_cast<size_t>(hook)] = std::move(action);
    return so->AddComponent<Scripted>();
  }

  Runtime runtime;
  World& world = runtime.GetWorld();
  LogCapture log;
};

// --- The three faults a new developer met first ------------------------------------------------

TEST_F(TreeChangeTest, OnDestroyAddingAComponentToItsOwnObjectIsRefused) {
  SceneObject* so = world.CreateObject("doomed");
  Component* added = reinterpret_cast<Component*>(1);
  AddScripted(so, Hook::OnDestroy, [&](Scripted& self) { added = self.GetSceneObject()->AddComponent<Plain>(); });
  so->AddComponent<Plain>();  // a component after it: the destroy walk must still reach that one
  Ref<SceneObject> ref(so);
  world.Destroy(so);
  runtime.Frame(kFrame);
  EXPECT_EQ(added, nullptr);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log.Count("is being destroyed; add the component before destroying it, or to another object"), 1);
}

TEST_F(TreeChangeTest, OnDestroyDestroyingASiblingImmediately) {
  SceneObject* parent = world.CreateObject("parent");
  SceneObject* a = world.CreateObject("a", parent);
  SceneObject* b = world.CreateObject("b", parent);
  Plain* siblingComponent = nullptr;
  AddScripted(a, Hook::OnDestroy, [&](Scripted&) {
    world.DestroyImmediate(siblingComponent);
    world.DestroyImmediate(b);
  });
  siblingComponent = a->AddComponent<Plain>();
  b->AddComponent<Plain>();
  Ref<SceneObject> refParent(parent), refB(b);
  Ref<Plain> refSibling(siblingComponent);
  world.DestroyImmediate(parent);
  EXPECT_FALSE(refParent);
  EXPECT_FALSE(refB);
  EXPECT_FALSE(refSibling);
  EXPECT_TRUE(world.Roots().empty());
  EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(TreeChangeTest, ChildLeavingItsParentFromOnDestroyDoesNotSurvive) {
  SceneObject* parent = world.CreateObject("parent");
  SceneObject* child = world.CreateObject("child", parent);
  AddScripted(child, Hook::OnDestroy, [](Scripted& self) { self.GetSceneObject()->SetParent(nullptr); });
  Ref<SceneObject> refChild(child);
  world.Destroy(parent);
  runtime.Frame(kFrame);
  EXPECT_FALSE(refChild);
  EXPECT_TRUE(world.Roots().empty());
  EXPECT_EQ(world.Find("child"), nullptr);
  EXPECT_EQ(log.Count("SetParent refused: parent/child is being destroyed"), 1);
}

}  // namespace
}  // namespace engine
