#include "engine/input/input.h"

namespace engine {

void Input::PressKey(const KeyName& key) {
  if (keysHeld_.insert(key).second) keysDown_.insert(key);
}

void Input::ReleaseKey(const KeyName& key) {
  if (keysHeld_.erase(key) > 0) keysUp_.insert(key);
}

void Input::PressPointer(PointerButton b) {
  ButtonState& s = buttons_[Index(b)];
  if (!s.held) s.down = true;
  s.held = true;
}

void Input::ReleasePointer(PointerButton b) {
  ButtonState& s = buttons_[Index(b)];
  if (s.held) s.up = true;
  s.held = false;
}

void Input::MovePointer(Vec2 screenPosition) { pointer_ = screenPosition; }

void Input::EndFrame() {
  keysDown_.clear();
  keysUp_.clear();
  for (ButtonState& s : buttons_) s.down = s.up = false;
  for (auto it = touches_.begin(); it != touches_.end();) {
    if (it->phase == Touch::Phase::Ended) {
      it = touches_.erase(it);
    } else {
      it->phase = Touch::Phase::Stationary;
      ++it;
    }
  }
}

}  // namespace engine
