#pragma once
// Pointer notices the event system delivers to UI components.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/input.h"

namespace engine {

class SceneObject;

/// One pointer notice: where the pointer is, where it went down, and what it pressed.
struct PointerEventData {
  Vec2 position;       ///< screen pixels, origin bottom-left
  Vec2 pressPosition;  ///< where the button went down
  Vec2 delta;          ///< movement since the previous frame
  PointerButton button = PointerButton::Primary;
  Ref<SceneObject> pressTarget;    ///< the object that received the press
  Ref<SceneObject> currentTarget;  ///< the object hit under the pointer now (null: none)
  int clickCount = 0;              ///< 1 for a single press, 2 for a quick second one, …
};

/// Implemented by components that react to the pointer. The event system delivers each notice to
/// every active pointer handler of the object hit (or of its nearest ancestor that has one).
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// The button went down over this object.
  virtual void OnPointerDown(PointerEventData&) {}
  /// The button that pressed this object went up, wherever the pointer is.
  virtual void OnPointerUp(PointerEventData&) {}
  /// The button went up over the same object that it pressed.
  virtual void OnPointerClick(PointerEventData&) {}
  /// The pointer moved while the button that pressed this object is held.
  virtual void OnDrag(PointerEventData&) {}
};

}  // namespace engine
