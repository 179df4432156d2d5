/*
 * Gives each window its default behaviour: names for the kinds, keyboard focus, control lookup by
 * path, sprite changes and input binding. Two process-wide callbacks, installed by the game,
 * supply the services and play the press sounds; both are read at the moment of use, so a window
 * set up before its source is installed holds empty handles. Key handling runs from OnKey through
 * the virtual Focusables, so a window that overrides the list changes what the arrows and Return
 * act on. Focus itself is kept in the current event system, not in the window. Lookups and setters
 * tolerate null and log it, so a missing control costs a warning rather than a crash.
 */
#include "framework/ui/wnd_base.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "engine/asset/asset.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "framework/resource/resource_manager.h"

namespace NoltFramework::UIFram {
namespace {

using ResourceManager = ResFram::Manager::ResourceManager;

/// The share of a slider's range that Left or Right moves it.
constexpr float kSliderKeyStep = 0.05f;

// A function-local static is built on the first call, so the source can be installed from another
// file's static initialisation without depending on the order of construction.
std::function<WndServices()>& ServiceSource() {
  static std::function<WndServices()> source;
  return source;
}

std::function<void(const std::string&)>& ClickSoundPlayer() {
  static std::function<void(const std::string&)> player;
  return player;
}

/// The press sound of a button that takes the press now.
void PlayClickSound(const engine::Button* button) {
  // The state is tested when the press comes, not when the callback was bound, so a button
  // disabled since then is silent. Null covers a button that no longer exists.
  if (!button || !button->interactable || !button->IsActiveAndEnabled() || button->clickSound.empty()) return;
  if (ClickSoundPlayer()) ClickSoundPlayer()(button->clickSound);
}

/// cb (an ObjectCallback or a PointerCallback) preceded by the press sound of the button on go;
/// cb itself when go has no button.
template <class Callback>
Callback WithClickSound(engine::SceneObject* go, Callback cb) {
  // The button is looked up once, at binding: one added to the object later brings no sound until
  // the callback is bound again.
  engine::Button* button = go ? go->GetComponent<engine::Button>() : nullptr;
  if (!button) return cb;
  // The generic parameter lets one lambda fit both callback kinds. The sound goes first, so it is
  // asked for even when cb closes the window. Only the sound depends on the button's state; cb
  // runs regardless.
  return [button = engine::Ref<engine::Button>(button), cb = std::move(cb)](auto& args) {
    PlayClickSound(button.Get());
    if (cb) cb(args);
  };
}

// Both name lookups read this table, so a new kind needs an entry here. The size is written out:
// raising it without adding the entry leaves a pair with a null name, which WndTypeFromName cannot
// compare.
constexpr std::array<std::pair<UIWndType, const char*>, 7> kWndNames{{
    {UIWndType::TipWnd, "TipWnd"},
    {UIWndType::StartMenuWnd, "StartMenuWnd"},
    {UIWndType::TypeWritingWnd, "TypeWritingWnd"},
    {UIWndType::PlotWnd, "PlotWnd"},
    {UIWndType::SetWnd, "SetWnd"},
    {UIWndType::HistoryWnd, "HistoryWnd"},
    {UIWndType::ConfirmWnd, "ConfirmWnd"},
}};

/// Shows a loaded sprite on an image, at its own pixel size when asked.
void ShowSprite(engine::Image& image, engine::Sprite* sprite, bool setNativeSize) {
  image.sprite = sprite;
  if (setNativeSize) image.SetNativeSize();
}

/// Shortest decimal form that reads back as the same value ("0.5", "3").
template <class F>
std::string FloatText(F value) {
  // The shortest form of a double takes at most 24 characters, so 64 cannot overflow. to_chars
  // writes no terminating zero, hence the length from result.ptr. It may choose an exponent where
  // that is shorter: 100000 becomes "1e+05".
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

const char* WndTypeName(UIWndType type) {
  for (const auto& [kind, name] : kWndNames) {
    if (kind == type) return name;
  }
  return "";
}

std::optional<UIWndType> WndTypeFromName(std::string_view name) {
  for (const auto& [kind, kindName] : kWndNames) {
    if (name == kindName) return kind;
  }
  return std::nullopt;
}

std::string ParaToText(const std::any& para) {
  // The pointer form of any_cast yields null on a mismatch instead of throwing, and matches the
  // exact stored type only: an unsigned number or a non-const char* falls through to the warning.
  if (!para.has_value()) return "";
  if (const auto* s = std::any_cast<std::string>(&para)) return *s;
  if (const auto* c = std::any_cast<const char*>(&para)) return *c ? *c : "";
  if (const auto* v = std::any_cast<std::string_view>(&para)) return std::string(*v);
  if (const auto* i = std::any_cast<int32_t>(&para)) return std::to_string(*i);
  if (const auto* l = std::any_cast<int64_t>(&para)) return std::to_string(*l);
  // Float has its own branch because widening it first would expose its rounding: 0.1f stays "0.1"
  // here, but as a double would read "0.10000000149011612".
  if (const auto* f = std::any_cast<float>(&para)) return FloatText(*f);
  if (const auto* d = std::any_cast<double>(&para)) return FloatText(*d);
  if (const auto* b = std::any_cast<bool>(&para)) return *b ? "True" : "False";
  engine::Log::Warning(std::string("ParaToText: a parameter of type ") + para.type().name() + " has no text form");
  return "";
}

void WndBase::SetServiceSource(std::function<WndServices()> source) { ServiceSource() = std::move(source); }

void WndBase::SetClickSoundPlayer(std::function<void(const std::string& sound)> player) {
  ClickSoundPlayer() = std::move(player);
}

bool WndBase::OnMessage(UIMsgID, const ParaList&) { return true; }

void WndBase::InitWnd(const ParaList&) {
  // All three handles are replaced on each call, so SetWndState(true) also fetches the services
  // afresh.
  WndServices services = ServiceSource() ? ServiceSource()() : WndServices{};
  resSvc = services.resSvc;
  audioSvc = services.audioSvc;
  timerSvc = services.timerSvc;
}

void WndBase::OnShow(const ParaList&) {}
void WndBase::OnDisable() {}
void WndBase::OnUpdate() {}
void WndBase::OnHide() {}
void WndBase::OnClose() {}

bool WndBase::OnKey(const std::string& key) {
  if (key == "down") return MoveFocus(1);
  if (key == "up") return MoveFocus(-1);
  if (key == "return") return PressFocused();
  if (key == "left" || key == "right") {
    engine::SceneObject* focused = Focused();
    engine::Slider* slider = focused ? focused->GetComponent<engine::Slider>() : nullptr;
    // With a button or nothing focused, Left and Right are reported as unused.
    if (!slider) return false;
    // The step scales with the range: a slider from 0 to 1 moves by 0.05, one from 0 to 100 by 5.
    const float step = (slider->maxValue - slider->minValue) * kSliderKeyStep;
    slider->SetValue(slider->Value() + (key == "right" ? step : -step));
    return true;
  }
  return false;
}

std::vector<engine::SceneObject*> WndBase::Focusables() const {
  std::vector<engine::SceneObject*> found;
  // An explicit stack walks the window's tree depth first, parents before their children.
  std::vector<engine::SceneObject*> pending{GetSceneObject()};
  while (!pending.empty()) {
    engine::SceneObject* so = pending.back();
    pending.pop_back();
    // Skipping here drops the whole subtree, since the children of an inactive object are inactive
    // in the hierarchy too.
    if (!so->ActiveInHierarchy()) continue;
    const auto* button = so->GetComponent<engine::Button>();
    const auto* slider = so->GetComponent<engine::Slider>();
    if ((button && button->interactable && button->IsActiveAndEnabled()) || (slider && slider->IsActiveAndEnabled())) {
      found.push_back(so);
    }
    const std::vector<engine::SceneObject*>& children = so->Children();
    // Pushed in reverse so that the first child is popped first; this hierarchy order is what the
    // stable sorts below keep for ties.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
  // The order a player reads them in: rows from the top, each from the left. Controls whose
  // centres lie within kRowTolerance of a row's first control's height below its centre belong
  // to that row.
  constexpr float kRowTolerance = 0.5f;
  struct Placed {
    engine::SceneObject* so;
    engine::Vec3 centre;
    float height;
  };
  std::vector<Placed> placed;
  placed.reserve(found.size());
  for (engine::SceneObject* so : found) {
    const engine::Rect r = so->LocalRect();
    // Both corners are taken to a common space, so controls under different parents can be
    // compared. The height is absolute because a flipped control would give a negative one.
    const engine::Vec3 low = so->TransformPoint({r.x, r.y, 0}), high = so->TransformPoint({r.x + r.width, r.y + r.height, 0});
    placed.push_back({so, (low + high) * 0.5f, std::abs(high.y - low.y)});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.centre.y > b.centre.y; });
  for (size_t row = 0; row < placed.size();) {
    size_t end = row + 1;
    // Reach is measured from the row's first control, not from the neighbour, so a staircase of
    // controls does not merge into one row. With height 40 the reach is 20: centres at 100, 85 and
    // 70 give a row of the first two (15 apart), and 70 starts the next (30 from the first).
    const float reach = kRowTolerance * placed[row].height;
    while (end < placed.size() && placed[row].centre.y - placed[end].centre.y <= reach) ++end;
    std::stable_sort(placed.begin() + static_cast<ptrdiff_t>(row), placed.begin() + static_cast<ptrdiff_t>(end),
                     [](const Placed& a, const Placed& b) { return a.centre.x < b.centre.x; });
    row = end;
  }
  for (size_t k = 0; k < placed.size(); ++k) found[k] = placed[k].so;
  return found;
}

engine::SceneObject* WndBase::Focused() const {
  const engine::EventSystem* events = engine::EventSystem::Current();
  engine::SceneObject* selected = events ? events->Selected() : nullptr;
  if (!selected) return nullptr;
  const std::vector<engine::SceneObject*> focusables = Focusables();
  // The selected object may belong to another window or have been switched off since, so it counts
  // only while it is in the fresh list.
  return std::find(focusables.begin(), focusables.end(), selected) != focusables.end() ? selected : nullptr;
}

bool WndBase::MoveFocus(int step) {
  engine::EventSystem* events = engine::EventSystem::Current();
  const std::vector<engine::SceneObject*> focusables = Focusables();
  if (!events || focusables.empty() || step == 0) return false;
  const auto at = std::find(focusables.begin(), focusables.end(), events->Selected());
  ptrdiff_t index = 0;
  if (at == focusables.end()) {
    index = step > 0 ? 0 : static_cast<ptrdiff_t>(focusables.size()) - 1;
  } else {
    // Clamped, not wrapped: with three controls, Down on index 2 gives 3, cut back to 2. The call
    // still returns true, so the key counts as used at the ends.
    index = std::clamp<ptrdiff_t>((at - focusables.begin()) + step, 0, static_cast<ptrdiff_t>(focusables.size()) - 1);
  }
  events->SetSelected(focusables[static_cast<size_t>(index)]);
  return true;
}

bool WndBase::PressFocused() {
  engine::SceneObject* focused = Focused();
  if (!focused) return false;
  engine::EventSystem::Submit(focused);
  return true;
}

void WndBase::ClearFocus() {
  engine::EventSystem* events = engine::EventSystem::Current();
  engine::SceneObject* selected = events ? events->Selected() : nullptr;
  // Tests the hierarchy rather than Focusables, so a control that has since been disabled or
  // hidden gives up the focus too, while another window's selection is left alone.
  if (selected && selected->IsChildOf(GetSceneObject())) events->SetSelected(nullptr);
}

void WndBase::SetWndState(bool isActive) {
  engine::SceneObject* so = GetSceneObject();
  // Only the activation is skipped when nothing changes; InitWnd or OnClose below runs on every
  // call, so repeated calls repeat the hook.
  if (so->ActiveSelf() != isActive) so->SetActive(isActive);
  if (isActive) {
    InitWnd({});
  } else {
    OnClose();
  }
}

bool WndBase::GetWndState() const { return GetSceneObject()->ActiveSelf(); }

bool WndBase::ChangeImageSprite(const std::string& path, engine::Image* image, bool setNativeSize) {
  if (!image) {
    engine::Log::Warning("WndBase.ChangeImageSprite: no image control to show \"" + path + "\" on");
    return false;
  }
  // Loaded only after the null check, so a call without an image takes no reference in the
  // resource manager.
  auto* sprite = ResourceManager::Instance()->LoadResource<engine::Sprite>(path);
  if (!sprite) return false;
  ShowSprite(*image, sprite, setNativeSize);
  return true;
}

void WndBase::ChangImageSpriteAsync(const std::string& path, engine::Image* image, bool setNativeSize) {
  if (!image) {
    engine::Log::Warning("WndBase.ChangImageSpriteAsync: no image control to show \"" + path + "\" on");
    return;
  }
  // The lambda captures nothing: the image and the size flag travel as load parameters. The image
  // goes as a Ref, so one destroyed during the load is noticed by Get() returning null.
  auto onLoadSpriteFinish = [](const std::string&, engine::Asset* obj, const std::any& pImage,
                               const std::any& pSetNativeSize, const std::any&) {
    auto* sprite = obj ? obj->As<engine::Sprite>() : nullptr;
    // These casts must name exactly the types passed to AsyncLoadResource below; passing a raw
    // image pointer there would make the cast null and the sprite would silently not appear.
    const auto* target = std::any_cast<engine::Ref<engine::Image>>(&pImage);
    const auto* nativeSize = std::any_cast<bool>(&pSetNativeSize);
    if (!sprite || !target || !target->Get()) return;
    ShowSprite(*target->Get(), sprite, nativeSize && *nativeSize);
  };
  ResourceManager::Instance()->AsyncLoadResource(path, onLoadSpriteFinish, ResFram::Item::LoadResPriority::RES_MIDDLE,
                                                 true, engine::Ref<engine::Image>(image), setNativeSize);
}

engine::SceneObject* WndBase::GetGo(std::string_view goName) const {
  engine::SceneObject* found = GetSceneObject()->Find(goName);
  if (!found) {
    engine::Log::Warning("Window " + GetSceneObject()->Name() + ": no control at \"" + std::string(goName) + "\"");
  }
  return found;
}

namespace {

template <class T>
T* ControlAt(const WndBase& wnd, engine::SceneObject* so, std::string_view path, const char* kind) {
  // GetGo has already logged a missing object, so one bad path gives one warning.
  if (!so) return nullptr;
  T* control = so->GetComponent<T>();
  if (!control) {
    engine::Log::Warning("Window " + wnd.GetSceneObject()->Name() + ": \"" + std::string(path) + "\" has no " + kind);
  }
  return control;
}

}  // namespace

engine::Button* WndBase::GetBtn(std::string_view btnName) const {
  return ControlAt<engine::Button>(*this, GetGo(btnName), btnName, "button");
}

engine::Text* WndBase::GetText(std::string_view txtName) const {
  return ControlAt<engine::Text>(*this, GetGo(txtName), txtName, "text control");
}

engine::Image* WndBase::GetImg(std::string_view imgName) const {
  return ControlAt<engine::Image>(*this, GetGo(imgName), imgName, "image control");
}

engine::Slider* WndBase::GetSlider(std::string_view sliderName) const {
  return ControlAt<engine::Slider>(*this, GetGo(sliderName), sliderName, "slider");
}

void WndBase::SetText(engine::Text* txt, std::string_view context) {
  if (!txt) {
    NullObject("SetText");
    return;
  }
  txt->SetText(std::string(context));
}

// The temporary string lives until the call ends, and the overload it calls makes its own copy, so
// the view does not dangle.
void WndBase::SetText(engine::Text* txt, int32_t num) { SetText(txt, std::string_view(std::to_string(num))); }

void WndBase::SetText(engine::SceneObject* trans, std::string_view context) {
  // A null node and a node without a text control both arrive as null and log the same warning.
  SetText(trans ? trans->GetComponent<engine::Text>() : nullptr, context);
}

void WndBase::SetText(engine::SceneObject* trans, int32_t num) {
  SetText(trans ? trans->GetComponent<engine::Text>() : nullptr, num);
}

void WndBase::SetActive(engine::SceneObject* go, bool isActive) {
  if (!go) {
    NullObject("SetActive");
    return;
  }
  go->SetActive(isActive);
}

void WndBase::SetActive(engine::Component* control, bool state) {
  SetActive(control ? control->GetSceneObject() : nullptr, state);
}

void WndBase::OnClick(engine::SceneObject* go, ObjectCallback cb) {
  // A null object is logged by GetOrAddComponect and nothing is bound.
  if (auto* listener = GetOrAddComponect<UIListener>(go)) listener->onClick = WithClickSound(go, std::move(cb));
}

void WndBase::OnClick(engine::Button* btn, ObjectCallback cb) {
  OnClick(btn ? btn->GetSceneObject() : nullptr, std::move(cb));
}

void WndBase::OnClick(engine::SceneObject* go, ObjectCallback cb, std::any args) {
  if (auto* listener = GetOrAddComponect<UIListener>(go)) {
    listener->onClick = WithClickSound(go, std::move(cb));
    listener->args = std::move(args);
  }
}

void WndBase::OnDrag(engine::SceneObject* go, PointerCallback cb) {
  BindPointer(go, &UIListener::onDrag, std::move(cb));
}

// The slot is a pointer to a UIListener member, so one function serves presses, releases and
// drags. cb is wrapped before it is stored, and a null object passes through the wrapping
// unchanged to be logged at the listener step.
void WndBase::BindPointer(engine::SceneObject* go, PointerCallback UIListener::*slot, PointerCallback cb) {
  // A press is what a button takes; releases and drags make no sound of their own.
  if (slot == &UIListener::onClickDown) cb = WithClickSound(go, std::move(cb));
  if (auto* listener = GetOrAddComponect<UIListener>(go)) listener->*slot = std::move(cb);
}

bool WndBase::CheckBtnIsDontInteractable(const engine::Button* btn) const {
  // The same three conditions under which PlayClickSound stays silent; keep the two in step.
  return !btn || !btn->interactable || !btn->IsActiveAndEnabled();
}

void WndBase::NullObject(const char* operation) const {
  engine::Log::Warning("Window " + GetSceneObject()->Name() + ": " + operation + " was given no control");
}

}  // namespace NoltFramework::UIFram
