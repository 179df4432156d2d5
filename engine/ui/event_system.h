#pragma once
// Routes pointer input to the UI: each frame the current event system hit-tests the topmost
// active graphic that is a raycast target under the pointer and delivers press, release, click
// and drag notices to the pointer handlers of that object, or of its nearest ancestor that has any.
//
// Press: the button went down this frame. Drag: the pointer moved while the button is held; sent
// to the pressed object. Release: the button went up; sent to the pressed object wherever the
// pointer is. Click: after the release, when the pointer is over the same object that got the press.
// Hover: each frame the event system notes which object a press under the pointer would reach
// (Hovered), for the feedback of controls under a mouse.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/pointer_event.h"

namespace engine {

class Graphic;
class SceneObject;

class EventSystem : public Component {
  NOLT_COMPONENT("EventSystem")
 public:
  /// Seconds within which a second press on the same object counts as a repeated click.
  static constexpr double kMultiClickSeconds = 0.3;

  /// The most recently enabled event system still enabled, or null.
  static EventSystem* Current();
  /// Refreshes the canvases, then turns this frame's pointer input into notices through the
  /// current event system, if there is one. The runtime calls it once per frame before Update.
  static void ProcessCurrent(Input& input);
  /// Turns this frame's pointer input into notices.
  void Process(const Input& input);

  /// Every active raycast-target graphic under a screen point, topmost first.
  static std::vector<Graphic*> RaycastAll(Vec2 screen);
  /// The object whose pointer handlers receive notices for a hit on object: it or its nearest
  /// ancestor with an active pointer handler; null when none has one.
  static SceneObject* HandlerTarget(SceneObject* object);

  /// The object a press under the pointer would reach, as of this frame's routing; null when none.
  SceneObject* Hovered() const;

  /// A press of object from the keyboard: the press, release and click notices its pointer
  /// handlers (HandlerTarget) would get from a primary click on it, in one go (their positions 0).
  /// Nothing for a null or inactive object.
  static void Submit(SceneObject* object);

  /// Makes object the selected one (keyboard and pad focus); null clears the selection.
  void SetSelected(SceneObject* object);
  /// The selected object, or null.
  SceneObject* Selected() const;

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct ButtonState {
    bool pressed = false;
    Ref<SceneObject> pressTarget;
    Vec2 pressPosition;
    Ref<SceneObject> lastClickTarget;
    double lastPressTime = -1e9;
    int clickCount = 0;
  };

  void Press(ButtonState& state, PointerButton button, Vec2 position, Vec2 delta);
  void Release(ButtonState& state, PointerButton button, Vec2 position, Vec2 delta, bool mayClick);
  void Drag(ButtonState& state, PointerButton button, Vec2 position, Vec2 delta);

  std::array<ButtonState, 3> buttons_{};
  Ref<SceneObject> hovered_;
  uint64_t hoveredAt_ = 0;  // the structure version hovered_ was found at (0: not found yet)
  Vec2 lastPointer_;
  bool havePointer_ = false;
  Ref<SceneObject> selected_;
};

}  // namespace engine
