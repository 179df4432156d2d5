#pragma once
// The running engine: one clock, one scene, and the subsystems a frame drives, in frame order:
// completed asset loads → input and pointer notices → Update → routines → tweens →
// fixed steps (FixedUpdate, then the physics step with its trigger notices) → deferred destroys → render.
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/runtime/instance_slots.h"

namespace engine {

class Clock;
class World;
class Input;
class RoutineScheduler;
class TweenManager;
class AudioMixer;
class AssetSystem;
class PhysicsWorld;
class Platform;

struct RuntimeOptions {
  RuntimeOptions();
  ~RuntimeOptions();
  RuntimeOptions(RuntimeOptions&&) noexcept;
  RuntimeOptions& operator=(RuntimeOptions&&) noexcept;
  /// The audio back end; null: the headless mixer (tracks playback time from clip lengths).
  std::unique_ptr<AudioMixer> mixer;
  /// The platform services; null: the default desktop services (XDG folders, in-process clipboard).
  std::unique_ptr<Platform> platform;
  /// Seed of the run's shared random source, so a run can repeat; unset: the system's entropy.
  std::optional<uint32_t> randomSeed;
};

/// One engine instance. Exactly one exists at a time; components reach it through Get().
/// It owns the instance slots behind the framework's singletons: they are made on first use while
/// it lives and destroyed with it, after the scene and before the subsystems, the last made first.
class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The live runtime. Calling it with none alive is a programming error.
  static Runtime& Get();
  static bool Exists();

  Clock& GetClock() { return *clock_; }
  World& GetWorld() { return *world_; }
  Input& GetInput() { return *input_; }
  RoutineScheduler& Routines() { return *routines_; }
  TweenManager& Tweens() { return *tweens_; }
  AudioMixer& Mixer() { return *mixer_; }
  AssetSystem& Assets() { return *assets_; }
  PhysicsWorld& Physics() { return *physics_; }
  Platform& GetPlatform() { return *platform_; }
  /// The seed the run's shared random source starts from; unset: the system's entropy.
  std::optional<uint32_t> RandomSeed() const { return randomSeed_; }
  /// The objects made once per runtime (the framework's singletons and their state).
  InstanceSlots& Slots() { return slots_; }

  /// The live runtime's slots; with none alive, the process's fallback slots, which are never
  /// destroyed (so code run outside any runtime, such as a tool, still reaches its singletons, and
  /// their state then lasts until the process ends).
  static InstanceSlots& CurrentSlots();

  /// Runs one frame of dt seconds in frame order.
  void Frame(float dt);
  /// Called at the end of each frame to draw it (set by the desktop front end).
  void SetRenderer(std::function<void()> renderer) { renderer_ = std::move(renderer); }

  /// Length of one fixed step (50 per second).
  static constexpr float kFixedStep = 1.0f / 50.0f;

 private:
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<AudioMixer> mixer_;
  std::unique_ptr<AssetSystem> assets_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<PhysicsWorld> physics_;  // outlives the scene: colliders leave it as they go
  std::unique_ptr<World> world_;
  InstanceSlots slots_;
  std::optional<uint32_t> randomSeed_;
  std::function<void()> renderer_;
  float fixedAccumulator_ = 0;
};

}  // namespace engine
