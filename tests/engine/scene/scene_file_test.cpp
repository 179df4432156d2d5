/*
 * Loads scenes and templates from JSON built in the tests, clones objects, and checks the
 * resulting trees, their references and the order in which components wake. A probe component
 * writes its life-cycle calls to a list owned by the fixture, which shows whether references were
 * resolved before the first Awake. Bad input is judged by the captured error log together with
 * what was still created. The last test installs a global asset resolver and needs no probe.
 */
#include "engine/scene/scene_file.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/asset_system.h"
#include "engine/asset/asset_test_fixtures.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/record/record.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/image.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// The loader creates the probes, so the tests cannot hand them a list; they reach the fixture's
// through this pointer. While it is null, Note drops what it is told.
std::vector<std::string>* g_events = nullptr;

/// Records its life cycle and, on Awake, whether its partner already exists.
class Probe : public Component {
  NOLT_COMPONENT("ScenesProbe")
 public:
  int count = 0;
  std::string label;
  Ref<SceneObject> partner;
  Ref<Probe> partnerProbe;

  // Built once, on first use. The names given here are the keys the JSON in these tests uses under
  // "fields".
  static const rec::TypeDesc& Describe() {
    static const auto& d = rec::RecordBuilder<Probe>("ScenesProbe")
                               .Field("count", &Probe::count)
                               .Field("label", &Probe::label)
                               .Field("partner", &Probe::partner)
                               .Field("partnerProbe", &Probe::partnerProbe)
                               .Build();
    return d;
  }
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  // Looks at partnerProbe, not at partner, so the logged word tells whether the component
  // reference was already resolved at this moment.
  void Awake() override {
    Note("Awake(partner " + std::string(partnerProbe ? "set" : "unset") + ")");
  }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }

 private:
  // A line reads "a.Start" for the label "a". The label is itself a loaded field, so a probe woken
  // before its fields were set would log a line starting with a dot.
  void Note(const std::string& what) {
    if (g_events) g_events->push_back(label + "." + what);
  }
};

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentRegistry::Register<Probe>();
    g_events = &events;
  }
  // Members are destroyed in reverse order, events before runtime. Clearing the pointer here keeps
  // a probe that notes something during the runtime's teardown from writing into a dead vector.
  void TearDown() override { g_events = nullptr; }

  Runtime runtime;
  // Must stay below runtime, from which it is initialised.
  World& world = runtime.GetWorld();
  std::vector<std::string> events;
  LogCapture log;
};

// An empty path leaves the key out, so the loader has no reference to resolve. The count of 1 is
// what the template test later expects in the untouched copy.
Json ProbeComponent(const std::string& label, const std::string& partnerPath) {
  Json fields = {{"label", label}, {"count", 1}};
  if (!partnerPath.empty()) fields["partnerProbe"] = partnerPath;
  return {{"type", "ScenesProbe"}, {"fields", fields}};
}

TEST_F(SceneFileTest, SceneLoadCreatesAllComponentsWithFieldsBeforeAnyWakes) {
  // The first object's component refers forward to the second's; both are set before either wakes.
  Json scene = {{"roots",
                 {{{"name", "A"}, {"components", {ProbeComponent("a", "B")}}},
                  {{"name", "B"}, {"components", {ProbeComponent("b", "A")}}}}}};
  // Waking goes object by object, Awake then OnEnable, and no Start is logged during the load;
  // that comes with the first frame below.
  auto roots = LoadScene(world, scene, "test scene");
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(events, (std::vector<std::string>{"a.Awake(partner set)", "a.OnEnable", "b.Awake(partner set)",
                                              "b.OnEnable"}));
  auto* a = roots[0]->GetComponent<Probe>();
  auto* b = roots[1]->GetComponent<Probe>();
  EXPECT_EQ(a->partnerProbe.Get(), b);
  EXPECT_EQ(b->partnerProbe.Get(), a);
  events.clear();
  runtime.Frame(1.0f / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"a.Start", "b.Start"}));
}

TEST_F(SceneFileTest, TemplateInstancesAreIndependentDeepCopies) {
  Json tmpl = {{"name", "Wnd"},
               {"layout", {{"sizeDelta", {300, 200}}}},
               {"children",
                {{{"name", "btn"}, {"position", {5, 6, 0}}, {"components", {ProbeComponent("btn", "")}}},
                 {{"name", "hidden"}, {"active", false}}}},
               {"components", {{{"type", "ScenesProbe"}, {"fields", {{"label", "root"}, {"partner", "btn"}}}}}}};
  // Both instances come from the same JSON value. The path "btn" has to be resolved within each
  // instance: a search of the whole world could give the second one the button of the first.
  SceneObject* first = InstantiateTemplate(world, tmpl, nullptr, "Wnd.prefab");
  SceneObject* second = InstantiateTemplate(world, tmpl, nullptr, "Wnd.prefab");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetComponent<Probe>()->partner.Get(), first->Find("btn"));
  EXPECT_EQ(second->GetComponent<Probe>()->partner.Get(), second->Find("btn"));
  // Changes only the first instance; the second must keep the template's count of 1 and x of 5.
  first->Find("btn")->GetComponent<Probe>()->count = 7;
  first->Find("btn")->SetLocalPosition({1, 1, 0});
  EXPECT_EQ(second->Find("btn")->GetComponent<Probe>()->count, 1);
  EXPECT_FLOAT_EQ(second->Find("btn")->LocalPosition().x, 5);
  EXPECT_FALSE(second->Find("hidden")->ActiveSelf());
  EXPECT_FLOAT_EQ(second->RectSize().x, 300);
  EXPECT_FALSE(log.Contains("", LogSeverity::Error));
}

