#pragma once
// The keys that work over every window, before the window on top gets them (UIManager's key
// hook): F11 and Alt+Return toggle fullscreen, V toggles self-voicing. Both are preferences, so
// they last across launches.
#include <string>

namespace GameData::Scripts::UIWnd {

/// True when key was one of these (and did its work).
bool HandleGlobalKey(const std::string& key);

}  // namespace GameData::Scripts::UIWnd
