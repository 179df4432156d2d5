// Changes to the scene tree asked for from inside the life-cycle callbacks: each is applied at
// once or after the walk, never half-way, and nothing touches freed memory (run under ASan).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "engine/tween/tween.h"

namespace engine {
namespace {

enum class Hook { Awake, OnEnable, Start, Update, FixedUpdate, OnDisable, OnDestroy };
constexpr size_t kHookCount = 7;
constexpr std::array<Hook, kHookCount> kHooks{Hook::Awake,       Hook::OnEnable,  Hook::Start,    Hook::Update,
                                              Hook::FixedUpdate, Hook::OnDisable, Hook::OnDestroy};

const char* HookName(Hook h) {
  static constexpr std::array<const char*, kHookCount> names{"Awake",       "OnEnable",  "Start",    "Update",
                                                             "FixedUpdate", "OnDisable", "OnDestroy"};
  return names[static_cast<size_t>(h)];
}

// How often each component got each notice, by id; outlives the components.
std::map<ObjectId, std::array<int, kHookCount>> g_notices;

// A component that counts its notices and runs a given action once, from the named callback.
class Scripted : public Component {
  NOLT_COMPONENT("TreeChangeScripted")
 public:
  // The actions must be set before AddComponent returns (Awake runs inside it): from `next`.
  static inline std::array<std::function<void(Scripted&)>, kHookCount> next{};
  Scripted() : on(std::exchange(next, {})) {}

