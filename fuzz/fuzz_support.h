#pragma once
// What every fuzz target needs: a quiet log (failures are expected on every input). Targets that
// need engine objects make an engine::Runtime per input: the runtime owns the singletons, so no
// input leaves state behind for the next.
#include <string_view>

#include "app/game_components.h"
#include "engine/core/log.h"

namespace nolt::fuzz {

/// Turns the log's standard-error echo off, once.
inline void QuietLog() {
  static const bool quiet = [] {
    engine::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)quiet;
}

/// Registers the components of the engine and the game, once, so files can name them.
inline void RegisterComponents() {
  static const bool registered = [] {
    GameData::Scripts::RegisterGameComponents();
    return true;
  }();
  (void)registered;
}

/// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace nolt::fuzz
