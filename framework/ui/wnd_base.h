#pragma once
// The window base: a component on the root of a window's scene objects. The window manager calls
// its virtual hooks as the window is created, shown, ticked, hidden and closed; the concrete
// windows use its utilities to find controls by path, set texts and visibility, change sprites
// through the resource manager and bind pointer callbacks through UIListener.
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/ui/ui_listener.h"

// The application services live in the game layer; windows hold them by handle only, and the game
// tells the framework where to take them from (WndBase::SetServiceSource).
namespace GameData::Scripts::Service {
class ResSvc;
class AudioSvc;
class TimerSvc;
}  // namespace GameData::Scripts::Service

namespace NoltFramework::UIFram {

/// The window kinds; a kind's template is "Assets/GameData/Prefabs/UIWnd/" + its name + ".prefab".
enum class UIWndType : int32_t {
  TipWnd = 0,
  StartMenuWnd = 1,
  TypeWritingWnd = 2,
  PlotWnd = 3,
  SetWnd = 4,
  HistoryWnd = 5,
  ConfirmWnd = 6,
};

/// Every kind, in ascending order.
inline constexpr UIWndType kAllWndTypes[] = {UIWndType::TipWnd,  UIWndType::StartMenuWnd, UIWndType::TypeWritingWnd,
                                             UIWndType::PlotWnd, UIWndType::SetWnd,       UIWndType::HistoryWnd,
                                             UIWndType::ConfirmWnd};

/// The kind's member name ("TipWnd"); "" for a value that names no kind.
const char* WndTypeName(UIWndType type);
/// The kind a member name names (exact, case-sensitive), or nothing.
std::optional<UIWndType> WndTypeFromName(std::string_view name);

/// Messages a window can be sent.
enum class UIMsgID : int32_t { None = 0 };

/// The parameters handed to a window's hooks (possibly none).
using ParaList = std::vector<std::any>;

/// The text form of a parameter: texts as they are, numbers in decimal, booleans as "True" or
/// "False", "" for an empty parameter; other kinds give "" with a warning.
std::string ParaToText(const std::any& para);

/// The three application services a window takes when it is set up.
struct WndServices {
  engine::Ref<GameData::Scripts::Service::ResSvc> resSvc;
  engine::Ref<GameData::Scripts::Service::AudioSvc> audioSvc;
  engine::Ref<GameData::Scripts::Service::TimerSvc> timerSvc;
};

class WndBase : public engine::Component {
  NOLT_COMPONENT("WndBase")

 public:
  /// Where InitWnd takes the services from; the game installs it before any window is made.
  /// Without one, windows get empty handles.
  static void SetServiceSource(std::function<WndServices()> source);
  /// What plays a button's press sound (engine::Button::clickSound, a name such as "Click"); the
  /// game installs it. Every click and press bound through the window base on a control with a
  /// button sounds, while the button is interactable; without a player nothing sounds.
  static void SetClickSoundPlayer(std::function<void(const std::string& sound)> player);

  /// The window's kind; set by the window manager before InitWnd runs. (Hides Object::Name: a
  /// window's object name is GetSceneObject()->Name().)
  UIWndType Name() const { return name_; }
  void SetName(UIWndType type) { name_ = type; }

  // --- Hooks, called by the window manager --------------------------------------------------
  /// A message for the window; the base accepts every message (true).
  virtual bool OnMessage(UIMsgID msgID, const ParaList& paralist);
  /// The window was created (or SetWndState(true)); the base takes the three services. Windows
  /// that override it call the base first.
  virtual void InitWnd(const ParaList& paraList);
  /// The window is shown (after creation and on every show); the base does nothing.
  virtual void OnShow(const ParaList& paraList);
  /// After OnHide when hidden, before OnClose when closed; the base does nothing.
  /// @warning The engine calls it too whenever the window's object stops being active, so it may
  /// run more than once for one hide: keep overrides safe to repeat.
  void OnDisable() override;
  /// Once per frame while the window is registered, shown or hidden; the base does nothing.
  virtual void OnUpdate();
  /// First step of hiding; the base does nothing.
  virtual void OnHide();
  /// The window is closed (or SetWndState(false)); the base does nothing.
  virtual void OnClose();

  // --- Keys and the game's time -----------------------------------------------------------------
  /// A press for this window, the topmost shown one that takes keys (UIManager::RouteKeys): an
  /// engine key name ("return", "up"), "wheelup" or "wheeldown" (a step of the mouse wheel), or
  /// "middle" (the middle pointer button). True when the window did something with it. The base
  /// moves the keyboard focus over Focusables with Up and Down, presses the focused control with
  /// Return, and moves a focused slider with Left and Right.
  virtual bool OnKey(const std::string& key);
  /// Whether presses stop at this window when it is the topmost shown one (a window that only
  /// shows something, such as a tip, lets them through to the one under it); the base: yes.
  virtual bool TakesKeys() const { return true; }
  /// Whether the game's time stands while this window is shown (UIManager: set pieces, tweens,
  /// routines and the scene's sounds wait); the base: no.
  virtual bool IsModal() const { return false; }

