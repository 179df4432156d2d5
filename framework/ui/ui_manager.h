#pragma once
// The window manager: one window object per kind at most. It keeps the register from kind to
// template path, creates a window on its first show (from an object placed under the window root,
// else from its template through the object manager), shows, hides and closes windows by kind,
// forwards messages to them and ticks every created window once per frame.
//
// Keys: each frame the keys pressed, the wheel's steps and the middle button go to the key hook
// (the game's keys that work over every window), then to the topmost shown window that takes keys
// (WndBase::OnKey); the windows under it get none. Time: while a modal window is shown
// (WndBase::IsModal) the game's time stands (the engine clock's scale is 0) and the pause
// listener is told, so the scene's sounds wait too.
// Main thread only.
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/camera.h"
#include "engine/ui/event_system.h"
#include "framework/ui/wnd_base.h"
#include "framework/util/singleton.h"

namespace NoltFramework::UIFram {

class UIManager : public Util::Singleton<UIManager> {
 public:
  /// Template folder of every window kind.
  static constexpr const char* kWndFolder = "Assets/GameData/Prefabs/UIWnd/";

  /// Stores the four references, computes canvasRate from the screen and the camera, then
  /// registers (and deactivates) every window already placed under wndRoot.
  void Init(engine::SceneObject* uiRoot, engine::SceneObject* wndRoot, engine::Camera* uiCamera,
            engine::EventSystem* eventSystem);

  /// Registers a kind's template: the folder + preName when given (used as is, extension
  /// included), else the folder + the kind's name + ".prefab". A kind registered before only
  /// logs "<kind> 窗口已注册..." and keeps its first path.
  void Register(UIWndType type, const std::string& preName = "");
  /// Registers every kind with its default path; kinds registered before get a warning.
  void RegisterAll();

  /// Shows the window of a kind, creating it on its first show: null (logged) when it cannot be
  /// made. bTop draws it above the other windows. InitWnd runs once per creation, OnShow each time.
  WndBase* ShowWnd(UIWndType type, bool bTop = true, const ParaList& paralist = {});
  /// OnHide, deactivate, OnDisable; the window stays created and ticked. "wnd == null" (logged)
  /// when the kind has no window.
  void HideWnd(UIWndType type);
  /// OnDisable, OnClose, then the object goes back to the object manager: destroyed with destory,
  /// else pooled for the next creation. Nothing when the kind has no window.
  void CloseWnd(UIWndType type, bool destory = true);
  /// Closes every window (destroying them), the last created first.
  void CloseAllWnd();
  /// CloseAllWnd, then ShowWnd(type, bTop).
  void ShowWndAndCloseOtherWnd(UIWndType type, bool bTop = true);
  /// Hides every window (this kind's too), then ShowWnd(type, bTop, paralist).
  WndBase* ShowWndAndHideOtherWnd(UIWndType type, bool bTop = true, const ParaList& paralist = {});
  /// The window's OnMessage; false when the kind has no window.
  bool SendMessageToWnd(UIWndType type, UIMsgID msgID = UIMsgID::None, const ParaList& paralist = {});

  /// Routes the frame's keys (RouteKeys), then OnUpdate of every created window, shown or hidden,
  /// in creation order, then stops or restarts the game's time (RefreshPause). Once per frame.
  void OnUpdate();

  /// Takes every press before the windows do; true when it used it.
  using KeyHook = std::function<bool(const std::string& key)>;
  void SetKeyHook(KeyHook hook) { keyHook_ = std::move(hook); }
  /// Routes the presses of this frame's input (see the file comment), in name order, the wheel's
  /// steps ("wheelup", "wheeldown") and the middle button ("middle") after the keys.
  void RouteKeys(const engine::Input& input);
  /// Routes one press; true when the hook or a window used it.
  bool RouteKey(const std::string& key);
  /// The topmost shown window that takes keys, or null.
  WndBase* KeyWindow() const;

  /// Told whenever the game's time stops (true) or runs again (false).
  void SetPauseListener(std::function<void(bool paused)> listener) { pauseListener_ = std::move(listener); }
  /// Whether a modal window is shown now.
  bool ModalShown() const;
  /// Stops the game's time while a modal window is shown, restarts it when none is; tells the
  /// pause listener of each change. ShowWnd, HideWnd, CloseWnd and OnUpdate call it.
  void RefreshPause();
  /// Whether the game's time stands (as of the last RefreshPause).
  bool Paused() const { return paused_; }

  /// Activates or deactivates the interface root itself.
  void ShowOrHideUIRoot(bool isShow = true);
  /// Activates or deactivates each direct child of the interface root (not the root).
  void ShowOrHideUI(bool isShow = true);
  /// Makes obj the event system's selected object (taking the current event system if none is
  /// stored); logged when there is none.
  void SetNormalSelectObj(engine::SceneObject* obj);
  /// Sets the interface root's canvas scaler: reference resolution and width-or-height match
  /// (0 = width, 1 = height); logged when the root has no scaler.
  void SetResolution(float width, float height, float matchWidthOrHeight);

  // --- Read-only views (the driver's dump, tests) -------------------------------------------
  /// The window of a kind, created and not closed, or null.
  WndBase* FindWnd(UIWndType type) const { return FindWndByName<WndBase>(type); }
  /// The live windows in creation order.
  std::vector<WndBase*> OpenWindows() const;
  /// The registered template path of a kind ("" when unregistered).
  std::string RegisteredPath(UIWndType type) const;
  /// Screen pixels per world unit of the UI camera, computed by Init.
  float CanvasRate() const { return canvasRate_; }
  engine::SceneObject* UIRoot() const { return uiRoot_.Get(); }
  engine::SceneObject* WndRoot() const { return wndRoot_.Get(); }
  engine::Camera* UICamera() const { return uiCamera_.Get(); }


 private:
  void RegisterAllByWndRoot();
  WndBase* ShowWnd(WndBase* wnd, bool bTop, const ParaList& paralist);
  WndBase* PopUpWnd(UIWndType type, bool bTop, const ParaList& paralist);
  void HideWnd(WndBase* wnd);
  void HideAllWnd();
  void CloseWnd(WndBase* window, bool destory);
  /// The kind's window as T, or null when it has none or it is not a T.
  template <class T>
  T* FindWndByName(UIWndType type) const {
    auto it = preWndDic_.find(type);
    return it == preWndDic_.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
  }
  /// Drops the entries of windows whose objects are gone.
  void ForgetDeadWindows();

  engine::Ref<engine::SceneObject> uiRoot_;
  engine::Ref<engine::SceneObject> wndRoot_;
  engine::Ref<engine::Camera> uiCamera_;
  engine::Ref<engine::EventSystem> eventSystem_;
  float canvasRate_ = 0;
  std::map<UIWndType, std::string> registerDic_;
  std::map<UIWndType, engine::Ref<WndBase>> preWndDic_;
  std::vector<engine::Ref<WndBase>> openWndList_;
  /// Objects this manager had the object manager make (object ids are never reused).
  std::unordered_set<engine::ObjectId> instantiated_;
  KeyHook keyHook_;
  std::function<void(bool)> pauseListener_;
  bool paused_ = false;
};

}  // namespace NoltFramework::UIFram
