/*
 * Turns pointer positions into a value and the value into layout anchors. A press or drag reaches
 * SetFromPointer, which converts the pointer's place along the rectangle to a value and passes it
 * on to Set. Set clamps and stores it, moves the fill and handle, and then tells the listeners if
 * asked to.
 */
#include "engine/ui/slider.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/record/record.h"
#include "engine/ui/canvas.h"

namespace engine {

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0;
  // Clamped again because minValue and maxValue are plain fields that can change after value_ was
  // stored.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::Set(float value, bool notify) {
  // std::clamp needs its low bound first, so a reversed range is sorted: with minValue 10 and
  // maxValue 0, a value of 12 becomes 10.
  float clamped = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (clamped == value_) return;
  value_ = clamped;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  if (SceneObject* fill = fillRect.Get()) {
    LayoutData& l = fill->AddLayout();
    l.anchorMin.x = 0;
    l.anchorMax.x = t;
  }
  if (SceneObject* handle = handleRect.Get()) {
    LayoutData& l = handle->AddLayout();
    l.anchorMin.x = l.anchorMax.x = t;
  }
}

void Slider::SetFromPointer(const PointerEventData& data) {
  if (data.button != PointerButton::Primary || !interactable || !IsActiveAndEnabled()) return;
  Vec2 local;
  if (!Canvas::ScreenToLocalPoint(*GetSceneObject(), data.position, &local)) return;
  Rect r = GetSceneObject()->LocalRect();
  if (r.width <= 0) return;
  // With r.x -50, r.width 200 and local.x 0, t is 0.25, which in a range of 0 to 10 sets 2.5.
  float t = std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
  SetValue(Lerp(minValue, maxValue, t));
}

void Slider::OnPointerDown(PointerEventData& data) { SetFromPointer(data); }
void Slider::OnDrag(PointerEventData& data) { SetFromPointer(data); }

const rec::TypeDesc& Slider::Describe() {
  static const rec::TypeDesc& d =
      rec::RecordBuilder<Slider>("Slider")
          .Field("interactable", &Slider::interactable)
          .Field("minValue", &Slider::minValue)
          .Field("maxValue", &Slider::maxValue)
          .Property<float>(
              "value", [](const Slider& s) { return s.value_; },
              [](Slider& s, const float& v) { s.SetValueWithoutNotify(v); })
          .Field("fillRect", &Slider::fillRect)
          .Field("handleRect", &Slider::handleRect)
          .Build();
  return d;
}

}  // namespace engine
