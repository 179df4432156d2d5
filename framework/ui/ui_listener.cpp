#include "framework/ui/ui_listener.h"

namespace NoltFramework::UIFram {

// A callback may rebind this listener or remove it: each runs from a copy of what it needs.

void UIListener::OnPointerClick(engine::PointerEventData&) {
  if (ObjectCallback cb = onClick) {
    std::any a = args;
    cb(a);
  }
}

void UIListener::OnPointerDown(engine::PointerEventData& eventData) {
  if (PointerCallback cb = onClickDown) cb(eventData);
}

void UIListener::OnPointerUp(engine::PointerEventData& eventData) {
  if (PointerCallback cb = onClickUp) cb(eventData);
}

void UIListener::OnDrag(engine::PointerEventData& eventData) {
  if (PointerCallback cb = onDrag) cb(eventData);
}

}  // namespace NoltFramework::UIFram
