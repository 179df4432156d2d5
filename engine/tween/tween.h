#pragma once
// Tweens: values driven from their start to an end over time (fades, colour changes, local moves,
// position shake), grouped into sequences, advanced by the engine clock once per frame.
//
// A tween reads its start value when it starts (after its delay), plays, fires OnComplete once
// when it completes and is then gone. A tween whose target object is destroyed is killed silently.
// Callbacks may create and kill tweens, the running one included.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;

/// Easing curves; tweens default to OutQuad, sequences and shakes to Linear.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack, InOutSine };

/// How a looping tween repeats: from its start each time, or forwards and backwards in turn.
enum class LoopType { Restart, Yoyo };

/// The eased progress of t (0–1) along the curve; 0 gives 0 and 1 gives 1.
float EaseValue(Ease ease, float t);

/// A cheap copyable handle to a tween or sequence. Every call is safe on a null, finished or
/// killed tween and then does nothing. Settings (delay, ease, loops) are meant to be made before
/// the first frame of the tween; a tween inside a sequence is controlled through the sequence.
class Tween {
 public:
  Tween() = default;

  /// Calls fn once when the whole tween completes (never for endless loops; never when killed
  /// without completing or when its target is destroyed). Replaces an earlier callback.
  Tween& OnComplete(std::function<void()> fn);
  /// Waits this many seconds before starting (and before reading the start value).
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  /// Plays loops times in all (-1: endlessly).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  /// Advances in real time, also while the game's time stands (Clock::SetTimeScale): for a
  /// window's own motion over a stopped game.
  Tween& SetUnscaled();

  /// Stops advancing; the value stays where it is.
  void Pause();
  /// Resumes a paused tween.
  void Play();
  /// Puts a started tween back to its start values and plays it from the beginning, waiting its
  /// delay again when includeDelay. The start values read at its first start are kept.
  void Restart(bool includeDelay = true);
  /// Removes the tween. With complete, a finite tween first jumps to its end values and fires
  /// OnComplete; an endless one is simply removed.
  void Kill(bool complete = false);

  /// Whether the tween still exists (not completed, killed or orphaned by its target).
  bool IsActive() const;
  /// Active and not paused.
  bool IsPlaying() const;
  /// Seconds played since the start, delay excluded, loops included.
  float Elapsed() const;

  /// The tween's run-unique id (0 for a null handle).
  int Id() const { return id_; }
  bool operator==(const Tween&) const = default;

 protected:
  explicit Tween(int id) : id_(id) {}

 private:
  friend struct TweenAccess;
  int id_ = 0;
};

/// A timeline of tweens, intervals and callbacks. Append places a tween after everything so far;
/// Join runs it alongside the item appended last. A tween put in a sequence must be fresh (not
/// yet advanced, not in another sequence); the sequence must not have started.
class Sequence : public Tween {
 public:
  Sequence() = default;

  Sequence& Append(Tween tween);
  Sequence& Join(Tween tween);
  Sequence& AppendInterval(float seconds);
  /// Calls fn when the timeline reaches this point (each pass of a loop; not when running backwards).
  Sequence& AppendCallback(std::function<void()> fn);

  Sequence& OnComplete(std::function<void()> fn);
  Sequence& SetDelay(float seconds);
  Sequence& SetEase(Ease ease);
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart);
  Sequence& SetUnscaled();

  /// Length of one pass of the timeline in seconds.
  float Duration() const;

 private:
  friend struct TweenAccess;
  explicit Sequence(int id) : Tween(id) {}
};

/// Tweens a float from get() at the start to end. target (may be null) owns the value: when it is
/// destroyed the tween dies silently, and get/set are not called again.
Tween TweenFloat(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration);
Tween TweenVec3(Ref<Object> target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                float duration);
Tween TweenColor(Ref<Object> target, std::function<Color()> get, std::function<void(Color)> set, Color end,
                 float duration);

/// Moves the object's local position to end.
Tween DoLocalMove(SceneObject* object, Vec3 end, float duration);
/// Moves one axis of the local position; the other two are left to whoever else moves them.
Tween DoLocalMoveX(SceneObject* object, float end, float duration);
Tween DoLocalMoveY(SceneObject* object, float end, float duration);
Tween DoLocalMoveZ(SceneObject* object, float end, float duration);

/// Shakes the local position around its start: vibrato shakes per second in directions that turn
/// by up to randomness degrees from the opposite of the last one, each axis within strength;
/// snapping rounds to whole units, fadeOut decays the strength to 0. Ends exactly at the start.
Tween DoShakePosition(SceneObject* object, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                      bool snapping = false, bool fadeOut = true);

/// A new, empty sequence; it starts on the next frame once filled.
Sequence NewSequence();

/// Kills every tween whose target is this object (those inside sequences too).
void KillTweensOf(Object* target, bool complete = false);
/// Pauses every top-level tween whose target is this object.
void PauseTweensOf(Object* target);
/// Resumes every top-level tween whose target is this object.
void PlayTweensOf(Object* target);
/// Restarts every top-level tween whose target is this object (see Tween::Restart).
void RestartTweensOf(Object* target, bool includeDelay = true);

/// Owns and drives every tween of the runtime (reached through Runtime::Tweens()).
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  /// Advances every running tween by dt seconds of game time, or unscaledDt of real time for those
  /// set so (the same when not given). Called once per frame after the routines. Tweens made
  /// during the call start advancing on the next one.
  void Tick(float dt, float unscaledDt);
  void Tick(float dt) { Tick(dt, dt); }
  /// Reseeds the generator that shakes draw their directions from (fixed seed by default).
  void SetRandomSeed(uint32_t seed);
  /// Number of live tweens and sequences (those inside sequences included).
  size_t ActiveCount() const;

 private:
  friend struct TweenAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
