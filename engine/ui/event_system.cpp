#include "engine/ui/event_system.h"

#include <algorithm>
#include <array>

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

// A pointer handler with the component it is: valid while the component reads non-null.
struct Handler {
  Ref<Component> component;
  PointerHandler* handler = nullptr;
};

// The active handlers of an object, in component order. Which handlers an object has cannot
// change without a change to the tree's structure, so the answer is kept while
// World::StructureVersion stays: a tap asks about the same object on its press and its release.
const std::vector<Handler>& ActiveHandlersOf(const SceneObject* so) {
  static struct {
    uint64_t version = 0;
    const SceneObject* object = nullptr;
    std::vector<Handler> handlers;
  } memo;
  const uint64_t version = so->GetWorld().StructureVersion();
  if (memo.version != version || memo.object != so) {
    memo.version = version;
    memo.object = so;
    memo.handlers.clear();
    for (size_t i = 0; i < so->ComponentCount(); ++i) {
      Component* c = so->ComponentAt(i);
      auto* handler = dynamic_cast<PointerHandler*>(c);
      if (handler && c->IsActiveAndEnabled()) memo.handlers.push_back({c, handler});
    }
  }
  return memo.handlers;
}

// Calls one notice on every active handler that target has when the notice starts: handlers
// removed or switched off by an earlier one are skipped, handlers added wait for the next notice.
// The list is copied to the stack (objects with more handlers than it holds spill to the heap),
// so routing a tap allocates nothing.
void Deliver(SceneObject* target, void (PointerHandler::*notice)(PointerEventData&), PointerEventData& data) {
  if (!target) return;
  constexpr size_t kOnStack = 8;
  const std::vector<Handler>& current = ActiveHandlersOf(target);
  std::array<Handler, kOnStack> onStack;
  std::vector<Handler> spilled;
  const size_t count = current.size();
  if (count <= kOnStack) {
    std::copy(current.begin(), current.end(), onStack.begin());
  } else {
    spilled = current;
  }
  for (size_t k = 0; k < count; ++k) {
    const Handler& h = count <= kOnStack ? onStack[k] : spilled[k];
    Component* c = h.component.Get();
    if (c && c->IsActiveAndEnabled()) (h.handler->*notice)(data);
  }
}

// Calls visit with every active raycast-target graphic under a screen point, topmost first,
// until it returns false. Walks the canvases' kept draw orders: nothing is allocated.
template <class Visit>
void VisitHits(Vec2 screen, Visit&& visit) {
  const std::vector<Canvas*>& canvases = Canvas::RootCanvases();
  for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
    if (!(*canvas)->CoversScreenPoint(screen)) continue;
    Vec3 world = (*canvas)->ScreenToWorld(screen);
    const std::vector<Graphic*>& graphics = (*canvas)->GraphicsInDrawOrder();
    for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
      if ((*g)->raycastTarget && (*g)->ContainsWorldPoint(world) && !visit(*g)) return;
    }
  }
}

SceneObject* TopHit(Vec2 screen) {
  SceneObject* hit = nullptr;
  VisitHits(screen, [&](Graphic* g) {
    hit = g->GetSceneObject();
    return false;
  });
  return hit;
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
  VisitHits(screen, [&](Graphic* g) {
    hits.push_back(g);
    return true;
  });
  return hits;
}

SceneObject* EventSystem::HandlerTarget(SceneObject* object) {
  if (!object) return nullptr;
  // Kept as ActiveHandlersOf's answers are.
  static struct {
    uint64_t version = 0;
    const SceneObject* object = nullptr;
    SceneObject* target = nullptr;
  } memo;
  const uint64_t version = object->GetWorld().StructureVersion();
  if (memo.version != version || memo.object != object) {
    memo.version = version;
    memo.object = object;
    memo.target = nullptr;
    for (SceneObject* p = object; p && !memo.target; p = p->Parent()) {
      if (!ActiveHandlersOf(p).empty()) memo.target = p;
    }
  }
  return memo.target;
}

void EventSystem::Process(const Input& input) {
  // Handlers may destroy anything, this event system included; its memory outlives the routing.
  World::TreeLock lock(GetWorld());
  Vec2 position = input.PointerPosition();
  Vec2 delta = havePointer_ ? position - lastPointer_ : Vec2{};
  lastPointer_ = position;
  havePointer_ = true;
  // The hover is found again when the pointer moves or the tree's structure changes (a window
  // opening under a still pointer); a hit test every frame would cost more than the rest of it.
  // Something that slides under a pointer standing still lights up at the pointer's next move.
  if (hoveredAt_ == 0 || delta.x != 0 || delta.y != 0 || hoveredAt_ != GetWorld().StructureVersion()) {
    hovered_ = HandlerTarget(TopHit(position));
    hoveredAt_ = GetWorld().StructureVersion();
  }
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

void EventSystem::Submit(SceneObject* object) {
  if (!object || !object->ActiveInHierarchy()) return;
  SceneObject* target = HandlerTarget(object);
  if (!target) return;
  const Ref<SceneObject> keep(target);
  PointerEventData data{{}, {}, {}, PointerButton::Primary, target, object, 1};
  Deliver(target, &PointerHandler::OnPointerDown, data);
  if (keep) Deliver(keep.Get(), &PointerHandler::OnPointerUp, data);
  if (keep) Deliver(keep.Get(), &PointerHandler::OnPointerClick, data);
}

void EventSystem::Press(ButtonState& state, PointerButton button, Vec2 position, Vec2 delta) {
  SceneObject* hit = TopHit(position);
  SceneObject* target = HandlerTarget(hit);
  double now = Runtime::Get().GetClock().UnscaledTime();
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
