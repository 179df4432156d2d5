#include "engine/ui/button.h"

#include "engine/record/record.h"

namespace engine {

Color Button::CurrentTint() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown(PointerEventData& data) {
  if (data.button == PointerButton::Primary && interactable) pressed_ = true;
}

void Button::OnPointerUp(PointerEventData& data) {
  if (data.button == PointerButton::Primary) pressed_ = false;
}

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerButton::Primary || !interactable || !IsActiveAndEnabled()) return;
  onClick.Invoke();
}

const rec::TypeDesc& Button::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<Button>("Button")
                                      .Field("interactable", &Button::interactable)
                                      .Field("normalColor", &Button::normalColor)
                                      .Field("pressedColor", &Button::pressedColor)
                                      .Field("disabledColor", &Button::disabledColor)
                                      .Build();
  return d;
}

}  // namespace engine