  std::array<std::function<void(Scripted&)>, kHookCount> on;
  int touched = 0;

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
    ++g_notices[GetInstanceId()][static_cast<size_t>(h)];
    if (auto fn = std::exchange(on[static_cast<size_t>(h)], nullptr)) {
      fn(*this);
      ++touched;  // its own memory, after whatever the action destroyed
    }
  }
};

int Count(ObjectId id, Hook h) { return g_notices[id][static_cast<size_t>(h)]; }

Scripted* AddScripted(SceneObject* so, Hook hook = Hook::Awake, std::function<void(Scripted&)> action = nullptr) {
  Scripted::next = {};
  Scripted::next[static_cast<size_t>(hook)] = std::move(action);
  return so->AddComponent<Scripted>();
}

// Every reachable object is live, linked both ways and has the active state its parents give it;
// every reachable component is live and its enable notices match its state.
void ExpectWholeTree(World& world) {
  size_t count = 0;
  std::function<void(SceneObject*, SceneObject*)> visit = [&](SceneObject* so, SceneObject* parent) {
    ++count;
    SCOPED_TRACE(so->Path());
    EXPECT_EQ(Object::Find(so->GetInstanceId()), so);
    EXPECT_EQ(so->Parent(), parent);
    EXPECT_FALSE(so->IsDestroying());
    EXPECT_EQ(so->ActiveInHierarchy(), so->ActiveSelf() && (!parent || parent->ActiveInHierarchy()));
    for (Component* c : so->Components()) {
      EXPECT_EQ(Object::Find(c->GetInstanceId()), c);
      EXPECT_EQ(c->GetSceneObject(), so);
      if (!dynamic_cast<Scripted*>(c)) continue;
      ObjectId id = c->GetInstanceId();
      EXPECT_LE(Count(id, Hook::Awake), 1);
      EXPECT_EQ(Count(id, Hook::OnDestroy), 0);
      EXPECT_EQ(Count(id, Hook::OnEnable) - Count(id, Hook::OnDisable), c->IsActiveAndEnabled() ? 1 : 0);
    }
    for (SceneObject* child : so->Children()) visit(child, so);
  };
  for (SceneObject* root : world.Roots()) visit(root, nullptr);
  EXPECT_EQ(world.ObjectCount(), count);
}

// Every component that woke was destroyed exactly once, and its enable notices are balanced.
void ExpectEveryDestroyNotified() {
  for (auto& [id, n] : g_notices) {
    SCOPED_TRACE("component " + std::to_string(id));
    EXPECT_LE(n[static_cast<size_t>(Hook::Awake)], 1);
    EXPECT_EQ(n[static_cast<size_t>(Hook::OnDestroy)], n[static_cast<size_t>(Hook::Awake)]);
    EXPECT_EQ(n[static_cast<size_t>(Hook::OnEnable)], n[static_cast<size_t>(Hook::OnDisable)]);
  }
}

nlohmann::ordered_json SmallTemplate() {
  return {{"name", "made"},
          {"components", nlohmann::ordered_json::array({{{"type", Scripted::kTypeName}}})},
          {"children", nlohmann::ordered_json::array({{{"name", "inner"}}})}};
}

// The scene every case starts from:  root ─┬─ self (the acting component, then mate)
//                                          ├─ sibling
//                                          └─ sleeper (inactive, never woke)
//                                    other
struct Scene {
  Runtime runtime;
  World& world = runtime.GetWorld();
  LogCapture log;
  SceneObject* root = world.CreateObject("root");
  SceneObject* self = world.CreateObject("self", root);
  SceneObject* sibling = world.CreateObject("sibling", root);
  SceneObject* sleeper = world.CreateObject("sleeper", root);
  SceneObject* other = world.CreateObject("other");
  Ref<SceneObject> refRoot{root}, refSelf{self}, refSibling{sibling}, refSleeper{sleeper}, refOther{other};
  Ref<Scripted> actor, mate, sleeperComponent;
  ObjectId actorId = 0;
  // What the action did, for the checks.
  Ref<Component> added;
  Ref<SceneObject> made;
  bool refused = false;           // the change came back null
  bool goneAtOnce = false;        // the destroyed object read null right after the call
  bool pendingAndHidden = false;  // a deferred destroy: still usable, no longer found
};

struct Change {
  const char* name;
  std::function<void(Scene&, Scripted&)> act;
  // Checks after the trigger and two more frames; `sealed` says the acting object was being
  // destroyed when it acted (its OnDestroy).
  std::function<void(Scene&, bool sealed)> check;
  bool refusedWhenSealed = false;  // the change is refused, with one line, from OnDestroy
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes{
      {"add a component to its own object",
       [](Scene& s, Scripted& me) {
         Component* c = me.GetSceneObject()->AddComponent<Scripted>();
         s.refused = c == nullptr;
         s.added = c;
       },
       [](Scene& s, bool sealed) {
         EXPECT_EQ(s.refused, sealed);
         if (!sealed) {
           EXPECT_EQ(s.added->GetSceneObject(), s.self);
         }
       },
       true},
      {"add a component to another object", [](Scene& s, Scripted&) { s.added = s.other->AddComponent<Scripted>(); },
       [](Scene& s, bool) { EXPECT_TRUE(s.added); }},
      {"destroy itself at once",
       [](Scene& s, Scripted& me) {
         s.world.DestroyImmediate(&me);
         s.goneAtOnce = !s.actor;
       },
       [](Scene& s, bool sealed) {
         EXPECT_TRUE(s.goneAtOnce);
         EXPECT_EQ(static_cast<bool>(s.refSelf), !sealed);
       }},
      {"destroy a sibling component at once",
       [](Scene& s, Scripted&) {
         s.world.DestroyImmediate(s.mate.Get());
         s.goneAtOnce = !s.mate;
       },
       [](Scene& s, bool) { EXPECT_TRUE(s.goneAtOnce); }},
      {"destroy its object at once",
       [](Scene& s, Scripted& me) {
         s.world.DestroyImmediate(me.GetSceneObject());
         s.goneAtOnce = !s.refSelf && !s.actor && !s.mate;
       },
       [](Scene& s, bool) {
         EXPECT_TRUE(s.goneAtOnce);
         EXPECT_EQ(s.root->ChildCount(), 2u);
       }},
      {"destroy a sibling object at once",
       [](Scene& s, Scripted&) {
         s.world.DestroyImmediate(s.sibling);
         s.goneAtOnce = !s.refSibling;
       },
       [](Scene& s, bool) {
         EXPECT_TRUE(s.goneAtOnce);
         EXPECT_EQ(s.world.Find("root/sibling"), nullptr);
       }},
      {"destroy its parent at once",
       [](Scene& s, Scripted&) {
         s.world.DestroyImmediate(s.root);
         s.goneAtOnce = !s.refRoot && !s.refSelf && !s.refSibling && !s.actor;
       },
       [](Scene& s, bool) {
         EXPECT_TRUE(s.goneAtOnce);
         EXPECT_EQ(s.world.Roots(), std::vector<SceneObject*>{s.other});
       }},
      {"destroy its object at the end of the frame",
       [](Scene& s, Scripted& me) {
         s.world.Destroy(me.GetSceneObject());
         s.pendingAndHidden = s.refSelf && me.IsDestroying() && s.world.Find("root/self") == nullptr;
       },
       [](Scene& s, bool sealed) {
         // From its own OnDestroy the object is already going: the request changes nothing.
         if (!sealed) {
           EXPECT_TRUE(s.pendingAndHidden);
         }
         EXPECT_FALSE(s.refSelf);
       }},
      {"leave its parent", [](Scene& s, Scripted& me) { me.GetSceneObject()->SetParent(nullptr); },
       [](Scene& s, bool sealed) {
         EXPECT_EQ(static_cast<bool>(s.refSelf), !sealed);
         if (!sealed) {
           EXPECT_EQ(s.self->Parent(), nullptr);
         }
         EXPECT_EQ(s.world.Roots().size(), sealed ? 2u : 3u);
       },
       true},
      {"take a sibling as its child", [](Scene& s, Scripted& me) { s.sibling->SetParent(me.GetSceneObject()); },
       [](Scene& s, bool sealed) {
         ASSERT_TRUE(s.refSibling);
         EXPECT_EQ(s.sibling->Parent(), sealed ? s.root : s.self);
       },
       true},
      {"deactivate its object", [](Scene& s, Scripted& me) { me.GetSceneObject()->SetActive(false); },
       [](Scene& s, bool sealed) {
         if (!sealed) {
           EXPECT_FALSE(s.self->ActiveInHierarchy());
         }
       }},
      {"deactivate its parent", [](Scene& s, Scripted&) { s.root->SetActive(false); },
       [](Scene& s, bool) {
         EXPECT_FALSE(s.root->ActiveSelf());
         EXPECT_FALSE(s.sibling->ActiveInHierarchy());
       }},
      {"wake an object that never was active", [](Scene& s, Scripted&) { s.sleeper->SetActive(true); },
       [](Scene& s, bool) {
         EXPECT_EQ(Count(s.sleeperComponent.Id(), Hook::Awake), s.root->ActiveInHierarchy() ? 1 : 0);
       }},
      {"create an object under itself",
       [](Scene& s, Scripted& me) {
         s.made = s.world.CreateObject("made", me.GetSceneObject());
         s.refused = !s.made;
       },
       [](Scene& s, bool sealed) {
         EXPECT_EQ(s.refused, sealed);
         if (!sealed) {
           EXPECT_EQ(s.made->Parent(), s.self);
         }
       },
       true},
      {"instantiate a template under itself",
       [](Scene& s, Scripted& me) {
         s.made = InstantiateTemplate(s.world, SmallTemplate(), me.GetSceneObject(), "test");
         s.refused = !s.made;
       },
       [](Scene& s, bool sealed) {
         EXPECT_EQ(s.refused, sealed);
         if (!sealed) {
           EXPECT_NE(s.made->Find("inner"), nullptr);
         }
       },
       true},
      {"clear the world", [](Scene& s, Scripted&) { s.world.Clear(); },
       [](Scene& s, bool) {
         EXPECT_TRUE(s.world.Roots().empty());
         EXPECT_FALSE(s.refOther);
       }},
  };
  return changes;
}

class TreeChangeTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60;
  void SetUp() override {
    ComponentRegistry::Register<Scripted>();
    g_notices.clear();
  }
};

