/*
 * Simulates particles and tells where each one is, its colour and its size. Update cuts the frame
 * time into pieces for Simulate, which ages and moves the living particles, drops the expired,
 * then lets Emit work out the births due in that stretch of the cycle and Spawn create them. Play
 * seeds the random numbers and resets the cycle, so the order in which Spawn draws them is part of
 * how an effect looks. Positions stay in the simulation space and are turned into world units only
 * on request.
 */
#include "engine/fx/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/runtime/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/record/record.h"

namespace engine {
namespace {

constexpr float kRadians = 3.14159265358979f / 180.0f;
// Shorter cycles are taken as this long, so a zero duration cannot spin the emission.
constexpr float kMinDuration = 0.01f;
// A frame longer than this is simulated in pieces of it (the emission keeps its cadence).
constexpr float kMaxPiece = 0.1f;

Color Evaluate(const std::vector<GradientKey>& keys, float t) {
  if (keys.empty()) return Color::White();
  if (t <= keys.front().time) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    const GradientKey& a = keys[i - 1];
    const GradientKey& b = keys[i];
    // Two keys at the same time make a hard step; the test keeps their zero distance out of the
    // division.
    if (t <= b.time) return b.time > a.time ? Lerp(a.color, b.color, (t - a.time) / (b.time - a.time)) : b.color;
  }
  return keys.back().color;
}

}  // namespace

const rec::TypeDesc& DescribeEnum(ParticleSpace*) {
  static const rec::TypeDesc& d = rec::EnumBuilder<ParticleSpace>("ParticleSpace")
                                      .Value("Local", ParticleSpace::Local)
                                      .Value("World", ParticleSpace::World)
                                      .Build();
  return d;
}

const rec::TypeDesc& ParticleBurst::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<ParticleBurst>("ParticleBurst")
                                      .Field("time", &ParticleBurst::time)
                                      .Field("count", &ParticleBurst::count)
                                      .Build();
  return d;
}

const rec::TypeDesc& GradientKey::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<GradientKey>("GradientKey")
                                      .Field("time", &GradientKey::time)
                                      .Field("color", &GradientKey::color)
                                      .Build();
  return d;
}

ParticleEmitter::ParticleEmitter() { raycastTarget = false; }

void ParticleEmitter::Play() {
  if (emitting_) return;
  random_.seed(randomSeed);
  emitting_ = true;
  // Set at the start of a play, not at its end, so that Simulate can report the end however it
  // comes: by the cycle running out or by Stop.
  stopPending_ = true;
  cycleTime_ = 0;
  rateCarry_ = 0;
}

void ParticleEmitter::Stop(bool clear) {
  emitting_ = false;
  if (clear) Clear();
}

void ParticleEmitter::Restart() {
  Stop(true);
  Play();
}

void ParticleEmitter::OnEnable() {
  if (playOnAwake) Restart();
}

void ParticleEmitter::Update() {
  float dt = Runtime::Exists() ? Runtime::Get().GetClock().DeltaTime() : 0;
  // A frame of 0.25 s runs as 0.1, 0.1 and about 0.05. The last call is made even with nothing
  // left, so an emitter stopped and cleared still gets its onStopped while the clock stands still.
  while (dt > kMaxPiece) {
    Simulate(kMaxPiece);
    dt -= kMaxPiece;
  }
  Simulate(dt);
}

// Keeps the top 24 of the generator's 32 bits, as many as a float holds exactly, so the result can
// be 0 but never rounds up to 1.
float ParticleEmitter::Random01() { return static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f); }

void ParticleEmitter::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Velocity changes before position, so gravity already acts on this step's move. Births come
  // later in the call, so a new particle keeps age 0 and its birthplace until the next step.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position = p.position + p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  float cycle = std::max(duration, kMinDuration);
  float left = dt;
  while (emitting_ && left > 0) {
    // A step that crosses the end of a cycle is split there. With a cycle of 1 s, 0.95 s gone and
    // a step of 0.1 s, Emit gets 0.95 to 1 and, when looping, then 0 to 0.05.
    float span = std::min(left, cycle - cycleTime_);
    Emit(cycleTime_, cycleTime_ + span);
    cycleTime_ += span;
    left -= span;
    if (cycleTime_ < cycle) break;
    if (loop) {
      cycleTime_ = 0;
    } else {
      emitting_ = false;
    }
  }
  if (stopPending_ && !IsAlive()) {
    // Last: a handler may release or destroy the emitter's object.
    stopPending_ = false;
    onStopped.Invoke();
  }
}

