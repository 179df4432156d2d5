#pragma once
// What every fuzz target needs: a quiet log (failures are expected on every input), and the
// engine runtime that engine objects live in, made once for the run.
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace nolt::fuzz {

/// Turns the log's standard-error echo off, once.
inline void QuietLog() {
  static const bool quiet = [] {
    engine::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)quiet;
}

/// The one runtime of the run, made on first use.
inline engine::Runtime& SharedRuntime() {
  static engine::Runtime runtime;
  return runtime;
}

/// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace nolt::fuzz
