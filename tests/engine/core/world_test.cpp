#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "engine/core/world.h"

namespace engine {
namespace {

std::vector<std::string>* g_events = nullptr;

class Recorder : public Component {
  NOLT_COMPONENT("Recorder")
 public:
  std::string label;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    if (g_events) g_events->push_back(GetSceneObject()->Name() + "." + what);
  }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  void TearDown() override { g_events = nullptr; }
  Runtime runtime;
  World& world = runtime.GetWorld();
  std::vector<std::string> events;
};

TEST_F(WorldTest, LoadBatchCreatesEverythingBeforeAnyWakes) {
  world.BeginLoad();
  SceneObject* a = world.CreateObject("a");
  a->AddComponent<Recorder>();
  SceneObject* b = world.CreateObject("b", a);
  b->AddComponent<Recorder>();
  EXPECT_TRUE(events.empty());
  world.EndLoad();
  EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  events.clear();
  runtime.Frame(1.0f / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
  events.clear();
  runtime.Frame(1.0f / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"a.Update", "b.Update"}));
}

TEST_F(WorldTest, DestroyIsDeferredToFrameEndAndRefsReadNull) {
  SceneObject* a = world.CreateObject("a");
  auto* rec = a->AddComponent<Recorder>();
  SceneObject* child = world.CreateObject("child", a);
  Ref<SceneObject> refA(a), refChild(child);
  Ref<Recorder> refRec(rec);
  runtime.Frame(0.016f);
  events.clear();
  world.Destroy(a);
  EXPECT_TRUE(refA);
  EXPECT_EQ(refA.Get(), a);
  runtime.Frame(0.016f);
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refChild);
  EXPECT_FALSE(refRec);
  EXPECT_EQ(events, (std::vector<std::string>{"a.Update", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(world.Find("a"), nullptr);
}

TEST_F(WorldTest, AComponentWhoseDestroyIsQueuedIsNoLongerFoundSoANewOneCanBeAdded) {
  SceneObject* a = world.CreateObject("a");
  auto* first = a->AddComponent<Recorder>();
  world.Destroy(first);
  EXPECT_TRUE(first->IsDestroying());
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  auto* second = a->GetOrAddComponent<Recorder>();
  EXPECT_NE(second, first);
  runtime.Frame(0.016f);
  EXPECT_EQ(a->GetComponent<Recorder>(), second) << "the new one outlives the flush";
}

TEST_F(WorldTest, InactiveObjectsWakeOnFirstActivationAndFindReachesThem) {
  SceneObject* root = world.CreateObject("root");
  SceneObject* mid = world.CreateObject("mid", root);
  mid->SetActive(false);
  SceneObject* leaf = world.CreateObject("leaf", mid);
  leaf->AddComponent<Recorder>();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  EXPECT_TRUE(leaf->ActiveSelf());
  EXPECT_EQ(world.Find("root/mid/leaf"), leaf);
  EXPECT_EQ(root->Find("mid/leaf"), leaf);
  EXPECT_EQ(root->Find("mid/nothing"), nullptr);
  mid->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"leaf.Awake", "leaf.OnEnable"}));
  events.clear();
  root->SetActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"leaf.OnDisable"}));
}

TEST_F(WorldTest, ReparentKeepsWorldOrLocalPlacement) {
  SceneObject* p = world.CreateObject("p");
  p->SetLocalPosition({10, 20, 0});
  p->SetLocalScale({2, 2, 1});
  SceneObject* c = world.CreateObject("c");
  c->SetLocalPosition({14, 24, 0});
  c->SetParent(p, true);
  EXPECT_FLOAT_EQ(c->LocalPosition().x, 2);
  EXPECT_FLOAT_EQ(c->LocalPosition().y, 2);
  EXPECT_FLOAT_EQ(c->Position().x, 14);
  SceneObject* d = world.CreateObject("d");
  d->SetLocalPosition({1, 1, 0});
  d->SetParent(p, false);
  EXPECT_FLOAT_EQ(d->LocalPosition().x, 1);
  EXPECT_FLOAT_EQ(d->Position().x, 12);
  EXPECT_EQ(p->ChildCount(), 2u);
  d->SetAsFirstSibling();
  EXPECT_EQ(p->Child(0), d);
  EXPECT_EQ(d->Parent(), p);
  d->SetAsLastSibling();
  EXPECT_EQ(p->Child(1), d);
  EXPECT_EQ(d->Parent(), p);
  EXPECT_EQ(d->SiblingIndex(), 1);
}

}  // namespace
}  // namespace engine
