#pragma once
// Buttons: a click with the primary button calls the onClick listeners while the button is
// interactable and active; the tint tells the renderer its state (at rest, under the pointer or
// focused from the keyboard, pressed, not interactable). Tint channels above 1 brighten the graphic, so a dark button can
// light up under the pointer.
#include <string>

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
  /// Tints of the button's graphic: at rest, under the pointer, while pressed, and while not
  /// interactable.
  Color normalColor = Color::White();
  Color highlightedColor{1.6f, 1.5f, 1.35f, 1};
  Color pressedColor{0.6f, 0.6f, 0.6f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// The interface sound a press plays, by name ("Click"); empty for none. Whoever binds the
  /// button's clicks plays it (the window base does, through the game's interface sounds).
  std::string clickSound = "Click";
  /// Called on every accepted click.
  UIEvent<> onClick;

  /// The tint for the current state.
  Color CurrentTint() const;
  /// Whether the primary button holds it down now.
  bool IsPressed() const { return pressed_; }
  /// Whether a press under the pointer would reach it now (the current event system's view).
  bool IsHovered() const;
  /// Whether it has the keyboard focus (the current event system's selected object); it is then
  /// tinted as under the pointer.
  bool IsFocused() const;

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
