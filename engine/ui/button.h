#pragma once
// Buttons: a click with the primary button calls the onClick listeners while the button is
// interactable and active; the tint tells the renderer its state.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Component, public PointerHandler {
  NOLT_COMPONENT("Button")
 public:
  /// Whether the button reacts to clicks.
  bool interactable = true;
  /// Tints of the button's graphic: at rest, while pressed, and while not interactable.
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// Called on every accepted click.
  UIEvent<> onClick;

  /// The tint for the current state.
  Color CurrentTint() const;
  /// Whether the primary button holds it down now.
  bool IsPressed() const { return pressed_; }

  /// Pointer notices: a primary press and release drive the pressed tint; a primary click
  /// invokes onClick when accepted.
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace engine
