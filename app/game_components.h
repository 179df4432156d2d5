#pragma once
// Registers every game component type, so the scene and the window templates can name them.

namespace GameData::Scripts {

/// Safe to call more than once.
void RegisterGameComponents();

}  // namespace GameData::Scripts