void ParticleEmitter::Emit(float from, float to) {
  for (const ParticleBurst& burst : bursts) {
    // The range includes its start but not its end, so a burst on the border of two steps fires in
    // the later one only, and a burst at 0 fires as each cycle begins.
    if (burst.time >= from && burst.time < to) Spawn(burst.count);
  }
  // The fraction is carried over, or low rates would never emit: at 25 per second a step of 0.1 s
  // owes 2.5, so 2 are born and 0.5 waits for the next step.
  rateCarry_ += std::max(rateOverTime, 0.0f) * (to - from);
  auto due = static_cast<int>(rateCarry_);
  rateCarry_ -= static_cast<float>(due);
  Spawn(due);
}

void ParticleEmitter::Spawn(int count) {
  const SceneObject* so = GetSceneObject();
  Affine2D world = so->WorldMatrix();
  // In world space the object's rotation has to be built in at birth. In local space it stays 0,
  // because WorldPosition applies the whole matrix later and would turn the particle twice.
  float turn = simulationSpace == ParticleSpace::World ? world.RotationDegrees() * kRadians : 0;
  for (int i = 0; i < count && particles_.size() < static_cast<size_t>(std::max(maxParticles, 0)); ++i) {
    // The square root spreads births evenly over the disc; a plain random radius would crowd them
    // at the centre.
    float r = shapeRadius * std::sqrt(Random01());
    float around = Random01() * 2 * 3.14159265358979f;
    // Up is 90 degrees and the fan opens half to each side: a spread of 60 gives headings from 60
    // to 120 before the turn.
    float heading = 90 * kRadians + (Random01() - 0.5f) * std::clamp(spreadAngle, 0.0f, 360.0f) * kRadians + turn;
    Vec3 place{r * std::cos(around + turn), r * std::sin(around + turn), 0};
    Particle p;
    p.position = simulationSpace == ParticleSpace::World ? Vec3{world.tx, world.ty, world.tz} + place : place;
    p.velocity = Vec3{std::cos(heading), std::sin(heading), 0} * startSpeed;
    p.lifetime = std::max(startLifetime, 0.0f);
    p.size = startSize;
    particles_.push_back(p);
  }
}

Vec3 ParticleEmitter::WorldPosition(const Particle& p) const {
  return simulationSpace == ParticleSpace::World ? p.position : GetSceneObject()->WorldMatrix().Apply(p.position);
}

Color ParticleEmitter::ColorOf(const Particle& p) const {
  // A particle born with no lifetime exists until the next Simulate; it counts as fully aged here
  // rather than dividing by zero.
  float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
  return startColor * Evaluate(colorOverLifetime, t) * color;
}

float ParticleEmitter::WorldSize(const Particle& p) const {
  float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
  float size = p.size * Lerp(1, endSizeScale, t);
  return simulationSpace == ParticleSpace::World ? size : size * GetSceneObject()->WorldMatrix().Scale2D().y;
}

const rec::TypeDesc& ParticleEmitter::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<ParticleEmitter>("ParticleEmitter")
                                      .Base(Graphic::Describe())
                                      .Field("duration", &ParticleEmitter::duration)
                                      .Field("loop", &ParticleEmitter::loop)
                                      .Field("playOnAwake", &ParticleEmitter::playOnAwake)
                                      .Field("randomSeed", &ParticleEmitter::randomSeed)
                                      .Field("maxParticles", &ParticleEmitter::maxParticles)
                                      .Field("startLifetime", &ParticleEmitter::startLifetime)
                                      .Field("startSpeed", &ParticleEmitter::startSpeed)
                                      .Field("startSize", &ParticleEmitter::startSize)
                                      .Field("startColor", &ParticleEmitter::startColor)
                                      .Field("rateOverTime", &ParticleEmitter::rateOverTime)
                                      .Field("bursts", &ParticleEmitter::bursts)
                                      .Field("shapeRadius", &ParticleEmitter::shapeRadius)
                                      .Field("spreadAngle", &ParticleEmitter::spreadAngle)
                                      .Field("gravity", &ParticleEmitter::gravity)
                                      .Field("simulationSpace", &ParticleEmitter::simulationSpace)
                                      .Field("colorOverLifetime", &ParticleEmitter::colorOverLifetime)
                                      .Field("endSizeScale", &ParticleEmitter::endSizeScale)
                                      .Field("sprite", &ParticleEmitter::sprite)
                                      .Build();
  return d;
}

}  // namespace engine