TEST_F(TreeChangeTest, EveryChangeFromEveryCallbackAppliesWhole) {
  for (Hook hook : kHooks) {
    for (const Change& change : Changes()) {
      SCOPED_TRACE(std::string(HookName(hook)) + " → " + change.name);
      g_notices.clear();
      size_t liveBefore = Object::LiveCount();
      {
        Scene s;
        auto act = [&](Scripted& me) {
          s.actor = &me;
          s.actorId = me.GetInstanceId();
          change.act(s, me);
        };
        s.sleeper->SetActive(false);
        s.sleeperComponent = AddScripted(s.sleeper);
        AddScripted(s.sibling);
        AddScripted(s.other);
        // The acting component comes before its mate, except when it acts while being added.
        bool actsWhileAdded = hook == Hook::Awake || hook == Hook::OnEnable;
        if (!actsWhileAdded) AddScripted(s.self, hook, act);
        s.mate = AddScripted(s.self);
        if (actsWhileAdded) AddScripted(s.self, hook, act);
        switch (hook) {
          case Hook::OnDisable:
            s.self->SetActive(false);
            break;
          case Hook::OnDestroy:
            s.world.Destroy(s.self);
            break;
          default:
            break;
        }
        for (int i = 0; i < 4; ++i) s.runtime.Frame(kFrame);

        ASSERT_NE(s.actorId, 0) << "the action never ran";
        bool sealed = hook == Hook::OnDestroy;
        change.check(s, sealed);
        EXPECT_EQ(s.log.Count("refused"), sealed && change.refusedWhenSealed ? 1 : 0);
        if (sealed && change.refusedWhenSealed) {
          EXPECT_EQ(s.log.Count("is being destroyed"), 1);
        }
        ExpectWholeTree(s.world);
        s.world.Clear();
        EXPECT_EQ(s.world.ObjectCount(), 0u);
      }
      ExpectEveryDestroyNotified();
      EXPECT_EQ(Object::LiveCount(), liveBefore);
    }
  }
}

