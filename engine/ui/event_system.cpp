#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/record/record.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

// Enabled event systems in the order they were enabled.
std::vector<Ref<EventSystem>>& EnabledSystems() {
  static std::vector<Ref<EventSystem>> systems;
  return systems;
}

std::vector<Ref<Component>> HandlersOn(const SceneObject* so) {
  std::vector<Ref<Component>> out;
  for (Component* c : so->Components()) {
    if (dynamic_cast<PointerHandler*>(c) && c->IsActiveAndEnabled()) out.emplace_back(c);
  }
  return out;
}

// Calls one notice on every active handler of target; handlers removed by an earlier one are skipped.
void Deliver(SceneObject* target, void (PointerHandler::*notice)(PointerEventData&), PointerEventData& data) {
  if (!target) return;
  for (const Ref<Component>& ref : HandlersOn(target)) {
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    (dynamic_cast<PointerHandler*>(c)->*notice)(data);
  }
}

SceneObject* TopHit(Vec2 screen) {
  std::vector<Graphic*> hits = EventSystem::RaycastAll(screen);
  return hits.empty() ? nullptr : hits.front()->GetSceneObject();
}

}  // namespace

EventSystem* EventSystem::Current() {
  auto& systems = EnabledSystems();
  std::erase_if(systems, [](const Ref<EventSystem>& r) { return !r; });
  return systems.empty() ? nullptr : systems.back().Get();
}

void EventSystem::ProcessCurrent(Input& input) {
  Canvas::RefreshAll();
  if (EventSystem* current = Current()) current->Process(input);
}

void EventSystem::OnEnable() { EnabledSystems().emplace_back(this); }

void EventSystem::OnDisable() {
  std::erase_if(EnabledSystems(), [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screen) {
  std::vector<Graphic*> hits;
  std::vector<Canvas*> canvases = Canvas::RootCanvases();
  for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
    if (!(*canvas)->CoversScreenPoint(screen)) continue;
    Vec3 world = (*canvas)->ScreenToWorld(screen);
    std::vector<Graphic*> graphics = (*canvas)->GraphicsInDrawOrder();
    for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
      if ((*g)->raycastTarget && (*g)->ContainsWorldPoint(world)) hits.push_back(*g);
    }
  }
  return hits;
}

SceneObject* EventSystem::HandlerTarget(SceneObject* object) {
  for (SceneObject* p = object; p; p = p->Parent()) {
    if (!HandlersOn(p).empty()) return p;
  }
  return nullptr;
}

void EventSystem::Process(const Input& input) {
  // Handlers may destroy anything, this event system included; its memory outlives the routing.
  World::TreeLock lock(GetWorld());
  Vec2 position = input.PointerPosition();
  Vec2 delta = havePointer_ ? position - lastPointer_ : Vec2{};
  lastPointer_ = position;
  havePointer_ = true;
  hovered_ = HandlerTarget(TopHit(position));
  for (size_t i = 0; i < buttons_.size(); ++i) {
    auto button = static_cast<PointerButton>(i);
    ButtonState& state = buttons_[i];
    if (input.GetPointerDown(button)) {
      if (state.pressed) Release(state, button, position, delta, false);
      Press(state, button, position, delta);
    } else if (state.pressed && input.GetPointer(button) && !(delta == Vec2{})) {
      Drag(state, button, position, delta);
    }
    // A release this frame, or a held button that was let go while no notices were routed.
    if (state.pressed && !input.GetPointer(button)) Release(state, button, position, delta, input.GetPointerUp(button));
  }
}

void EventSystem::Press(ButtonState& state, PointerButton button, Vec2 position, Vec2 delta) {
  SceneObject* hit = TopHit(position);
  SceneObject* target = HandlerTarget(hit);
  double now = Runtime::Get().GetClock().Time();
  bool repeat = target && state.lastClickTarget.Get() == target && now - state.lastPressTime < kMultiClickSeconds;
  state.clickCount = repeat ? state.clickCount + 1 : 1;
  state.lastPressTime = now;
  state.lastClickTarget = target;
  state.pressed = true;
  state.pressTarget = target;
  state.pressPosition = position;
  PointerEventData data{position, position, delta, button, target, hit, state.clickCount};
  Deliver(target, &PointerHandler::OnPointerDown, data);
}

void EventSystem::Drag(ButtonState& state, PointerButton button, Vec2 position, Vec2 delta) {
  SceneObject* target = state.pressTarget.Get();
  if (!target) return;
  PointerEventData data{position, state.pressPosition, delta, button, target, TopHit(position), state.clickCount};
  Deliver(target, &PointerHandler::OnDrag, data);
}

void EventSystem::Release(ButtonState& state, PointerButton button, Vec2 position, Vec2 delta, bool mayClick) {
  state.pressed = false;
  SceneObject* target = state.pressTarget.Get();
  state.pressTarget.Reset();
  if (!target) return;
  SceneObject* hit = TopHit(position);
  PointerEventData data{position, state.pressPosition, delta, button, target, hit, state.clickCount};
  Deliver(target, &PointerHandler::OnPointerUp, data);
  if (mayClick && HandlerTarget(hit) == target) {
    Deliver(target, &PointerHandler::OnPointerClick, data);
  }
}

SceneObject* EventSystem::Hovered() const { return hovered_.Get(); }

void EventSystem::SetSelected(SceneObject* object) { selected_ = object; }
SceneObject* EventSystem::Selected() const { return selected_.Get(); }

const rec::TypeDesc& EventSystem::Describe() {
  static const rec::TypeDesc& d =
      rec::RecordBuilder<EventSystem>("EventSystem").Field("firstSelected", &EventSystem::selected_).Build();
  return d;
}

}  // namespace engine
