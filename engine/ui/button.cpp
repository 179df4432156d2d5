/*
 * Keeps only the press as state of its own; hover and focus are asked of the current event system
 * on each call, and the tint is worked out from all three. Pointer notices set and clear the
 * press, and an accepted click goes on to the onClick listeners.
 */
#include "engine/ui/button.h"

#include "engine/record/record.h"
#include "engine/ui/event_system.h"

namespace engine {

Color Button::CurrentTint() const {
  // Tested first, so a button switched off while held shows disabledColor even though pressed_ is
  // still true.
  if (!interactable) return disabledColor;
  if (pressed_) return pressedColor;
  return IsHovered() || IsFocused() ? highlightedColor : normalColor;
}

bool Button::IsFocused() const {
  const EventSystem* events = EventSystem::Current();
  // The event system may keep an inactive object selected, hence the check on the button itself.
  return events && IsActiveAndEnabled() && events->Selected() == GetSceneObject();
}

bool Button::IsHovered() const {
  const EventSystem* events = EventSystem::Current();
  return events && IsActiveAndEnabled() && events->Hovered() == GetSceneObject();
}

void Button::OnPointerDown(PointerEventData& data) {
  if (data.button == PointerButton::Primary && interactable) pressed_ = true;
}

void Button::OnPointerUp(PointerEventData& data) {
  // Not tied to interactable: a button switched off in mid-press must still let go.
  if (data.button == PointerButton::Primary) pressed_ = false;
}

void Button::OnPointerClick(PointerEventData& data) {
  // Reads interactable afresh, so switching the button off between press and release cancels the
  // click.
  if (data.button != PointerButton::Primary || !interactable || !IsActiveAndEnabled()) return;
  onClick.Invoke();
}

const rec::TypeDesc& Button::Describe() {
  // Built once, on the first call; onClick is not listed, so files cannot set it through these
  // fields.
  static const rec::TypeDesc& d = rec::RecordBuilder<Button>("Button")
                                      .Field("interactable", &Button::interactable)
                                      .Field("normalColor", &Button::normalColor)
                                      .Field("highlightedColor", &Button::highlightedColor)
                                      .Field("pressedColor", &Button::pressedColor)
                                      .Field("disabledColor", &Button::disabledColor)
                                      .Field("clickSound", &Button::clickSound)
                                      .Build();
  return d;
}

}  // namespace engine
