#pragma once
// Polled input state: keys, pointer buttons (down this frame, held, up this frame), the pointer
// position in screen pixels (origin bottom-left) and touches. Front ends feed it between frames.
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Keys by name: "a".."z", "0".."9", "space", "return" (either Enter key), "escape", "left",
/// "right", "up", "down", "tab", "backspace", "pageup", "pagedown", "ctrl", "alt", "shift" (either
/// of the pair), "f1".."f12". Names are lower case.
using KeyName = std::string;

/// The key name of text in any case ("Return" → "return"); nothing when no key has that name.
std::optional<KeyName> ParseKeyName(std::string_view text);
/// Every key name, "a" to "z", "0" to "9", then the named keys, "f1" to "f12" last.
const std::vector<KeyName>& AllKeyNames();

enum class PointerButton { Primary = 0, Secondary = 1, Middle = 2 };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
 public:
  // --- Queries (what components poll) -------------------------------------------------------
  bool GetKeyDown(const KeyName& key) const { return keysDown_.count(key) > 0; }
  bool GetKey(const KeyName& key) const { return keysHeld_.count(key) > 0; }
  bool GetKeyUp(const KeyName& key) const { return keysUp_.count(key) > 0; }
  /// The keys that went down this frame, in name order.
  const std::set<KeyName>& KeysDown() const { return keysDown_; }
  bool GetPointerDown(PointerButton b) const { return buttons_[Index(b)].down; }
  bool GetPointer(PointerButton b) const { return buttons_[Index(b)].held; }
  bool GetPointerUp(PointerButton b) const { return buttons_[Index(b)].up; }
  /// Pointer position in screen pixels, origin at the bottom-left corner.
  Vec2 PointerPosition() const { return pointer_; }
  const std::vector<Touch>& Touches() const { return touches_; }
  /// Mouse wheel steps this frame: positive away from the player (up), negative towards (down).
  float Scroll() const { return scroll_; }

  // --- Feeding (front ends) -----------------------------------------------------------------
  void PressKey(const KeyName& key);
  void ReleaseKey(const KeyName& key);
  void PressPointer(PointerButton b);
  void ReleasePointer(PointerButton b);
  void MovePointer(Vec2 screenPosition);
  void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  /// Adds wheel steps to this frame's (positive up).
  void AddScroll(float steps) { scroll_ += steps; }

  /// Clears the "this frame" flags; called by the runtime after each frame.
  void EndFrame();

 private:
  struct ButtonState {
    bool down = false, held = false, up = false;
  };
  static size_t Index(PointerButton b) { return static_cast<size_t>(b); }

  std::set<KeyName> keysDown_, keysHeld_, keysUp_;
  std::array<ButtonState, 3> buttons_{};
  Vec2 pointer_;
  float scroll_ = 0;
  std::vector<Touch> touches_;
};

}  // namespace engine