  // --- Keyboard focus (the current event system's selected object) ----------------------------
  /// The controls Up and Down move the focus over, in order; the base: every active, interactable
  /// button and slider under the window, in reading order (rows from the top, each from the left).
  virtual std::vector<engine::SceneObject*> Focusables() const;
  /// Moves the focus step places along Focusables (+1 down, -1 up), stopping at the ends; with no
  /// focus yet the first step focuses the first (down) or the last (up). False when there is
  /// nothing to focus.
  bool MoveFocus(int step);
  /// Presses the focused control (EventSystem::Submit); false when none of Focusables has the focus.
  bool PressFocused();
  /// The focused object when it is one of Focusables, or null.
  engine::SceneObject* Focused() const;
  /// Takes the focus away from this window's controls.
  void ClearFocus();

  // --- State --------------------------------------------------------------------------------
  /// Activates or deactivates the window's object when that changes it, then InitWnd with no
  /// parameters when activating, OnClose when deactivating.
  void SetWndState(bool isActive = true);
  /// Whether the window's own object is active.
  bool GetWndState() const;

  // --- Sprites ------------------------------------------------------------------------------
  /// Shows the sprite at path on image (one reference taken in the resource manager, never given
  /// back); with setNativeSize the image takes the sprite's pixel size. False for a null image or
  /// a sprite that does not load (the image keeps its sprite).
  bool ChangeImageSprite(const std::string& path, engine::Image* image, bool setNativeSize = false);
  /// The same through an asynchronous load at middle priority; a cached sprite is shown before
  /// this returns. Nothing for a null image; an image gone by completion is left alone.
  void ChangImageSpriteAsync(const std::string& path, engine::Image* image, bool setNativeSize = false);

 protected:
  // --- Controls by path under the window's object ("TopInfo/txtDate"; inactive ones too) ------
  /// The scene object at path, or null.
  engine::SceneObject* GetGo(std::string_view goName) const;
  /// The button at path, or null.
  engine::Button* GetBtn(std::string_view btnName) const;
  /// The text control at path, or null.
  engine::Text* GetText(std::string_view txtName) const;
  /// The image control at path, or null.
  engine::Image* GetImg(std::string_view imgName) const;
  /// The slider at path, or null.
  engine::Slider* GetSlider(std::string_view sliderName) const;

  // --- Setters (a null control is skipped) ---------------------------------------------------
  /// The text control shows context.
  void SetText(engine::Text* txt, std::string_view context = "");
  /// The text control shows num in decimal.
  void SetText(engine::Text* txt, int32_t num);
  /// The text control on node trans shows context.
  void SetText(engine::SceneObject* trans, std::string_view context = "");
  /// The text control on node trans shows num in decimal.
  void SetText(engine::SceneObject* trans, int32_t num);
  /// Activates or deactivates the scene object.
  void SetActive(engine::SceneObject* go, bool isActive = true);
  /// Activates or deactivates the scene object of a control (image, text, button, any component).
  void SetActive(engine::Component* control, bool state = true);

  // --- Input binding: one callback per kind and object, replacing any bound before ------------
  /// A click calls cb with the listener's args (left as they are).
  void OnClick(engine::SceneObject* go, ObjectCallback cb);
  void OnClick(engine::Button* btn, ObjectCallback cb);
  /// A click calls cb(args); args are stored for later clicks.
  void OnClick(engine::SceneObject* go, ObjectCallback cb, std::any args);
  /// A press calls cb: a callback taking an object receives the pointer notice (a copy) as its
  /// object; one taking engine::PointerEventData& receives the notice itself.
  template <class F>
  void OnClickDown(engine::SceneObject* go, F cb) {
    BindPointer(go, &UIListener::onClickDown, AsPointerCallback(std::move(cb)));
  }
  template <class F>
  void OnClickDown(engine::Button* btn, F cb) {
    BindPointer(btn ? btn->GetSceneObject() : nullptr, &UIListener::onClickDown, AsPointerCallback(std::move(cb)));
  }
  /// A release calls cb (either callback form, as OnClickDown).
  template <class F>
  void OnClickUp(engine::SceneObject* go, F cb) {
    BindPointer(go, &UIListener::onClickUp, AsPointerCallback(std::move(cb)));
  }
  /// Every drag movement calls cb with the notice.
  void OnDrag(engine::SceneObject* go, PointerCallback cb);

  /// True when the button does not accept input now (null, not interactable, or not active).
  bool CheckBtnIsDontInteractable(const engine::Button* btn) const;

  /// The component of kind T on go, added when absent; null (logged) for a null object.
  template <class T>
  T* GetOrAddComponect(engine::SceneObject* go) {
    if (!go) {
      NullObject("GetOrAddComponect");
      return nullptr;
    }
    return go->GetOrAddComponent<T>();
  }

  engine::Ref<GameData::Scripts::Service::ResSvc> resSvc;
  engine::Ref<GameData::Scripts::Service::AudioSvc> audioSvc;
  engine::Ref<GameData::Scripts::Service::TimerSvc> timerSvc;

 private:
  template <class F>
  static PointerCallback AsPointerCallback(F cb) {
    if constexpr (std::is_invocable_v<F&, const std::any&>) {
      return [cb = std::move(cb)](engine::PointerEventData& data) mutable { cb(std::any(data)); };
    } else {
      return PointerCallback(std::move(cb));
    }
  }
  void BindPointer(engine::SceneObject* go, PointerCallback UIListener::*slot, PointerCallback cb);
  void NullObject(const char* operation) const;

  UIWndType name_ = UIWndType::TipWnd;
};

}  // namespace NoltFramework::UIFram
