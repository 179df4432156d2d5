/*
 * Opens, shows, hides and closes the interface's windows, keyed by window kind. Registration maps
 * a kind to a prefab path; PopUpWnd turns that path, or an object already placed under the window
 * root, into a window and lists it in openWndList_ and preWndDic_. Hiding leaves a window listed
 * so ShowWnd can bring it back, while closing unlists it and hands its object to the object
 * manager. Per frame, OnUpdate routes keys to the topmost window that takes them, updates the
 * listed windows, then recomputes the pause that visible modal windows impose. Init must come
 * first, since it supplies the roots.
 */
#include "framework/ui/ui_manager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas_scaler.h"
#include "framework/resource/object_manager.h"
#include "framework/util/extensions.h"
#include "framework/util/nolt_log.h"

namespace NoltFramework::UIFram {
namespace {

using Extension::DictionaryExtension;
using ResFram::Manager::ObjectManager;
using Util::NoltLog;

// The name does triple duty: log text, prefab file name, and the name PopUpWnd looks for under the
// window root.
std::string Kind(UIWndType type) { return WndTypeName(type); }

/// The most wheel steps one frame routes (a flung wheel on a fast pad).
constexpr int kMaxWheelStepsPerFrame = 10;

}  // namespace

void UIManager::Init(engine::SceneObject* uiRoot, engine::SceneObject* wndRoot, engine::Camera* uiCamera,
                     engine::EventSystem* eventSystem) {
  uiRoot_ = uiRoot;
  wndRoot_ = wndRoot;
  uiCamera_ = uiCamera;
  eventSystem_ = eventSystem;
  if (uiCamera && uiCamera->orthographicSize > 0) {
    // Screen pixels per world unit: an orthographic size is half the view's height, so 1080 pixels
    // at size 5 give 1080 / (2 * 5) = 108.
    canvasRate_ = static_cast<float>(engine::Runtime::Get().GetPlatform().ScreenHeight()) /
                  (2 * uiCamera->orthographicSize);
  } else {
    canvasRate_ = 0;
    engine::Log::Error("UIManager.Init: no UI camera with a positive orthographic size; canvasRate stays 0");
  }
  RegisterAllByWndRoot();
}

void UIManager::RegisterAllByWndRoot() {
  engine::SceneObject* root = wndRoot_.Get();
  if (!root) return;
  for (engine::SceneObject* child : root->Children()) {
    // Switched off before the name is checked, so a child that matches no window kind is hidden
    // too.
    child->SetActive(false);
    std::optional<UIWndType> kind = WndTypeFromName(child->Name());
    if (!kind) {
      NoltLog::LogWarn("UIManager: \"" + child->Name() +
                       "\" under the window root is not named after a window kind; not registered");
      continue;
    }
    Register(*kind);
  }
}

void UIManager::Register(UIWndType type, const std::string& preName) {
  // The first registration of a kind wins. A given preName is appended to the folder as it stands,
  // so it must carry its own extension; only the default name gets ".prefab" added.
  if (registerDic_.count(type)) {
    NoltLog::Log(Kind(type) + " 窗口已注册...");
    return;
  }
  registerDic_[type] = std::string(kWndFolder) + (preName.empty() ? Kind(type) + ".prefab" : preName);
}

void UIManager::RegisterAll() {
  for (UIWndType type : kAllWndTypes) {
    // Kinds registered earlier keep their path, so a custom prefab name must be registered before
    // this runs.
    if (registerDic_.count(type)) {
      NoltLog::LogWarn(Kind(type) + " 窗口已注册");
      continue;
    }
    registerDic_[type] = std::string(kWndFolder) + Kind(type) + ".prefab";
  }
}

WndBase* UIManager::ShowWnd(UIWndType type, bool bTop, const ParaList& paralist) {
  if (WndBase* wnd = FindWndByName<WndBase>(type)) return ShowWnd(wnd, bTop, paralist);
  return PopUpWnd(type, bTop, paralist);
}

// Expects a non-null window. OnShow runs even if the window was already visible; InitWnd is not
// run again.
WndBase* UIManager::ShowWnd(WndBase* wnd, bool bTop, const ParaList& paralist) {
  engine::SceneObject* so = wnd->GetSceneObject();
  if (!so->ActiveSelf()) so->SetActive(true);
  if (bTop) so->SetAsLastSibling();
  wnd->OnShow(paralist);
  RefreshPause();
  return wnd;
}

WndBase* UIManager::PopUpWnd(UIWndType type, bool bTop, const ParaList& paralist) {
  if (WndBase* wnd = FindWndByName<WndBase>(type)) return ShowWnd(wnd, bTop, paralist);
  // A window destroyed without going through CloseWnd leaves empty references behind; they go
  // before the new window is listed.
  ForgetDeadWindows();
  const std::string name = Kind(type);
  const std::string path = DictionaryExtension::TryGet(registerDic_, type);
  // Not a reason to stop yet: a window placed in the scene needs no path.
  if (path.empty()) NoltLog::LogError("未取到 " + name + "面板 对应的路径，有可能是没有注册。");

  // A window placed in the scene is found by its kind's name. Instances of templates keep that
  // name too, so those the object manager made (pooled, or closed and not yet destroyed) are
  // passed over: they come back through the object manager.
  engine::SceneObject* so = nullptr;
  engine::SceneObject* root = wndRoot_.Get();
  engine::SceneObject* placed = root ? root->Find(name) : nullptr;
  if (placed && (instantiated_.count(placed->GetInstanceId()) ||
                 ObjectManager::Instance()->IsObjectManagerCreate(placed))) {
    placed = nullptr;
  }
  if (placed) {
    so = placed;
    so->SetActive(true);
  } else if (!path.empty()) {
    so = ObjectManager::Instance()->InstantiateObject(path, true, true);
    // The id is remembered so that a later pop-up does not mistake this instance, which bears the
    // same name, for one placed in the scene.
    if (so) instantiated_.insert(so->GetInstanceId());
  }
  if (!so) {
    NoltLog::LogError("创建窗口 Prefab 失败：" + name);
    return nullptr;
  }
  auto* wnd = so->GetComponent<WndBase>();
  if (!wnd) {
    NoltLog::LogError(name + " 窗口，未挂载窗口脚本或脚本未继承 WndBase");
    return nullptr;
  }
  if (!FindWndByName<WndBase>(type)) {
    openWndList_.emplace_back(wnd);
    preWndDic_[type] = wnd;
  }
  // Must match the key used in preWndDic_, because CloseWnd finds the entry to erase through
  // Name().
  wnd->SetName(type);
  wnd->InitWnd(paralist);
  if (root) so->SetParent(root, false);
  // Has to follow SetParent, since the sibling order that counts is the one under the window root.
  if (bTop) so->SetAsLastSibling();
  wnd->OnShow(paralist);
  RefreshPause();
  return wnd;
}

void UIManager::HideWnd(UIWndType type) { HideWnd(FindWndByName<WndBase>(type)); }

void UIManager::HideWnd(WndBase* wnd) {
  if (!wnd) {
    NoltLog::LogError("wnd == null");
    return;
  }
  // OnHide runs while the object is still active, OnDisable after it has been switched off.
  wnd->OnHide();
  wnd->ClearFocus();
  wnd->GetSceneObject()->SetActive(false);
  wnd->OnDisable();
  RefreshPause();
}

void UIManager::HideAllWnd() {
  // Hooks run by HideWnd may change the list, so a copy is walked, latest opened first; a window
  // destroyed on the way reads as null and is skipped.
  std::vector<engine::Ref<WndBase>> windows = openWndList_;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (WndBase* wnd = it->Get()) HideWnd(wnd);
  }
}