// --- The three faults a new developer met first ------------------------------------------------

TEST_F(TreeChangeTest, OnDestroyAddingAComponentToItsOwnObjectIsRefused) {
  Scene s;
  Component* added = reinterpret_cast<Component*>(1);
  AddScripted(s.other, Hook::OnDestroy, [&](Scripted& me) { added = me.GetSceneObject()->AddComponent<Scripted>(); });
  AddScripted(s.other);  // a component after it: the destroy walk must still reach that one
  s.world.Destroy(s.other);
  s.runtime.Frame(kFrame);
  EXPECT_EQ(added, nullptr);
  EXPECT_FALSE(s.refOther);
  EXPECT_EQ(s.log.Count("AddComponent<TreeChangeScripted> refused: other is being destroyed; add the component "
                        "before destroying it, or to another object"),
            1);
  ExpectEveryDestroyNotified();
}

TEST_F(TreeChangeTest, OnDestroyDestroyingASiblingImmediately) {
  Scene s;
  Scripted* siblingComponent = nullptr;
  AddScripted(s.self, Hook::OnDestroy, [&](Scripted&) {
    s.world.DestroyImmediate(siblingComponent);
    s.world.DestroyImmediate(s.sibling);
  });
  siblingComponent = AddScripted(s.self);
  AddScripted(s.sibling);
  Ref<Scripted> refSiblingComponent(siblingComponent);
  s.world.DestroyImmediate(s.root);
  EXPECT_FALSE(s.refRoot);
  EXPECT_FALSE(s.refSibling);
  EXPECT_FALSE(refSiblingComponent);
  EXPECT_EQ(s.world.Roots(), std::vector<SceneObject*>{s.other});
  EXPECT_EQ(s.world.ObjectCount(), 1u);
  ExpectEveryDestroyNotified();
}

