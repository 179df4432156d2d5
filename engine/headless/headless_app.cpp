/*
 * Drives a runtime with a constant time step and made-up input. The press, release and key calls
 * change the input state and then run a frame so the scene reacts; MovePointer alone runs none.
 * Click and Drag are built from PointerDown and PointerUp, and the screen point methods turn
 * objects and world points into the pixels those calls take.
 */
#include "engine/headless/headless_app.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/asset/asset_system.h"
#include "engine/core/clock.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
// Runs inside the initializer list because the runtime takes its options at construction; a seed
// the caller already gave wins.
RuntimeOptions Seeded(RuntimeOptions options, uint32_t seed) {
  if (!options.randomSeed) options.randomSeed = seed;
  return options;
}
}  // namespace

HeadlessApp::HeadlessApp(HeadlessOptions options, RuntimeOptions runtimeOptions)
    : options_(options), runtime_(Seeded(std::move(runtimeOptions), options.randomSeed)) {
  // FrameSeconds divides by this rate, so it is kept at 1 or more.
  options_.framesPerSecond = std::max(1, options_.framesPerSecond);
  runtime_.GetPlatform().SetScreenSize(options_.screenWidth, options_.screenHeight);
  if (options_.wallStartMilliseconds != 0) runtime_.GetClock().SetWallStart(options_.wallStartMilliseconds);
  // Runs must be repeatable: an asynchronous load always completes on the next frame.
  runtime_.Assets().SetCompleteOnNextFrame(true);
}

void HeadlessApp::Step(int frames) {
  for (int i = 0; i < frames; ++i) runtime_.Frame(FrameSeconds());
}

void HeadlessApp::StepSeconds(float seconds) {
  // In double and bounded before the conversion, so no float (huge, infinite, NaN) is undefined.
  double wanted = std::ceil(static_cast<double>(seconds) * options_.framesPerSecond - 1e-4);
  // NaN fails this comparison and so takes the one-frame branch. Testing wanted < 1 with the
  // branches swapped would send NaN into the integer conversion.
  int frames = wanted >= 1 ? static_cast<int>(std::min(wanted, static_cast<double>(INT_MAX))) : 1;
  Step(frames);
}

void HeadlessApp::MovePointer(Vec2 screen) { runtime_.GetInput().MovePointer(screen); }

void HeadlessApp::PointerDown(Vec2 screen, PointerButton button) {
  // The move comes first so that the press lands on the given point and not where the pointer was
  // before.
  runtime_.GetInput().MovePointer(screen);
  runtime_.GetInput().PressPointer(button);
  Step();
}

void HeadlessApp::PointerUp(Vec2 screen, PointerButton button) {
  runtime_.GetInput().MovePointer(screen);
  runtime_.GetInput().ReleasePointer(button);
  Step();
}

void HeadlessApp::Click(Vec2 screen, PointerButton button) {
  PointerDown(screen, button);
  PointerUp(screen, button);
}

// With 5 steps the pointer stops at 0.2, 0.4, 0.6, 0.8 and 1.0 of the way, so it has already spent
// a frame at the end point when the button goes up. Press and release add a frame each, 7 in all.
void HeadlessApp::Drag(Vec2 from, Vec2 to, int steps) {
  PointerDown(from);
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    MovePointer(from + (to - from) * t);
    Step();
  }
  PointerUp(to);
}

void HeadlessApp::TapKey(const std::string& key) { TapChord({key}); }

void HeadlessApp::TapChord(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) runtime_.GetInput().PressKey(key);
  Step();
  // Going backwards keeps a modifier held until the keys pressed after it are up: for alt+return,
  // return is released while alt is still down.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) runtime_.GetInput().ReleaseKey(*it);
  Step();
}

bool HeadlessApp::ScreenPointOf(const SceneObject* object, Vec2* out) const {
  if (!object) return false;
  Vec3 local{0, 0, 0};
  if (object->HasLayout()) {
    Rect r = object->LocalRect();
    // The rectangle need not start at the object's origin: x -50 with width 200 has its centre at
    // 50.
    local = {r.x + r.width / 2, r.y + r.height / 2, 0};
  }
  return WorldToScreen(object, object->TransformPoint(local), out);
}

// Prefers the world camera of the canvas above context, then the main camera, then the UI camera.
// Without any of them *out is left untouched.
bool HeadlessApp::WorldToScreen(const SceneObject* context, Vec3 world, Vec2* out) const {
  Canvas* canvas = context ? Canvas::Of(context) : nullptr;
  Camera* camera = canvas && canvas->worldCamera ? canvas->worldCamera.Get() : Camera::Main();
  if (!camera) camera = Camera::UI();
  if (!camera) return false;
  Vec3 screen = camera->WorldToScreenPoint(world);
  *out = {screen.x, screen.y};
  return true;
}

}  // namespace engine
