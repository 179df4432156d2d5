/*
 * Checks the window manager's whole cycle: registering template paths, creating windows, showing,
 * hiding, ticking and closing them. The fixture packs three window templates into a bundle and
 * builds a small interface tree, and a probe window records which hooks run and in what order.
 * Showing a kind for the first time instantiates its template through the object manager, and
 * later shows reuse the window until it is closed. A close either pools the object or destroys it.
 * Init has to come before windows are shown, and a kind needs a registered path or a window
 * already placed under the root.
 */
#include "framework/ui/ui_manager.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "framework/resource/object_manager.h"
#include "framework/resource/offline_data.h"
#include "framework/resource/resource_fixture.h"
#include "framework/util/nolt_log.h"

namespace NoltFramework::UIFram {
namespace {

using engine::LogSeverity;
using Json = nlohmann::ordered_json;
using ResFram::Manager::ObjectManager;

/// Notes every hook the manager calls, in order, as "<hook>".
class ProbeWnd : public WndBase {
  NOLT_COMPONENT("UiManagerProbeWnd")

 public:
  std::vector<std::string> hooks;
  ParaList lastShow;
  int updates = 0;

  void InitWnd(const ParaList& p) override {
    // InitWnd is the one hook here that also runs the base version; the others replace it.
    WndBase::InitWnd(p);
    hooks.push_back("InitWnd");
  }
  void OnShow(const ParaList& p) override {
    hooks.push_back("OnShow");
    lastShow = p;
  }
  void OnDisable() override { hooks.push_back("OnDisable"); }
  // Ticks are counted apart from the hooks, so updates do not disturb the exact hook lists the
  // tests compare.
  void OnUpdate() override { ++updates; }
  void OnHide() override { hooks.push_back("OnHide"); }
  void OnClose() override { hooks.push_back("OnClose"); }
};

std::string WndPath(const char* kind) { return std::string(UIManager::kWndFolder) + kind + ".prefab"; }

// A null component leaves the component list empty, which makes a template without a window
// script.
Json WindowTemplate(const char* name, const char* component) {
  Json doc = {{"name", name}, {"layout", {{"sizeDelta", {400, 300}}}}, {"components", Json::array()}};
  if (component) doc["components"].push_back({{"type", component}});
  return doc;
}

class UIManagerTest : public ResFram::testing::ResourceFixture {
 protected:
  void SetUp() override {
    // Templates name their components by type string, so the probe must be registered before one
    // is instantiated.
    engine::ComponentRegistry::Register<ProbeWnd>();
    ResFram::OfflineData::RegisterOfflineDataComponents();
    Util::NoltLog::InitLog(Util::LogType::Engine);

    // A TipWnd template that records its shape, so a pooled instance comes back as authored.
    Json tip = WindowTemplate("TipWnd", "UiManagerProbeWnd");
    tip["components"].push_back({{"type", "UIOfflineDataBase"}});
    // Binding changes the JSON document itself, so it must happen before the dump below, or the
    // recorded shape would not reach the bundle.
    ASSERT_TRUE(ResFram::OfflineData::BindTemplateOfflineData(tip, "TipWnd.prefab"));
    AddAsset("uiwnd", WndPath("TipWnd"), tip.dump());
    AddAsset("uiwnd", WndPath("PlotWnd"), WindowTemplate("PlotWnd", "UiManagerProbeWnd").dump());
    // SetWnd has no script on purpose: the failure test relies on it.
    AddAsset("uiwnd", WndPath("SetWnd"), WindowTemplate("SetWnd", nullptr).dump());
    Build();
    StartRoutine();

    engine::World& world = runtime.GetWorld();
    uiRoot = world.CreateObject("UIRoot");
    uiRoot->AddComponent<engine::CanvasScaler>();
    wndRoot = world.CreateObject("WndRoot", uiRoot);
    wndRoot->AddLayout();
    other = world.CreateObject("imgMask", uiRoot);
    camera = world.CreateObject("UICamera", uiRoot)->AddComponent<engine::Camera>();
    events = world.CreateObject("EventSystem", uiRoot)->AddComponent<engine::EventSystem>();
    engine::SceneObject* services = world.CreateObject("ResSvc");
    engine::SceneObject* recycle = world.CreateObject("RecyclePoolTrs", services);
    // The recycle node is inactive, so anything parented under it is inactive in the hierarchy
    // whatever its own flag says.
    recycle->SetActive(false);
    // The window manager is not initialised here, because one test must place objects under the
    // window root before Init.
    om.Init(recycle, world.CreateObject("SceneTrs", services));
  }
  /// Init, then every kind registered with its default template.
  void InitAndRegister() {
    ui.Init(uiRoot, wndRoot, camera, events);
    ui.RegisterAll();
  }
  ProbeWnd* Show(UIWndType type, bool bTop = true, const ParaList& p = {}) {
    // Gives null both when the manager returns no window and when the window is not a ProbeWnd.
    return dynamic_cast<ProbeWnd*>(ui.ShowWnd(type, bTop, p));
  }

