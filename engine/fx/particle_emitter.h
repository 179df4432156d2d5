#pragma once
// Particle emitters: particles born over time and in bursts, flying off from the object, living
// a fixed time and changing colour and size as they age. The simulation runs on the engine clock
// with the emitter's own seeded random numbers, so every play of an emitter is the same.
//
// Playing: an emission cycle of `duration` seconds (repeated when looping). Stopping ends the
// emission; the particles alive live on. When the emission has ended and the last particle has
// died, onStopped fires, once per play. An emitter with playOnAwake restarts (cleared, from the
// start of its cycle) whenever its object becomes active, which is what a pooled effect needs.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// Where particles live: in the emitter's local space (they move with it) or in world space.
enum class ParticleSpace { Local = 0, World = 1 };
const rec::TypeDesc& DescribeEnum(ParticleSpace*);

/// count particles at time seconds into each emission cycle.
struct ParticleBurst {
  float time = 0;
  int32_t count = 10;

  static const rec::TypeDesc& Describe();
};

/// One colour of a gradient, at a fraction of the way through a particle's life.
struct GradientKey {
  float time = 0;
  Color color = Color::White();

  static const rec::TypeDesc& Describe();
};

class ParticleEmitter final : public Graphic {
  NOLT_COMPONENT("ParticleEmitter")
 public:
  ParticleEmitter();

  // --- Playback -------------------------------------------------------------------------------
  /// Seconds of one emission cycle.
  float duration = 1;
  bool loop = false;
  /// Restart whenever the object becomes active.
  bool playOnAwake = true;
  /// Seed of the emitter's random numbers, taken again at every play.
  uint32_t randomSeed = 1;
  /// Particles alive at most; further births are skipped.
  int32_t maxParticles = 1000;

  // --- Birth (lengths in the units of the simulation space) -----------------------------------
  float startLifetime = 1;
  float startSpeed = 1;
  float startSize = 0.1f;
  Color startColor = Color::White();
  /// Particles per second while emitting.
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  /// Particles are born within a circle of this radius around the object.
  float shapeRadius = 0;
  /// Degrees of the fan they fly off in, centred on the object's up (+y); 360: every way.
  float spreadAngle = 360;
  /// Downward acceleration, units per second squared.
  float gravity = 0;
  ParticleSpace simulationSpace = ParticleSpace::Local;

  // --- Over a particle's life -----------------------------------------------------------------
  /// Multiplies the start colour as the particle ages; empty: no change.
  std::vector<GradientKey> colorOverLifetime;
  /// Size at the end of a particle's life as a part of its start size (linear in between).
  float endSizeScale = 1;
  /// Drawn for each particle, tinted by its colour; null: a round dot.
  Ref<Sprite> sprite;

  /// Fires when a play has ended and its last particle has died.
  UIEvent<> onStopped;

  /// Starts a play from the start of the cycle when stopped (the particles alive stay);
  /// nothing while playing.
  void Play();
  /// Ends the emission; with clear, the particles go at once too.
  void Stop(bool clear = false);
  /// Removes every particle.
  void Clear() { particles_.clear(); }
  /// Clear, then play from the start of the cycle.
  void Restart();
  /// Whether the emission is running.
  bool IsEmitting() const { return emitting_; }
  /// Emitting, or particles still alive.
  bool IsAlive() const { return emitting_ || !particles_.empty(); }
  /// Seconds into the current emission cycle.
  float CycleTime() const { return cycleTime_; }

  struct Particle {
    Vec3 position;  // in the simulation space
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0;
  };
  const std::vector<Particle>& Particles() const { return particles_; }
  size_t ParticleCount() const { return particles_.size(); }
  /// A particle's place in world units, colour and size (world units) now.
  Vec3 WorldPosition(const Particle& p) const;
  Color ColorOf(const Particle& p) const;
  float WorldSize(const Particle& p) const;

  /// Advances the simulation by dt seconds; Update does it with the frame time.
  void Simulate(float dt);

  /// The fields scene and template files set, the graphic's first.
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Emit(float from, float to);
  void Spawn(int count);
  float Random01();

  std::vector<Particle> particles_;
  std::mt19937 random_;
  bool emitting_ = false;
  bool stopPending_ = false;  // a play ended and onStopped has not fired yet
  float cycleTime_ = 0;
  float rateCarry_ = 0;  // part of a particle owed by the rate
};

}  // namespace engine