TEST_F(SceneFileTest, CloneCopiesFieldsAndPointsInnerReferencesAtTheCopies) {
  SceneObject* outside = world.CreateObject("outside");
  SceneObject* original = world.CreateObject("orig");
  SceneObject* child = world.CreateObject("child", original);
  auto* p = original->AddComponent<Probe>();
  p->label = "orig";
  p->count = 3;
  p->partner = child;
  auto* q = child->AddComponent<Probe>();
  q->partner = outside;
  // The child lies inside the cloned tree, so the copy's reference must move to the copied child.
  // The object outside has no copy, so the reference to it must stay as it is.
  SceneObject* copy = Clone(original, nullptr);
  auto* cp = copy->GetComponent<Probe>();
  EXPECT_EQ(cp->count, 3);
  EXPECT_EQ(cp->label, "orig");
  EXPECT_EQ(cp->partner.Get(), copy->Find("child"));
  EXPECT_EQ(copy->Find("child")->GetComponent<Probe>()->partner.Get(), outside);
}

TEST_F(SceneFileTest, BadDocumentsAreSkippedWithErrorLines) {
  EXPECT_TRUE(LoadScene(world, Json::array(), "broken").empty());
  EXPECT_TRUE(log.Contains("broken: a scene must be", LogSeverity::Error));
  Json scene = {{"roots",
                 {{{"name", "ok"}, {"components", {{{"type", "NoSuchThing"}}, ProbeComponent("p", "missing/path")}}},
                  {{"noname", true}}}}};
  // One load meets three faults. The unknown component is skipped, the probe is kept although its
  // path leads nowhere, and the entry without a name is dropped, which leaves one root of two.
  auto roots = LoadScene(world, scene, "s.json");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_TRUE(log.Contains("unknown component \"NoSuchThing\"", LogSeverity::Error));
  EXPECT_TRUE(log.Contains("no object at path \"missing/path\"", LogSeverity::Error));
  EXPECT_TRUE(log.Contains("\"name\"", LogSeverity::Error));
  EXPECT_NE(roots[0]->GetComponent<Probe>(), nullptr);
  // A tree nested beyond the limit is refused rather than recursed into.
  Json deep = {{"name", "n"}};
  // Each pass wraps the tree so far in a new parent, which gives 301 levels in the end.
  for (int i = 0; i < 300; ++i) deep = {{"name", "n"}, {"children", {deep}}};
  SceneObject* top = InstantiateTemplate(world, deep, nullptr, "deep.prefab");
  // Refusing the part that is too deep does not fail the whole template: the top object is still
  // returned.
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(log.Contains("nest deeper", LogSeverity::Error));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(SceneFileAssets, AssetReferencesGoThroughTheResolver) {
  Runtime runtime;
  LogCapture log;
  std::vector<std::string> asked;
  // Returns the instance id of the loaded asset, or 0 for none. The target is the name of the type
  // the field refers to, here "Sprite".
  SetSceneAssetResolver([&](const std::string& path, std::string_view target) -> ObjectId {
    asked.push_back(path + " as " + std::string(target));
    if (path != "Assets/ok.png") return 0;
    Asset* sprite = runtime.Assets().LoadFromMemory(path, AssetKind::Sprite, fixtures::MakePng(4, 2));
    return sprite ? sprite->GetInstanceId() : 0;
  });
  Json tmpl = {{"name", "img"},
               {"components", {{{"type", "Image"}, {"fields", {{"sprite", {{"asset", "Assets/ok.png"}}}}}},
                               {{"type", "Image"}, {"fields", {{"sprite", {{"asset", "Assets/missing.png"}}}}}}}}};
  SceneObject* so = InstantiateTemplate(runtime.GetWorld(), tmpl, nullptr, "img.prefab");
  // The resolver holds references to this test's locals, so it is removed before they go out of
  // scope, and ahead of the ASSERT below, which may leave the test early.
  SetSceneAssetResolver(nullptr);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"Assets/ok.png as Sprite", "Assets/missing.png as Sprite"}));
  EXPECT_TRUE(log.Contains("img.prefab: cannot load the asset \"Assets/missing.png\"", LogSeverity::Error));
  auto images = so->GetComponentsInChildren<Image>();
  ASSERT_EQ(images.size(), 2u);
  // The image whose asset failed to load still exists, only with an empty sprite. The width of 4
  // comes from the 4 by 2 PNG made in the resolver.
  ASSERT_TRUE(images[0]->sprite);
  EXPECT_EQ(images[0]->sprite->Width(), 4);
  EXPECT_FALSE(images[1]->sprite);
}

}  // namespace
}  // namespace engine
