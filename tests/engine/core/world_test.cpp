/*
 * Drives a world through creation, activation, moves and destroys, and compares the life-cycle
 * notices it sends with the exact expected sequence. A component appends "object.callback" strings
 * through a global pointer to the fixture's vector, so a test clears that vector before the step
 * it wants to observe. Waking, enabling and disabling are notified inside the call that causes
 * them, while starts, updates and queued destroys need Runtime::Frame. Frame lengths matter,
 * because fixed steps are 0.02 s apart and unused time carries over to the next frame. Placements,
 * parents, Refs and log lines are checked directly.
 */
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

// Points at the running test's events; while it is null, notices are dropped.
std::vector<std::string>* g_events = nullptr;

// Entries are named after the object, not the component, so two recorders on one object write
// identical entries and only their number tells them apart. The name is read at the moment of the
// notice, so the owner must still be reachable in OnDestroy.
class Recorder : public Component {
  NOLT_COMPONENT("Recorder")
 public:
  std::string label;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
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
  // Must happen before the members are destroyed: events is declared last and so goes first, and a
  // notice sent while runtime goes down would otherwise write to a dead vector.
  void TearDown() override { g_events = nullptr; }
  Runtime runtime;
  World& world = runtime.GetWorld();
  std::vector<std::string> events;
};

TEST_F(WorldTest, LoadBatchCreatesEverythingBeforeAnyWakes) {
  // Until EndLoad, AddComponent returns without waking anything, so an Awake can rely on objects
  // made later in the batch. EndLoad then works object by object: a gets both Awake and OnEnable
  // before b gets its Awake.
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
  // The first frame lasted about 0.0167 s, short of a 0.02 s step, so it had no FixedUpdate. This
  // one brings the total to 0.0333 s, which pays for one step and leaves 0.0133 s.
  runtime.Frame(1.0f / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"a.Update", "b.Update", "a.FixedUpdate", "b.FixedUpdate"}));
}