  // Base class members are built first, so the runtime already exists when these initialisers ask
  // for the instances.
  UIManager& ui = *UIManager::Instance();
  ObjectManager& om = *ObjectManager::Instance();
  engine::SceneObject* uiRoot = nullptr;
  engine::SceneObject* wndRoot = nullptr;
  engine::SceneObject* other = nullptr;
  engine::Camera* camera = nullptr;
  engine::EventSystem* events = nullptr;
};

TEST_F(UIManagerTest, RegisterKeepsTheFirstPathAndSaysSoOnARepeat) {
  // The given path is taken relative to the window folder, as the full path expected below shows.
  ui.Register(UIWndType::SetWnd, "Custom/SetPanel.prefab");
  ui.Register(UIWndType::SetWnd);
  EXPECT_EQ(ui.RegisteredPath(UIWndType::SetWnd), "Assets/GameData/Prefabs/UIWnd/Custom/SetPanel.prefab");
  EXPECT_TRUE(log.Contains("SetWnd 窗口已注册...", LogSeverity::Info));

  ui.Register(UIWndType::TipWnd);
  log.Clear();
  // SetWnd and TipWnd are already registered, so two warnings are logged and PlotWnd gets its
  // default path. Repeats in RegisterAll warn without the trailing dots, whereas a repeated single
  // Register logs at Info with them.
  ui.RegisterAll();
  EXPECT_EQ(ui.RegisteredPath(UIWndType::PlotWnd), WndPath("PlotWnd"));
  EXPECT_EQ(ui.RegisteredPath(UIWndType::SetWnd), "Assets/GameData/Prefabs/UIWnd/Custom/SetPanel.prefab");
  EXPECT_EQ(log.Count("窗口已注册"), 2);
  EXPECT_TRUE(log.Contains("TipWnd 窗口已注册", LogSeverity::Warning));
  EXPECT_FALSE(log.Contains("窗口已注册..."));
}

TEST_F(UIManagerTest, FirstShowCreatesLaterShowsOnlyShow) {
  InitAndRegister();
  EXPECT_FLOAT_EQ(ui.CanvasRate(), 100) << "1080 pixels over twice the orthographic size 5.4";
  ProbeWnd* first = Show(UIWndType::TipWnd, true, {std::string("hello")});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), UIWndType::TipWnd);
  EXPECT_EQ(first->GetSceneObject()->Parent(), wndRoot);
  EXPECT_EQ(std::any_cast<std::string>(first->lastShow.at(0)), "hello");
  ProbeWnd* plot = Show(UIWndType::PlotWnd);
  ASSERT_NE(plot, nullptr);
  // TipWnd was made first and is child 0, so the new PlotWnd lands last, at child 1.
  EXPECT_EQ(wndRoot->Child(1), plot->GetSceneObject());

  EXPECT_EQ(Show(UIWndType::TipWnd), first);
  EXPECT_EQ(first->hooks, (std::vector<std::string>{"InitWnd", "OnShow", "OnShow"}));
  EXPECT_EQ(wndRoot->Child(1), first->GetSceneObject()) << "bTop moves the window to the last place";
  Show(UIWndType::PlotWnd, false);
  EXPECT_EQ(wndRoot->Child(1), first->GetSceneObject()) << "without bTop the order stays";
  // The list of open windows does not follow the sibling order: TipWnd is now the last child yet
  // is still listed first.
  EXPECT_EQ(ui.OpenWindows(), (std::vector<WndBase*>{first, plot}));
  EXPECT_EQ(om.ManagedCount(), 2u);
}

