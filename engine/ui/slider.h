#pragma once
// Sliders: a value between minValue and maxValue, set by pressing or dragging the primary button
// along the slider's rectangle (left is the minimum). The optional fill stretches from the left
// to the value and the optional handle sits at it (both by their anchors in their parents).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace engine {

class SceneObject;

class Slider : public Component, public PointerHandler {
  NOLT_COMPONENT("Slider")
 public:
  bool interactable = true;
  float minValue = 0;
  float maxValue = 1;
  /// Stretched from its parent's left edge to the value; may be null.
  Ref<SceneObject> fillRect;
  /// Placed at the value across its parent; may be null.
  Ref<SceneObject> handleRect;
  /// Called with the new value on every change of value, whatever made it.
  UIEvent<float> onValueChanged;

  /// The current value, within the range.
  float Value() const { return value_; }
  /// Sets the value, clamped to the range; a change calls the onValueChanged listeners.
  void SetValue(float value) { Set(value, true); }
  /// Sets the value, clamped, without calling the listeners.
  void SetValueWithoutNotify(float value) { Set(value, false); }
  /// The value as a fraction of the range (0 when the range is empty).
  float NormalizedValue() const;

  /// A primary press or drag sets the value from the pointer's place along the rectangle.
  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void OnEnable() override { UpdateVisuals(); }

 private:
  void Set(float value, bool notify);
  void SetFromPointer(const PointerEventData& data);
  void UpdateVisuals();

  float value_ = 0;
};

}  // namespace engine