TEST_F(WorldTest, DestroyIsDeferredToFrameEndAndRefsReadNull) {
  SceneObject* a = world.CreateObject("a");
  auto* rec = a->AddComponent<Recorder>();
  SceneObject* child = world.CreateObject("child", a);
  Ref<SceneObject> refA(a), refChild(child);
  Ref<Recorder> refRec(rec);
  // Gets Start out of the way and leaves 0.016 s unspent, so the next frame reaches 0.032 s and
  // runs the single FixedUpdate expected below.
  runtime.Frame(0.016f);
  events.clear();
  world.Destroy(a);
  EXPECT_TRUE(refA);
  EXPECT_EQ(refA.Get(), a);
  runtime.Frame(0.016f);
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refChild);
  EXPECT_FALSE(refRec);
  // The queued object still gets its whole last frame before it is disabled and destroyed. Its
  // child carries no component and so adds no entries, though its Ref goes null as well.
  EXPECT_EQ(events, (std::vector<std::string>{"a.Update", "a.FixedUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(world.Find("a"), nullptr);
}

TEST_F(WorldTest, AComponentWhoseDestroyIsQueuedIsNoLongerFoundSoANewOneCanBeAdded) {
  SceneObject* a = world.CreateObject("a");
  auto* first = a->AddComponent<Recorder>();
  world.Destroy(first);
  EXPECT_TRUE(first->IsDestroying());
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  // If the lookup still returned first, this call would hand back a component that is gone by the
  // end of the frame.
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
  // The leaf's own flag stays true; mid being off makes it inactive in the hierarchy, which is why
  // AddComponent did not wake it.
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
  // Keeping the world place means solving for the local one through p's offset and scale: (14 -
  // 10) / 2 = 2 and (24 - 20) / 2 = 2.
  c->SetParent(p, true);
  EXPECT_FLOAT_EQ(c->LocalPosition().x, 2);
  EXPECT_FLOAT_EQ(c->LocalPosition().y, 2);
  EXPECT_FLOAT_EQ(c->Position().x, 14);
  SceneObject* d = world.CreateObject("d");
  d->SetLocalPosition({1, 1, 0});
  // Here the local values are kept and the world place follows from them: 10 + 2 * 1 = 12.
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

// World placements are kept between reads: each change on an object's path (a move, a turn or
// a scale of an ancestor, a rectangle resized through its layout values, a new parent) must show
// in the next read of a descendant that was read before it.
TEST_F(WorldTest, KeptWorldPlacementFollowsEveryChangeOnThePath) {
  SceneObject* root = world.CreateObject("root");
  LayoutData& rootLayout = root->AddLayout();
  rootLayout.sizeDelta = {200, 100};
  SceneObject* mid = world.CreateObject("mid", root);
  // Anchors at opposite corners with a zero size delta make mid exactly as large as root, so a
  // resize of root reaches leaf through mid.
  mid->AddLayout().anchorMin = {0, 0};
  mid->Layout().anchorMax = {1, 1};
  mid->Layout().sizeDelta = {0, 0};
  SceneObject* leaf = world.CreateObject("leaf", mid);
  LayoutData& leafLayout = leaf->AddLayout();
  leafLayout.anchorMin = leafLayout.anchorMax = {1, 1};  // the top right corner of mid
  leafLayout.sizeDelta = {10, 10};
  auto at = [&] { return leaf->Position(); };
  // Half of 200 by 100: the corner is measured from the middle of root, which still sits at the
  // origin.
  EXPECT_FLOAT_EQ(at().x, 100);
  EXPECT_FLOAT_EQ(at().y, 50);

  root->SetLocalPosition({5, 7, 0});
  EXPECT_FLOAT_EQ(at().x, 105);
  EXPECT_FLOAT_EQ(at().y, 57);
  root->Layout().sizeDelta = {400, 100};  // mid stretches with it, the corner moves
  EXPECT_FLOAT_EQ(at().x, 205);
  EXPECT_FLOAT_EQ(mid->RectSize().x, 400);
  // The scale applies to the offset from root, not to root's own position: 5 + 2 * 200 = 405.
  root->SetLocalScale({2, 2, 1});
  EXPECT_FLOAT_EQ(at().x, 405);
  // A quarter turn takes the scaled offset (400, 100) to (-100, 400), and root's position (5, 7)
  // is added to that. The rotation brings rounding, hence the wider tolerance.
  root->SetLocalEulerAngles({0, 0, 90});
  EXPECT_NEAR(at().x, 5 - 100, 1e-3);
  EXPECT_NEAR(at().y, 7 + 400, 1e-3);

  SceneObject* other = world.CreateObject("other");
  other->SetLocalPosition({1000, 0, 0});
  leaf->SetParent(other, false);
  EXPECT_FLOAT_EQ(at().x, 1000 + leaf->LocalPosition().x);
  // Both anchors of leaf coincide, so its size is its size delta alone and does not depend on the
  // new parent.
  EXPECT_FLOAT_EQ(leaf->RectSize().x, 10);
}

using Events = std::vector<std::string>;

// One object's life from creation to destroy, through activation changes and moves; after each
// step the notices it caused, in order. Frames are 1/60 s, so the first has no fixed step and each
// later one here has exactly one.
TEST_F(WorldTest, LifeCycleOrderAcrossActivationAndReparenting) {
  SceneObject* p = nullptr;
  SceneObject* c = nullptr;
  SceneObject* q = world.CreateObject("q");
  q->SetActive(false);
  Recorder* cr = nullptr;
  auto frame = [&] { runtime.Frame(1.0f / 60); };
  struct Step {
    const char* what;
    std::function<void()> act;
    Events expected;
  };
  // The steps share one world and must run in this order: p, c and cr are null until the first two
  // steps assign them, so the lambdas capture references. Because c is switched off before it
  // moves back under p, the final destroy gives it OnDestroy but no OnDisable.
  const std::vector<Step> steps{
      {"a component on a new active object wakes at once",
       [&] { (p = world.CreateObject("p"))->AddComponent<Recorder>(); },
       {"p.Awake", "p.OnEnable"}},
      {"so does one on a new child",
       [&] { cr = (c = world.CreateObject("c", p))->AddComponent<Recorder>(); },
       {"c.Awake", "c.OnEnable"}},
      {"the first frame starts them, then updates", frame, {"p.Start", "c.Start", "p.Update", "c.Update"}},
      {"the second frame has a fixed step", frame, {"p.Update", "c.Update", "p.FixedUpdate", "c.FixedUpdate"}},
      {"deactivating the parent disables both, parent first",
       [&] { p->SetActive(false); },
       {"p.OnDisable", "c.OnDisable"}},
      {"an inactive tree gets no frame notices", frame, {}},
      {"reactivating enables both without a second Awake or Start",
       [&] { p->SetActive(true); },
       {"p.OnEnable", "c.OnEnable"}},
      {"disabling a component", [&] { cr->SetEnabled(false); }, {"c.OnDisable"}},
      {"enabling it again", [&] { cr->SetEnabled(true); }, {"c.OnEnable"}},
      {"moving under an inactive parent", [&] { c->SetParent(q); }, {"c.OnDisable"}},
      {"moving back to the roots", [&] { c->SetParent(nullptr); }, {"c.OnEnable"}},
      {"deactivating itself", [&] { c->SetActive(false); }, {"c.OnDisable"}},
      {"moving an inactive object under an active parent changes nothing", [&] { c->SetParent(p); }, {}},
      {"a destroy waits for the end of the frame", [&] { world.Destroy(p); }, {}},
      {"then the tree goes: OnDisable where enabled, OnDestroy wherever awake",
       frame,
       {"p.Update", "p.FixedUpdate", "p.OnDisable", "p.OnDestroy", "c.OnDestroy"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    events.clear();
    step.act();
    EXPECT_EQ(events, step.expected);
  }
}

TEST_F(WorldTest, ActivationNoticesSeeTheWholeTreeUpdated) {
  SceneObject* p = world.CreateObject("p");
  SceneObject* c = world.CreateObject("c", p);
  // Starts true so that the test also fails if OnDisable never runs.
  bool childActiveSeenByParent = true;
  struct Peek : Component {
    std::function<void()> onDisable;
    void OnDisable() override { onDisable(); }
  };
  // The parent is notified first, yet it must already read its child as inactive, so the flags of
  // the subtree have to change before any notice goes out. Calling an empty std::function throws,
  // so the action must be set before p is deactivated.
  p->AddComponent<Peek>()->onDisable = [&] { childActiveSeenByParent = c->ActiveInHierarchy(); };
  p->SetActive(false);
  EXPECT_FALSE(childActiveSeenByParent);
}

TEST_F(WorldTest, FixedUpdateRunsFiftyTimesASecondAtAnyFrameRate) {
  world.CreateObject("r")->AddComponent<Recorder>();
  // Each rate covers three seconds: 144 gives 432 updates and 30 gives 90, but both give 3 * 50 =
  // 150 fixed steps. One runtime serves all the rates, so time left over from one carries into the
  // next.
  for (int fps : {144, 60, 50, 30}) {
    SCOPED_TRACE(std::to_string(fps) + " frames a second");
    events.clear();
    for (int i = 0; i < fps * 3; ++i) runtime.Frame(1.0f / static_cast<float>(fps));
    EXPECT_EQ(std::count(events.begin(), events.end(), "r.FixedUpdate"), 150);
    EXPECT_EQ(std::count(events.begin(), events.end(), "r.Update"), fps * 3);
  }
  // A long frame catches up with every step it spans.
  events.clear();
  // 0.5 / 0.02 = 25, all run within this one call.
  runtime.Frame(0.5f);
  EXPECT_EQ(std::count(events.begin(), events.end(), "r.FixedUpdate"), 25);
}

TEST_F(WorldTest, SetParentRefusalsLeaveTheTreeAsItWas) {
  SceneObject* a = world.CreateObject("a");
  SceneObject* b = world.CreateObject("b", a);
  SceneObject* d = world.CreateObject("d", b);
  World elsewhere;
  SceneObject* stranger = elsewhere.CreateObject("stranger");
  struct Refusal {
    SceneObject* mover;
    SceneObject* target;
    const char* line;
  };
  const std::vector<Refusal> refusals{
      {a, a, "SetParent refused: a cannot be its own parent"},
      {a, b, "SetParent refused: a cannot move under its own descendant a/b"},
      {a, d, "SetParent refused: a cannot move under its own descendant a/b/d"},
      {b, stranger, "SetParent refused: a/b and its new parent belong to different worlds"},
      {stranger, a, "SetParent refused: stranger and its new parent belong to different worlds"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.line);
    // A fresh capture for each case keeps a line logged by an earlier refusal from satisfying this
    // check.
    LogCapture log;
    // Both worlds are checked after each refusal, since the mover or the target may belong to
    // either.
    r.mover->SetParent(r.target);
    EXPECT_TRUE(log.Contains(r.line, LogSeverity::Error));
    EXPECT_EQ(world.Roots(), std::vector<SceneObject*>{a});
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(d->Parent(), b);
    EXPECT_EQ(stranger->Parent(), nullptr);
    EXPECT_EQ(elsewhere.Roots(), std::vector<SceneObject*>{stranger});
  }
  LogCapture log;
  EXPECT_EQ(world.CreateObject("x", stranger), nullptr);
  EXPECT_TRUE(log.Contains("CreateObject refused: the parent of \"x\" belongs to another world"));
}

TEST_F(WorldTest, DestroyingALoneComponentLeavesItsObjectAndSiblings) {
  SceneObject* so = world.CreateObject("so");
  auto* first = so->AddComponent<Recorder>();
  auto* second = so->AddComponent<Recorder>();
  Ref<Recorder> refFirst(first), refSecond(second);
  runtime.Frame(1.0f / 60);
  events.clear();

  // Deferred: it keeps working to the end of the frame, then only it goes.
  world.Destroy(first);
  EXPECT_TRUE(first->IsDestroying());
  EXPECT_FALSE(second->IsDestroying());
  EXPECT_EQ(so->GetComponent<Recorder>(), second);  // a replacement may be looked up or added at once
  runtime.Frame(1.0f / 60);
  // Both components still update, and this second frame has one fixed step, which gives two
  // entries of each kind. The single OnDisable and OnDestroy belong to first; the lookups below
  // prove that second stayed.
  EXPECT_EQ(events,
            (Events{"so.Update", "so.Update", "so.FixedUpdate", "so.FixedUpdate", "so.OnDisable", "so.OnDestroy"}));
  EXPECT_FALSE(refFirst);
  EXPECT_EQ(so->GetComponent<Recorder>(), second);
  EXPECT_EQ(so->Components(), std::vector<Component*>{second});

  // At once: notices now, the Ref reads null on return, the object stays.
  events.clear();
  size_t live = Object::LiveCount();
  world.DestroyImmediate(second);
  EXPECT_EQ(events, (Events{"so.OnDisable", "so.OnDestroy"}));
  EXPECT_FALSE(refSecond);
  EXPECT_EQ(Object::LiveCount(), live - 1);
  EXPECT_TRUE(so->Components().empty());
  EXPECT_EQ(world.Find("so"), so);
  events.clear();
  // An immediate destroy leaves nothing queued, so a later frame must not notify the component
  // again.
  runtime.Frame(1.0f / 60);
  EXPECT_TRUE(events.empty());
}

TEST_F(WorldTest, AnObjectWaitingToBeDestroyedWorksButIsNoLongerFound) {
  SceneObject* p = world.CreateObject("p");
  p->SetTag("T");
  SceneObject* c = world.CreateObject("c", p);
  c->SetTag("T");
  auto* rec = c->AddComponent<Recorder>();
  world.Destroy(p);
  EXPECT_TRUE(p->IsDestroying());
  // Only p was named in the call, but the pending state covers its whole subtree, components
  // included.
  EXPECT_TRUE(c->IsDestroying());
  EXPECT_TRUE(rec->IsDestroying());
  EXPECT_TRUE(rec->IsActiveAndEnabled());
  EXPECT_EQ(world.Find("p"), nullptr);
  EXPECT_EQ(world.Find("p/c"), nullptr);
  EXPECT_TRUE(world.FindWithTag("T").empty());
  EXPECT_EQ(p->Find("c"), c);  // the tree itself is unchanged until the destroy is applied

  // A replacement of the same name is what Find returns meanwhile.
  SceneObject* fresh = world.CreateObject("p");
  EXPECT_EQ(world.Find("p"), fresh);

  // A child moved out before the end of the frame is no longer part of the destroy.
  c->SetParent(nullptr);
  // Leaving p is enough to clear the pending state, for the component as well; no separate cancel
  // is needed.
  EXPECT_FALSE(c->IsDestroying());
  EXPECT_FALSE(rec->IsDestroying());
  EXPECT_EQ(world.FindWithTag("T"), std::vector<SceneObject*>{c});
  Ref<SceneObject> refP(p), refC(c);
  runtime.Frame(1.0f / 60);
  EXPECT_FALSE(refP);
  EXPECT_TRUE(refC);
  EXPECT_EQ(world.Find("c"), c);
}

}  // namespace
}  // namespace engine