TEST_F(UIManagerTest, HiddenWindowsStayCreatedAndTicked) {
  InitAndRegister();
  ProbeWnd* tip = Show(UIWndType::TipWnd);
  ProbeWnd* plot = Show(UIWndType::PlotWnd);
  tip->hooks.clear();
  ui.HideWnd(UIWndType::TipWnd);
  // The engine's own OnDisable notice for the deactivation comes between the manager's two steps.
  EXPECT_EQ(tip->hooks, (std::vector<std::string>{"OnHide", "OnDisable", "OnDisable"}));
  EXPECT_FALSE(tip->GetSceneObject()->ActiveSelf());
  // The manager ticks its windows by calling them directly, so the hidden TipWnd gets both updates
  // just as the visible PlotWnd does.
  ui.OnUpdate();
  ui.OnUpdate();
  EXPECT_EQ(tip->updates, 2);
  EXPECT_EQ(plot->updates, 2);
  EXPECT_EQ(ui.FindWnd(UIWndType::TipWnd), tip);

  // Switching hides every window, the shown one too, then shows it again on top.
  plot->hooks.clear();
  EXPECT_EQ(ui.ShowWndAndHideOtherWnd(UIWndType::PlotWnd), plot);
  EXPECT_EQ(plot->hooks, (std::vector<std::string>{"OnHide", "OnDisable", "OnDisable", "OnShow"}));
  EXPECT_TRUE(plot->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(tip->GetSceneObject()->ActiveSelf());

  EXPECT_EQ(Show(UIWndType::TipWnd), tip);
  EXPECT_TRUE(tip->GetSceneObject()->ActiveSelf());
  // The hooks were cleared before the hide, so a zero here means that showing a hidden window
  // again does not initialise it anew.
  EXPECT_EQ(std::count(tip->hooks.begin(), tip->hooks.end(), "InitWnd"), 0);

  // SetWnd was registered but not created, so there is no window to hide, and the call logs an
  // error.
  ui.HideWnd(UIWndType::SetWnd);
  EXPECT_TRUE(log.Contains("wnd == null", LogSeverity::Error));
}

TEST_F(UIManagerTest, ClosingIntoThePoolBringsTheSameObjectBackAsAuthored) {
  InitAndRegister();
  ProbeWnd* tip = Show(UIWndType::TipWnd);
  engine::Ref<engine::SceneObject> object(tip->GetSceneObject());
  tip->hooks.clear();
  ui.CloseWnd(UIWndType::TipWnd, false);
  // Closing runs OnDisable before OnClose and does not call OnHide, whereas hiding starts with
  // OnHide.
  EXPECT_EQ(tip->hooks, (std::vector<std::string>{"OnDisable", "OnClose", "OnDisable"}));
  EXPECT_EQ(ui.FindWnd(UIWndType::TipWnd), nullptr);
  EXPECT_TRUE(ui.OpenWindows().empty());
  EXPECT_FALSE(object->ActiveSelf());
  // A message to a kind with no open window returns false; the next test gets true for an open
  // one.
  EXPECT_EQ(ui.SendMessageToWnd(UIWndType::TipWnd), false);

  tip->hooks.clear();
  ProbeWnd* again = Show(UIWndType::TipWnd);
  // The pool returns the same object and component, yet the manager treats it as new and calls
  // InitWnd again. State left in the component from its earlier use is therefore still there when
  // InitWnd runs.
  ASSERT_EQ(again, tip);
  EXPECT_EQ(again->GetSceneObject(), object.Get());
  EXPECT_TRUE(object->ActiveInHierarchy()) << "the offline data restores the recorded active state";
  EXPECT_EQ(again->hooks, (std::vector<std::string>{"InitWnd", "OnShow"}));
  // Reusing the pooled object leaves the managed count at 1; a second instance would have made it
  // 2.
  EXPECT_EQ(om.ManagedCount(), 1u);
}

TEST_F(UIManagerTest, ClosingWithDestructionMakesTheNextShowANewInstance) {
  InitAndRegister();
  ProbeWnd* tip = Show(UIWndType::TipWnd);
  ProbeWnd* plot = Show(UIWndType::PlotWnd);
  engine::Ref<engine::SceneObject> tipObject(tip->GetSceneObject()), plotObject(plot->GetSceneObject());
  EXPECT_TRUE(ui.SendMessageToWnd(UIWndType::PlotWnd));
  // The window asked for is closed along with the rest and then created afresh, so pointers to the
  // old PlotWnd are dead as well. The Refs taken above make it possible to see that both objects
  // are gone.
  ui.ShowWndAndCloseOtherWnd(UIWndType::PlotWnd);
  Frames(1);
  EXPECT_FALSE(tipObject);
  EXPECT_FALSE(plotObject);
  ProbeWnd* newPlot = dynamic_cast<ProbeWnd*>(ui.FindWnd(UIWndType::PlotWnd));
  ASSERT_NE(newPlot, nullptr);
  EXPECT_EQ(newPlot->hooks, (std::vector<std::string>{"InitWnd", "OnShow"}));
  EXPECT_EQ(ui.OpenWindows(), (std::vector<WndBase*>{newPlot}));
}

TEST_F(UIManagerTest, WindowsPlacedUnderTheRootAreRegisteredAndReactivated) {
  engine::World& world = runtime.GetWorld();
  auto* placed = world.CreateObject("TipWnd", wndRoot)->AddComponent<ProbeWnd>();
  engine::SceneObject* decor = world.CreateObject("Decor", wndRoot);
  // Init matches the children of the window root to kinds by object name and deactivates them all.
  // "TipWnd" is registered with its default path, while "Decor" matches no kind and is just
  // reported.
  ui.Init(uiRoot, wndRoot, camera, events);
  EXPECT_FALSE(placed->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(decor->ActiveSelf());
  EXPECT_TRUE(log.Contains("\"Decor\" under the window root is not named after a window kind"));
  EXPECT_EQ(ui.RegisteredPath(UIWndType::TipWnd), WndPath("TipWnd"));

  EXPECT_EQ(Show(UIWndType::TipWnd), placed);
  EXPECT_TRUE(placed->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(om.ManagedCount(), 0u) << "no template was instantiated";

  // The object manager did not make it: a close leaves it where it is, still active.
  ui.CloseWnd(UIWndType::TipWnd);
  Frames(1);
  EXPECT_TRUE(placed->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(log.Contains("TipWnd 对象不是 ObjectManager 创建的！", LogSeverity::Info));
}

TEST_F(UIManagerTest, WindowsThatCannotBeMadeAreLoggedAndGiveNull) {
  ui.Init(uiRoot, wndRoot, camera, events);
  // Init alone registers no kinds here, so the path lookup fails first and the creation error
  // follows from it.
  EXPECT_EQ(ui.ShowWnd(UIWndType::PlotWnd), nullptr);
  EXPECT_TRUE(log.Contains("未取到 PlotWnd面板 对应的路径，有可能是没有注册。", LogSeverity::Error));
  EXPECT_TRUE(log.Contains("创建窗口 Prefab 失败：PlotWnd", LogSeverity::Error));

  ui.Register(UIWndType::SetWnd);
  // This time the path is known and the template loads, but it carries no window script, so there
  // is nothing to return or to list as open.
  EXPECT_EQ(ui.ShowWnd(UIWndType::SetWnd), nullptr);
  EXPECT_TRUE(log.Contains("SetWnd 窗口，未挂载窗口脚本或脚本未继承 WndBase", LogSeverity::Error));
  EXPECT_TRUE(ui.OpenWindows().empty());
  // Ticking must still work after both failures, with no windows open.
  ui.OnUpdate();
}

TEST_F(UIManagerTest, InterfaceRootAndItsChildrenShowAndHide) {
  ui.Init(uiRoot, wndRoot, camera, events);
  // This switches the children of the interface root and leaves the root itself active.
  // ShowOrHideUIRoot does the reverse, so wndRoot keeps its own active flag below although its
  // parent is off.
  ui.ShowOrHideUI(false);
  EXPECT_TRUE(uiRoot->ActiveSelf());
  EXPECT_FALSE(wndRoot->ActiveSelf());
  EXPECT_FALSE(other->ActiveSelf());
  ui.ShowOrHideUI(true);
  ui.ShowOrHideUIRoot(false);
  EXPECT_FALSE(uiRoot->ActiveSelf());
  EXPECT_TRUE(wndRoot->ActiveSelf());

  // The third argument becomes the scaler's match value, and the first two its reference
  // resolution.
  ui.SetResolution(1280, 720, 1);
  auto* scaler = uiRoot->GetComponent<engine::CanvasScaler>();
  EXPECT_EQ(scaler->referenceResolution.x, 1280);
  EXPECT_EQ(scaler->matchWidthOrHeight, 1);
  ui.SetNormalSelectObj(other);
  EXPECT_EQ(events->Selected(), other);
}

}  // namespace
}  // namespace NoltFramework::UIFram