void UIManager::CloseWnd(UIWndType type, bool destory) { CloseWnd(FindWndByName<WndBase>(type), destory); }

void UIManager::CloseWnd(WndBase* window, bool destory) {
  if (!window) return;
  window->OnDisable();
  window->OnClose();
  auto it = preWndDic_.find(window->Name());
  // Only the window listed for its kind is unlisted; closing another object with the same name
  // leaves the listed one in place.
  if (it != preWndDic_.end() && it->second == window) {
    preWndDic_.erase(it);
    std::erase_if(openWndList_, [window](const engine::Ref<WndBase>& w) { return w == window; });
  }
  window->ClearFocus();
  if (destory) {
    ObjectManager::Instance()->ReleaseObject(window->GetSceneObject(), 0, true, true);
  } else {
    ObjectManager::Instance()->ReleaseObject(window->GetSceneObject(), -1, false, false);
  }
  RefreshPause();
}

void UIManager::CloseAllWnd() {
  std::vector<engine::Ref<WndBase>> windows = openWndList_;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (WndBase* wnd = it->Get()) CloseWnd(wnd, true);
  }
}

void UIManager::ShowWndAndCloseOtherWnd(UIWndType type, bool bTop) {
  // Closing comes first, so a window of this very kind is also closed and then made anew with
  // InitWnd, whereas ShowWndAndHideOtherWnd shows the existing one again.
  CloseAllWnd();
  ShowWnd(type, bTop);
}

WndBase* UIManager::ShowWndAndHideOtherWnd(UIWndType type, bool bTop, const ParaList& paralist) {
  HideAllWnd();
  return ShowWnd(type, bTop, paralist);
}

bool UIManager::SendMessageToWnd(UIWndType type, UIMsgID msgID, const ParaList& paralist) {
  WndBase* wnd = FindWndByName<WndBase>(type);
  // False means either that no such window is open or that the window returned false.
  return wnd ? wnd->OnMessage(msgID, paralist) : false;
}

void UIManager::OnUpdate() {
  if (engine::Runtime::Exists()) RouteKeys(engine::Runtime::Get().GetInput());
  // A window's hook may open or close windows: walk a copy.
  std::vector<engine::Ref<WndBase>> windows = openWndList_;
  for (const engine::Ref<WndBase>& w : windows) {
    if (WndBase* wnd = w.Get()) wnd->OnUpdate();
  }
  // Catches modal windows whose visibility changed without passing through this class's show, hide
  // or close calls.
  RefreshPause();
}

