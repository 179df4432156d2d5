// Tweens of a scene object's local position: moves along all or one axis, and the shake.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_internal.h"

namespace engine {
namespace {

// The setter rereads the whole position and replaces one component, so an X and a Y tween on the
// same object can run together without undoing each other. Both lambdas hold a raw pointer, which
// relies on the object also being the tween's target: the tween dies with it and neither is called
// again.
Tween MoveAxis(const char* caller, SceneObject* object, int axis, float end, float duration) {
  if (!object) {
    Log::Error(std::string(caller) + ": no scene object given; no tween made");
    return {};
  }
  auto get = [object, axis] {
    Vec3 p = object->LocalPosition();
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
  };
  auto set = [object, axis](float v) {
    Vec3 p = object->LocalPosition();
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
    object->SetLocalPosition(p);
  };
  return TweenFloat(object, get, set, end, duration);
}

// Oscillates the local position through random waypoints around the start, back to the start.
class ShakeDriver final : public tween_internal::Driver {
 public:
  ShakeDriver(SceneObject* object, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
              bool fadeOut)
      : object_(object),
        duration_(duration),
        strength_(strength),
        vibrato_(vibrato),
        randomness_(randomness),
        snapping_(snapping),
        fadeOut_(fadeOut) {}

  // Builds the whole path up front, so Apply draws no random numbers and the same progress gives
  // the same offset.
  void Capture(std::mt19937& rng) override {
    start_ = object_->LocalPosition();
    // A vibrato of 10 over 0.5 seconds gives 5 shakes; over 0.04 seconds the product rounds to 0
    // and is raised to 1.
    int shakes = std::max(1, static_cast<int>(std::lround(vibrato_ * duration_)));
    std::uniform_real_distribution<float> full(0.0f, 360.0f);
    std::uniform_real_distribution<float> turn(-randomness_, randomness_);
    std::uniform_real_distribution<float> depth(-1.0f, 1.0f);
    constexpr float kDegrees = 3.14159265358979f / 180.0f;
    waypoints_.assign(1, Vec3{});
    float angle = full(rng);
    for (int i = 1; i <= shakes; ++i) {
      // Half a turn plus a random deviation throws the next shake back across the start: after 30
      // degrees with randomness 90 it lies between 120 and 300. Randomness 0 keeps the x and y
      // offsets on one line.
      if (i > 1) angle += 180.0f + turn(rng);
      // With 5 shakes the divisor is 6, so the scale falls from 5/6 to 1/6 and the closing zero
      // waypoint finishes the fade.
      float scale = fadeOut_ ? 1.0f - static_cast<float>(i) / static_cast<float>(shakes + 1) : 1.0f;
      waypoints_.push_back(Vec3{std::cos(angle * kDegrees) * strength_.x * scale,
                                std::sin(angle * kDegrees) * strength_.y * scale, depth(rng) * strength_.z * scale});
    }
    waypoints_.push_back(Vec3{});
  }

  void Apply(float progress) override {
    // The end writes the captured start unrounded, so not even snapping leaves an offset behind.
    if (progress >= 1.0f || waypoints_.size() < 2) {
      object_->SetLocalPosition(start_);
      return;
    }
    float along = std::max(0.0f, progress) * static_cast<float>(waypoints_.size() - 1);
    // Five shakes make 7 waypoints and 6 segments, so progress 0.5 lands on waypoint 3. Progress
    // just below 1 may round up to the last index, and the clamp keeps segment + 1 inside the
    // vector.
    size_t segment = std::min(static_cast<size_t>(along), waypoints_.size() - 2);
    Vec3 p = start_ + Lerp(waypoints_[segment], waypoints_[segment + 1], along - static_cast<float>(segment));
    // Snapping rounds the resulting local position, not the offset from the start.
    if (snapping_) p = Vec3{std::round(p.x), std::round(p.y), std::round(p.z)};
    object_->SetLocalPosition(p);
  }

 private:
  SceneObject* object_;
  float duration_;
  Vec3 strength_;
  int vibrato_;
  float randomness_;
  bool snapping_;
  bool fadeOut_;
  Vec3 start_;
  std::vector<Vec3> waypoints_;  // offsets from the start; the first and last are zero
};

}  // namespace

Tween DoLocalMove(SceneObject* object, Vec3 end, float duration) {
  if (!object) {
    Log::Error("DoLocalMove: no scene object given; no tween made");
    return {};
  }
  return TweenVec3(
      object, [object] { return object->LocalPosition(); }, [object](Vec3 p) { object->SetLocalPosition(p); }, end,
      duration);
}

Tween DoLocalMoveX(SceneObject* object, float end, float duration) {
  return MoveAxis("DoLocalMoveX", object, 0, end, duration);
}

Tween DoLocalMoveY(SceneObject* object, float end, float duration) {
  return MoveAxis("DoLocalMoveY", object, 1, end, duration);
}

Tween DoLocalMoveZ(SceneObject* object, float end, float duration) {
  return MoveAxis("DoLocalMoveZ", object, 2, end, duration);
}

Tween DoShakePosition(SceneObject* object, float duration, Vec3 strength, int vibrato, float randomness,
                      bool snapping, bool fadeOut) {
  if (!object) {
    Log::Error("DoShakePosition: no scene object given; no tween made");
    return {};
  }
  if (vibrato < 1) {
    Log::Warning("DoShakePosition: vibrato " + std::to_string(vibrato) + " is below 1; using 1");
    vibrato = 1;
  }
  float safeDuration = duration >= 0 ? duration : 0;
  // The distribution in Capture needs its lower bound not to exceed its upper one, so a negative
  // value becomes 0; 180 already reaches every direction.
  randomness = randomness >= 0 ? std::min(randomness, 180.0f) : 0.0f;
  return tween_internal::MakeTween(
      "DoShakePosition", object,
      std::make_unique<ShakeDriver>(object, safeDuration, strength, vibrato, randomness, snapping, fadeOut), duration,
      Ease::Linear);
}

}  // namespace engine
