#pragma once
// The headless front end: runs the engine without a display at a fixed frame rate on the engine
// clock, injects pointer and key input, and lets tests, bots and tools read the scene back.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/runtime/runtime.h"

namespace engine {

class SceneObject;

struct HeadlessOptions {
  int screenWidth = 1920;
  int screenHeight = 1080;
  int framesPerSecond = 60;
  /// Fixed start of the engine's wall clock (UTC ms); 0 keeps the real time at start.
  int64_t wallStartMilliseconds = 0;
  /// Seed of the shared random source, so every headless run repeats (unless the runtime options
  /// already give one).
  uint32_t randomSeed = 1;
};

class HeadlessApp {
 public:
  explicit HeadlessApp(HeadlessOptions options = {}, RuntimeOptions runtimeOptions = {});

  Runtime& GetRuntime() { return runtime_; }
  float FrameSeconds() const { return 1.0f / static_cast<float>(options_.framesPerSecond); }

  /// Runs n frames.
  void Step(int frames = 1);
  /// Runs frames until at least seconds of engine time have passed (at least one frame; a NaN or
  /// negative time runs one).
  void StepSeconds(float seconds);

  // --- Pointer and keys, in screen pixels (origin bottom-left) -----------------------------
  void MovePointer(Vec2 screen);
  /// Moves the pointer there, presses, runs a frame.
  void PointerDown(Vec2 screen, PointerButton button = PointerButton::Primary);
  /// Moves the pointer there, releases, runs a frame.
  void PointerUp(Vec2 screen, PointerButton button = PointerButton::Primary);
  /// Press and release at one place, a frame each.
  void Click(Vec2 screen, PointerButton button = PointerButton::Primary);
  /// Press at from, move in steps (a frame each) to to, release there.
  void Drag(Vec2 from, Vec2 to, int steps = 5);
  /// A key goes down for one frame and up on the next.
  void TapKey(const std::string& key);
  /// The keys go down together, in order, for one frame and up on the next, in reverse order.
  void TapChord(const std::vector<std::string>& keys);

  /// Screen point of the centre of an object's layout rectangle (or of its position for a plain
  /// node), through the camera of the canvas above it (or the main camera); false when none.
  bool ScreenPointOf(const SceneObject* object, Vec2* out) const;
  /// Screen point of a world point, seen by the camera that draws context (see ScreenPointOf).
  bool WorldToScreen(const SceneObject* context, Vec3 world, Vec2* out) const;

 private:
  HeadlessOptions options_;
  Runtime runtime_;
};

}  // namespace engine