TEST_F(TreeChangeTest, ChildLeavingItsParentFromOnDestroyDoesNotSurvive) {
  Scene s;
  AddScripted(s.self, Hook::OnDestroy, [](Scripted& me) { me.GetSceneObject()->SetParent(nullptr); });
  s.world.Destroy(s.root);
  s.runtime.Frame(kFrame);
  EXPECT_FALSE(s.refSelf);
  EXPECT_EQ(s.world.Roots(), std::vector<SceneObject*>{s.other});
  EXPECT_EQ(s.world.Find("self"), nullptr);
  EXPECT_EQ(s.log.Count("SetParent refused: root/self is being destroyed"), 1);
}

// --- Destroys that reach up or across from inside a destroy -----------------------------------

TEST_F(TreeChangeTest, ADestroyStartedFromInsideAnotherTakesItAlong) {
  Scene s;
  // The child's OnDestroy destroys its own parent at once; the parent's other children and
  // components are notified once each, and the child's walk does not touch what went.
  AddScripted(s.root);
  Scripted* first = AddScripted(s.self, Hook::OnDestroy, [&](Scripted&) { s.world.DestroyImmediate(s.root); });
  Scripted* second = AddScripted(s.self);
  Ref<Scripted> refFirst(first), refSecond(second);
  AddScripted(s.sibling);
  s.world.DestroyImmediate(s.self);
  EXPECT_FALSE(s.refRoot);
  EXPECT_FALSE(refSecond);
  EXPECT_EQ(Count(refSecond.Id(), Hook::OnDestroy), 1);
  EXPECT_EQ(s.world.Roots(), std::vector<SceneObject*>{s.other});
  ExpectEveryDestroyNotified();
}

TEST_F(TreeChangeTest, ClearRunsEveryOnDestroyBeforeAnyObjectGoes) {
  Scene s;
  bool otherStillThere = false;
  AddScripted(s.self, Hook::OnDestroy, [&](Scripted&) { otherStillThere = static_cast<bool>(s.refOther); });
  AddScripted(s.other);
  // An OnDestroy that makes a new root: it is destroyed in a later round, with its notices.
  Scripted* maker =
      AddScripted(s.sibling, Hook::OnDestroy, [&](Scripted&) { AddScripted(s.world.CreateObject("late")); });
  Ref<Scripted> refMaker(maker);
  s.world.Clear();
  EXPECT_TRUE(otherStillThere);
  EXPECT_TRUE(s.world.Roots().empty());
  EXPECT_EQ(s.world.ObjectCount(), 0u);
  EXPECT_EQ(g_notices.size(), 4u);
  ExpectEveryDestroyNotified();
}

TEST_F(TreeChangeTest, AnOnDestroyThatAlwaysMakesAnotherObjectCannotKeepClearFromEnding) {
  Scene s;
  std::function<void(Scripted&)> breed = [&](Scripted&) {
    if (SceneObject* so = s.world.CreateObject("again")) AddScripted(so, Hook::OnDestroy, breed);
  };
  AddScripted(s.other, Hook::OnDestroy, breed);
  s.world.Clear();
  EXPECT_TRUE(s.world.Roots().empty());
  EXPECT_EQ(s.log.Count("World::Clear: OnDestroy handlers keep creating objects"), 1);
  ExpectEveryDestroyNotified();
}

// --- Callbacks outside the life cycle ----------------------------------------------------------

TEST_F(TreeChangeTest, TweenCompletionsMayDestroyAtOnce) {
  Scene s;
  Scripted* host = AddScripted(s.self);
  Ref<Scripted> refHost(host);
  int completions = 0;
  // The first completion destroys the other tween's target and its own at once.
  DoLocalMoveX(s.self, 10, 0.1f).OnComplete([&] {
    ++completions;
    s.world.DestroyImmediate(s.sibling);
    s.world.DestroyImmediate(s.self);
    host->touched = 7;  // still its memory until the frame ends
  });
  DoLocalMoveX(s.sibling, 10, 0.1f).OnComplete([&] { ++completions; });
  for (int i = 0; i < 12; ++i) s.runtime.Frame(kFrame);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(refHost);
  EXPECT_FALSE(s.refSibling);
  ExpectWholeTree(s.world);
}

}  // namespace
}  // namespace engine
