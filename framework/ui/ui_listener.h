#pragma once
// The input listener: a small component on a control's scene object that receives the event
// system's click, press, release and drag notices and forwards them to the callbacks stored in it.
// Windows bind it through WndBase::OnClick and its siblings; the scene scripts use it for
// tappable scene objects.
#include <any>
#include <functional>

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"

namespace NoltFramework::UIFram {

/// A callback that receives one object (the listener's args for a click).
using ObjectCallback = std::function<void(const std::any&)>;
/// A callback that receives the pointer notice.
using PointerCallback = std::function<void(engine::PointerEventData&)>;

class UIListener : public engine::Component, public engine::PointerHandler {
  NOLT_COMPONENT("UIListener")

 public:
  /// Handed to onClick on every click.
  std::any args;
  /// On a primary-button click (press and release on the object); receives args, not the pointer
  /// notice. Secondary-button clicks are not clicks here (that button is the developer skip).
  ObjectCallback onClick;
  /// On press.
  PointerCallback onClickDown;
  /// On release, wherever the pointer is.
  PointerCallback onClickUp;
  /// On every drag movement.
  PointerCallback onDrag;

  /// Calls onClick(args) when it is set.
  void OnPointerClick(engine::PointerEventData& eventData) override;
  /// Calls onClickDown with the notice when it is set.
  void OnPointerDown(engine::PointerEventData& eventData) override;
  /// Calls onClickUp with the notice when it is set.
  void OnPointerUp(engine::PointerEventData& eventData) override;
  /// Calls onDrag with the notice when it is set.
  void OnDrag(engine::PointerEventData& eventData) override;
};

}  // namespace NoltFramework::UIFram
