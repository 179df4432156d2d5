#include "engine/runtime/runtime.h"

#include <cassert>

#include "engine/asset/asset_system.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/fx/effect_components.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_components.h"

namespace engine {
namespace {
Runtime* g_runtime = nullptr;
}  // namespace

RuntimeOptions::RuntimeOptions() = default;
RuntimeOptions::~RuntimeOptions() = default;
RuntimeOptions::RuntimeOptions(RuntimeOptions&&) noexcept = default;
RuntimeOptions& RuntimeOptions::operator=(RuntimeOptions&&) noexcept = default;

Runtime::Runtime(RuntimeOptions options) {
  assert(!g_runtime && "only one engine runtime may exist at a time");
  g_runtime = this;
  clock_ = std::make_unique<Clock>();
  platform_ = options.platform ? std::move(options.platform) : MakeDefaultPlatform();
  mixer_ = options.mixer ? std::move(options.mixer) : MakeHeadlessMixer();
  randomSeed_ = options.randomSeed;
  assets_ = std::make_unique<AssetSystem>();
  input_ = std::make_unique<Input>();
  routines_ = std::make_unique<RoutineScheduler>();
  tweens_ = std::make_unique<TweenManager>();
  physics_ = std::make_unique<PhysicsWorld>();
  world_ = std::make_unique<World>();
  // Scene and template files name the engine's own components; registering twice is harmless.
  RegisterUIComponents();
  RegisterAudioComponents();
  RegisterPhysicsComponents();
  RegisterEffectComponents();
}

Runtime::~Runtime() {
  // The scene goes first, while the runtime is still whole: its components may still talk to the
  // subsystems and the singletons (and reach the world through Get()) while they are told. Then
  // the singletons, which may still release assets and objects, then the subsystems.
  world_->Clear();
  slots_.Clear();
  world_.reset();
  tweens_.reset();
  routines_.reset();
  assets_.reset();
  mixer_.reset();
  g_runtime = nullptr;
}

Runtime& Runtime::Get() {
  assert(g_runtime && "no engine runtime is alive");
  return *g_runtime;
}

bool Runtime::Exists() { return g_runtime != nullptr; }

InstanceSlots& Runtime::CurrentSlots() {
  if (g_runtime) return g_runtime->slots_;
  static InstanceSlots* const fallback = new InstanceSlots();
  return *fallback;
}

void Runtime::Frame(float dt) {
  // Memory of objects destroyed at once from any callback of the frame is released at its end.
  World::TreeLock lock(*world_);
  clock_->Advance(dt);
  assets_->Tick();
  EventSystem::ProcessCurrent(*input_);
  world_->RunUpdate();
  routines_->Tick();
  tweens_->Tick(clock_->DeltaTime(), clock_->UnscaledDeltaTime());
  // Physics steps on game time: it stands while the game's time does.
  fixedAccumulator_ += clock_->DeltaTime();
  // Float frame lengths never sum exactly: a step this close to due is due, or a 144 Hz second
  // would hold 49 steps.
  constexpr float kStepTolerance = 1e-6f;
  while (fixedAccumulator_ + kStepTolerance >= kFixedStep) {
    fixedAccumulator_ -= kFixedStep;
    world_->RunFixedUpdate();
    physics_->Step(kFixedStep);
  }
  world_->FlushDestroys();
  mixer_->Tick(dt);
  // Windows changed after the canvases last refreshed (by tweens, routines, physics) are laid
  // out before they are drawn.
  Canvas::RefreshAll();
  if (renderer_) renderer_();
  input_->EndFrame();
}

}  // namespace engine