void UIManager::RouteKeys(const engine::Input& input) {
  // A press may open or close windows and change the keys: route a copy.
  const std::set<engine::KeyName> keys = input.KeysDown();
  // Keys pressed in the same frame go out in the set's sorted order, not in the order of pressing.
  for (const engine::KeyName& key : keys) RouteKey(key);
  // Wheels give fractions on touch pads: a step is counted per whole unit, at least one.
  const float scroll = input.Scroll();
  // A scroll of 0.3 truncates to 0 and is raised to 1 step; -2.7 gives 2 "wheeldown" steps; 25
  // gives 25, which the loop cuts to 10.
  const int steps = scroll == 0 ? 0 : std::max(1, static_cast<int>(std::fabs(scroll)));
  for (int i = 0; i < std::min(steps, kMaxWheelStepsPerFrame); ++i) RouteKey(scroll > 0 ? "wheelup" : "wheeldown");
  if (input.GetPointerDown(engine::PointerButton::Middle)) RouteKey("middle");
}

bool UIManager::RouteKey(const std::string& key) {
  // The hook sees each key first and can consume it. Otherwise one window gets it, and a key that
  // window declines is not offered to those beneath.
  if (keyHook_ && keyHook_(key)) return true;
  WndBase* wnd = KeyWindow();
  return wnd && wnd->OnKey(key);
}

WndBase* UIManager::KeyWindow() const {
  engine::SceneObject* root = wndRoot_.Get();
  if (!root) return nullptr;
  const std::vector<engine::SceneObject*>& children = root->Children();
  // Later siblings lie on top, so the search runs backwards; bringing a window to the top
  // therefore also gives it the keys, if it takes them.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!(*it)->ActiveSelf()) continue;
    WndBase* wnd = (*it)->GetComponent<WndBase>();
    if (wnd && wnd->TakesKeys()) return wnd;
  }
  return nullptr;
}

bool UIManager::ModalShown() const {
  for (const engine::Ref<WndBase>& w : openWndList_) {
    const WndBase* wnd = w.Get();
    // Hidden windows stay listed, so visibility is checked through the whole hierarchy: a modal
    // window under a switched-off root does not pause.
    if (wnd && wnd->IsModal() && wnd->GetSceneObject()->ActiveInHierarchy()) return true;
  }
  return false;
}

void UIManager::RefreshPause() {
  const bool paused = ModalShown();
  if (paused == paused_) return;
  // Stored before the listener is called, so a listener that shows or hides a window re-enters
  // with the current state. Acting only on a change also means that closing one of two modal
  // windows leaves the game paused.
  paused_ = paused;
  if (engine::Runtime::Exists()) engine::Runtime::Get().GetClock().SetTimeScale(paused ? 0.0f : 1.0f);
  if (pauseListener_) pauseListener_(paused);
}

void UIManager::ShowOrHideUIRoot(bool isShow) {
  // The pause is not recomputed here; a modal window hidden or revealed this way takes effect at
  // the next RefreshPause, at the latest in OnUpdate.
  if (engine::SceneObject* root = uiRoot_.Get()) root->SetActive(isShow);
}

void UIManager::ShowOrHideUI(bool isShow) {
  engine::SceneObject* root = uiRoot_.Get();
  if (!root) return;
  // Sets the direct children alike and leaves the root's own state alone, so showing also
  // activates children that were off before the hide.
  for (engine::SceneObject* child : root->Children()) child->SetActive(isShow);
}

void UIManager::SetNormalSelectObj(engine::SceneObject* obj) {
  // Falls back to the current event system when none was given or the stored one is gone, and
  // keeps it for later calls.
  if (!eventSystem_) eventSystem_ = engine::EventSystem::Current();
  engine::EventSystem* events = eventSystem_.Get();
  if (!events) {
    engine::Log::Error("UIManager.SetNormalSelectObj: there is no event system to select an object in");
    return;
  }
  events->SetSelected(obj);
}

void UIManager::SetResolution(float width, float height, float matchWidthOrHeight) {
  engine::SceneObject* root = uiRoot_.Get();
  auto* scaler = root ? root->GetComponent<engine::CanvasScaler>() : nullptr;
  if (!scaler) {
    engine::Log::Error("UIManager.SetResolution: the interface root has no canvas scaler");
    return;
  }
  scaler->SetResolution(width, height, matchWidthOrHeight);
}

std::vector<WndBase*> UIManager::OpenWindows() const {
  std::vector<WndBase*> out;
  // In order of opening, hidden windows included.
  for (const engine::Ref<WndBase>& w : openWndList_) {
    if (WndBase* wnd = w.Get()) out.push_back(wnd);
  }
  return out;
}

std::string UIManager::RegisteredPath(UIWndType type) const { return DictionaryExtension::TryGet(registerDic_, type); }

void UIManager::ForgetDeadWindows() {
  std::erase_if(openWndList_, [](const engine::Ref<WndBase>& w) { return !w; });
  std::erase_if(preWndDic_, [](const auto& entry) { return !entry.second; });
}

}  // namespace NoltFramework::UIFram
