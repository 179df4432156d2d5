/*
 * Down and up flags and scroll steps gather from the feeding calls until EndFrame clears them,
 * while held keys and buttons carry over. A press and release fed within one frame leave both
 * flags set and held false. Only ParseKeyName checks names against the key table; PressKey stores
 * what it is given.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace engine {

const std::vector<KeyName>& AllKeyNames() {
  static const std::vector<KeyName> names = [] {
    std::vector<KeyName> all;
    for (char c = 'a'; c <= 'z'; ++c) all.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) all.emplace_back(1, c);
    for (const char* named : {"space", "return", "escape", "left", "right", "up", "down", "tab", "backspace", "pageup",
                              "pagedown", "ctrl", "alt", "shift"}) {
      all.emplace_back(named);
    }
    for (int f = 1; f <= 12; ++f) all.push_back("f" + std::to_string(f));
    return all;
  }();
  return names;
}

std::optional<KeyName> ParseKeyName(std::string_view text) {
  KeyName lower(text);
  // Only ASCII letters change, whatever the locale: "F1" becomes "f1".
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  const std::vector<KeyName>& all = AllKeyNames();
  if (std::find(all.begin(), all.end(), lower) == all.end()) return std::nullopt;
  return lower;
}

void Input::PressKey(const KeyName& key) {
  // insert reports false for a key already held, so a repeated press raises no second down flag.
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
  // A release without a press sets no up flag.
  if (s.held) s.up = true;
  s.held = false;
}

void Input::MovePointer(Vec2 screenPosition) { pointer_ = screenPosition; }

void Input::EndFrame() {
  keysDown_.clear();
  keysUp_.clear();
  scroll_ = 0;
  for (ButtonState& s : buttons_) s.down = s.up = false;
  // An ended touch lasts until this call, then goes; erase returns the next iterator, so only the
  // other branch advances.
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
