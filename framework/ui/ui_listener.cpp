#include "framework/ui/ui_listener.h"

namespace NoltFramework::UIFram {

// A callback may rebind this listener or remove it: each runs from a copy of what it needs.

// A click is the primary button's: the secondary button is the story's developer skip, and a
// right-click must not also advance what it skipped.
void UIListener::OnPointerClick(engine::PointerEventData& eventData) {
  if (eventData.button != engine::PointerButton::Primary) return;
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
