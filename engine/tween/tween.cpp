/*
 * Keeps tweens and sequences in a table by id and moves them along their timelines each frame.
 * Handles hold just an id, which is looked up on each call, so a stale handle finds nothing. Tick
 * advances the clocks of top-level tweens and passes the new time to Goto, which captures start
 * values, applies progress and fires completion; for a sequence it moves the content, which calls
 * Goto on the children in turn. User callbacks can run inside these walks, so killing only marks a
 * state, and the memory is released once the busy counter is back at 0.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tween_internal.h"

namespace engine {

using tween_internal::Driver;

namespace {

// Length of an endless tween; comparing a full duration with it tells finite tweens from endless
// ones.
constexpr double kForever = std::numeric_limits<double>::infinity();
constexpr uint32_t kDefaultSeed = 20240617u;
// Frame times are sums of float frame lengths; a tween this close to its end has reached it.
constexpr double kTimeTolerance = 1e-5;
// Before the start of a tween's timeline (its lastTime or a sequence's content position).
constexpr double kBeforeStart = -1.0;

// Process-wide, so a handle from an earlier runtime never names a tween of a later one.
int g_nextTweenId = 1;

constexpr int64_t kMaxPassesPerStep = 1000;  // a sequence skips passes beyond this in one step

}  // namespace

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kPi = 3.14159265358979f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      // The two halves meet at 0.5; for t = 0.75 the second gives 1 - 0.5 * 0.5 / 2 = 0.875.
      return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) * (2 - 2 * t) / 2;
    // Overshoots before settling: t = 0.5 gives about 1.088, so setters receive values beyond the
    // end. At t = 0 the terms cancel to 0.
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
  }
  return t;
}

namespace tween_internal {

// One step of a sequence's timeline: a tween or a callback placed at a time.
struct Item {
  // 0 marks a callback item; ids handed out start at 1.
  int tween = 0;
  std::function<void()> callback;
  double start = 0;
};

// State of one tween or sequence. Top-level ones run on their own clock in time; a child's clock
// stands still and its position is found in lastTime, set by the sequence that holds it.
struct TweenState {
  int id = 0;
  bool isSequence = false;
  bool hasTarget = false;
  Ref<Object> target;
  std::unique_ptr<Driver> driver;  // value tweens only
  double duration = 0;             // one pass; a sequence's grows as it is filled
  double delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  std::function<void()> onComplete;

  double time = 0;               // clock of a top-level tween, delay included
  double lastTime = kBeforeStart;  // where the timeline was last evaluated
  bool started = false;          // start values read
  bool playing = true;
  bool unscaled = false;  // advances in real time
  bool killed = false;
  int parent = 0;  // the sequence holding it

  std::vector<Item> items;
  double lastInsert = 0;  // where Join places the next tween
  int64_t loop = 0;       // current pass of a sequence
  // Position inside the current pass after ease and yoyo, unlike lastTime, which counts delay and
  // all passes.
  double contentPos = kBeforeStart;

  double FullDuration() const {
    // A sequence without length ends right after its delay, even when set to loop endlessly;
    // multiplying by its loops would say nothing useful.
    if (isSequence && duration <= 0) return delay;
    // Delay counts once, not per pass: delay 0.5, duration 1 and 2 loops make 2.5 seconds.
    return loops < 0 ? kForever : delay + duration * loops;
  }
  bool Advanced() const { return time > 0 || lastTime >= 0; }
};

}  // namespace tween_internal

using tween_internal::Item;
using tween_internal::TweenState;

struct TweenManager::Impl {
  // States are held by pointer, so a reference to one stays valid when a callback creates tweens
  // and the table grows.
  std::unordered_map<int, std::unique_ptr<TweenState>> states;
  std::vector<int> order;   // creation order; killed ids are swept out
  std::vector<int> tickIds;  // reused by every tick
  std::mt19937 rng{kDefaultSeed};
  int busy = 0;  // ticks and completions in progress; killed states are freed at 0
  bool sweepPending = false;

  // Killed states count as absent even while their memory is still held, so a handle goes dead at
  // the moment of the kill.
  TweenState* Find(int id) const {
    if (id == 0) return nullptr;
    auto it = states.find(id);
    return it == states.end() || it->second->killed ? nullptr : it->second.get();
  }

  TweenState& Create() {
    auto owned = std::make_unique<TweenState>();
    TweenState& s = *owned;
    s.id = g_nextTweenId++;
    states.emplace(s.id, std::move(owned));
    order.push_back(s.id);
    return s;
  }

  void Release() {
    // Only the outermost operation sweeps; an inner Kill or Restart called from a callback must
    // not free states the outer walk still uses. Every increment of busy needs its matching
    // Release.
    if (--busy == 0 && sweepPending) Sweep();
  }

  void Sweep() {
    sweepPending = false;
    std::erase_if(order, [&](int id) { return !Find(id); });
    std::erase_if(states, [](const auto& kv) { return kv.second->killed; });
  }

  // Removes the tween (and what it holds) without callbacks.
  void MarkKilled(TweenState& s) {
    if (s.killed) return;
    s.killed = true;
    sweepPending = true;
    // Children go down with their sequence. Callback items have id 0, for which Find returns null.
    for (const Item& item : s.items) {
      if (TweenState* child = Find(item.tween)) MarkKilled(*child);
    }
  }

  void Kill(TweenState& s, bool complete) {
    ++busy;
    // A child is not jumped to its end, because its position belongs to the sequence; it is just
    // removed, and the sequence's length stays as it was.
    if (complete && !s.parent && s.FullDuration() < kForever) {
      s.time = s.FullDuration();
      Goto(s, s.time);
    }
    // Runs whatever OnComplete did, so a Restart from that callback does not keep the tween alive
    // here.
    MarkKilled(s);
    Release();
  }

  void Restart(TweenState& s, bool includeDelay) {
    ++busy;
    // Going before the start puts the start values back and clears the completed position, so
    // OnComplete can fire again. The started flag stays set, which is why the values are not
    // captured anew.
    Goto(s, kBeforeStart);
    // Skipping the delay means setting the clock to its end: with a delay of 2 the next tick
    // continues from 2.
    s.time = includeDelay ? 0 : s.delay;
    s.playing = true;
    Release();
  }

  // Progress of a value tween at local time (after its delay), eased.
  float Progress(const TweenState& s, double local) const {
    if (s.duration <= 0) return EaseValue(s.ease, 1);
    double total = s.loops < 0 ? kForever : s.duration * s.loops;
    double loopIndex, pos;
    // The end needs its own case. With duration 2 and 3 loops, local 6 would otherwise floor to
    // pass 3 at position 0, the start of a pass that does not exist, instead of the end of pass 2.
    if (local >= total) {
      loopIndex = s.loops - 1;
      pos = s.duration;
    } else {
      loopIndex = std::floor(local / s.duration);
      pos = local - loopIndex * s.duration;
    }
    double raw = pos / s.duration;
    // Odd passes run backwards, so a yoyo tween with 2 loops finishes on pass 1 with raw 0, back
    // at its start value.
    if (s.loopType == LoopType::Yoyo && std::fmod(loopIndex, 2.0) == 1.0) raw = 1 - raw;
    return EaseValue(s.ease, static_cast<float>(raw));
  }

  // Where a sequence's pass `loop` at pos seconds puts its content (its ease and yoyo applied).
  double ContentAt(const TweenState& s, int64_t loop, double pos) const {
    double raw = pos / s.duration;
    if (s.loopType == LoopType::Yoyo && loop % 2 == 1) raw = 1 - raw;
    // The ease bends the timeline of the whole pass: with InQuad and duration 4, the halfway point
    // at 2 seconds puts the content at 1.
    return s.duration * EaseValue(s.ease, static_cast<float>(raw));
  }

  // Brings the tween to time t of its timeline (delay included; negative: before the start),
  // applying values and firing the callbacks passed on the way.
  void Goto(TweenState& s, double t) {
    if (s.killed) return;
    double full = s.FullDuration();
    double last = s.lastTime;
    bool wasBefore = last < s.delay, isBefore = t < s.delay;
    bool wasAfter = last >= full, isAfter = t >= full;
    // Recorded before the early return, so the position stays current while nothing needs
    // applying.
    s.lastTime = t;
    // Staying on the same side of the timeline changes nothing. This keeps a finished child from
    // applying its end value again on each step and overwriting a later tween of the same value.
    if ((wasBefore && isBefore) || (wasAfter && isAfter)) return;
    // Checked before the getter, setter or completion callback can run, since those may use the
    // destroyed target.
    if (s.hasTarget && !s.target.Get()) {
      MarkKilled(s);
      return;
    }
    // The start value is read when the delay has passed, so it includes changes made while
    // waiting. It is read just once, also across restarts and loops.
    if (!isBefore && !s.started) {
      s.started = true;
      if (s.driver) s.driver->Capture(rng);
      // The getter is user code and may have killed this tween.
      if (s.killed) return;
    }
    if (s.isSequence) {
      GotoSequence(s, isBefore ? kBeforeStart : t - s.delay);
    } else if (s.started) {
      s.driver->Apply(Progress(s, isBefore ? 0 : t - s.delay));
    }
    // Fires only on the step that crosses the end, and not if a setter or an inner callback killed
    // the tween.
    if (s.killed || !isAfter || wasAfter || !s.onComplete) return;
    // Called through a copy, because the callback may replace onComplete and would otherwise
    // destroy the function while it runs.
    std::function<void()> fn = s.onComplete;
    fn();
  }

  void GotoSequence(TweenState& s, double local) {
    // Without a length there are no passes to divide by; the content goes to 0, which fires
    // callbacks placed at 0.
    if (local < 0 || s.duration <= 0) {
      if (local < 0) s.loop = 0;
      MoveContent(s, local < 0 ? kBeforeStart : 0);
      return;
    }
    double total = s.loops < 0 ? kForever : s.duration * s.loops;
    int64_t target;
    double pos;
    if (local >= total) {
      target = s.loops - 1;
      pos = s.duration;
    } else {
      double passes = std::floor(local / s.duration);
      // Converting a double too large for int64_t is undefined, so huge pass counts are capped
      // first.
      target = passes < 9e18 ? static_cast<int64_t>(passes) : INT64_MAX;
      pos = local - passes * s.duration;
    }
    // Back to an earlier pass: the content is rewound and the walk below starts over from pass 0.
    if (s.loop > target) {
      MoveContent(s, kBeforeStart);
      s.loop = 0;
    }
    if (target - s.loop > kMaxPassesPerStep) s.loop = target - kMaxPassesPerStep;
    // Finishes each pass in between so that its callbacks are not lost in a long frame. With
    // duration 2, going from pass 0 to local 5 completes passes 0 and 1, then puts pass 2 at 1.
    while (s.loop < target && !s.killed) {
      MoveContent(s, ContentAt(s, s.loop, s.duration));
      ++s.loop;
      // Rewinding to before the start lets callbacks at 0 fire again in the next pass. A yoyo pass
      // needs no rewind, as it continues from where the last one ended.
      if (s.loopType == LoopType::Restart) MoveContent(s, kBeforeStart);
    }
    MoveContent(s, ContentAt(s, s.loop, pos));
  }

  // Moves a sequence's content to position c: forwards its items in order (callbacks fire),
  // backwards in reverse order so earlier tweens' start values win.
  void MoveContent(TweenState& s, double c) {
    double from = s.contentPos;
    if (c == from || s.killed) return;
    // Set before the walk, so the new position already holds when callbacks run.
    s.contentPos = c;
    bool forward = c > from;
    size_t n = s.items.size();
    // Indexed, not referenced: a callback may (wrongly) try to add items while the walk runs.
    for (size_t k = 0; k < n && !s.killed; ++k) {
      // If one tween moves a value from 0 to 1 and the next from 1 to 2, rewinding in reverse
      // restores 1 first and then 0.
      size_t index = forward ? k : n - 1 - k;
      double start = s.items[index].start;
      if (s.items[index].callback) {
        // The range excludes its start and includes its end: a callback at 2 fires on the step
        // from 1 to 2 and not again from 2 to 3. The before-start position of -1 lets one at 0
        // fire.
        if (forward && from < start && start <= c) {
          std::function<void()> fn = s.items[index].callback;
          fn();
        }
      } else if (TweenState* child = Find(s.items[index].tween)) {
        // A child not yet reached gets a negative time, which Goto takes as before its start.
        Goto(*child, c < 0 ? kBeforeStart : c - start);
      }
    }
  }

  void Tick(float dt, float unscaledDt) {
    // Written as a negated comparison so that NaN is refused too; added to a clock it would stay
    // there for good.
    if (!(dt >= 0) || !(unscaledDt >= 0)) {
      Log::Warning("TweenManager::Tick: frame time " + std::to_string(dt) + " / " + std::to_string(unscaledDt) +
                   " is not a non-negative number; ignored");
      return;
    }
    ++busy;
    // Works on a copy, because callbacks may add to order; tweens created now wait for the next
    // tick.
    tickIds = order;
    for (int id : tickIds) {
      TweenState* s = Find(id);
      // Children are moved by their sequence; ticking them here as well would advance them twice.
      if (!s || s->parent) continue;
      // Comes before the pause check, so a paused tween is also removed once its target is
      // destroyed.
      if (s->hasTarget && !s->target.Get()) {
        MarkKilled(*s);
        continue;
      }
      if (!s->playing) continue;
      s->time += s->unscaled ? unscaledDt : dt;
      double full = s->FullDuration();
      // Summed frame times can stop just short: at 0.999995 of 1 second the tween ends now instead
      // of a frame later.
      if (s->time < full && full - s->time <= kTimeTolerance) s->time = full;
      Goto(*s, s->time);
      // Clock and length are read again after the callbacks: a Restart from OnComplete has set the
      // clock back, and the tween lives on if it has any length left to play.
      if (!s->killed && s->time >= s->FullDuration()) MarkKilled(*s);
    }
    Release();
  }

  bool ContainsInParents(const TweenState& s, int id) const {
    // Starts at s itself, so appending a sequence to itself is caught. Such a loop would make the
    // walks over children recurse without end.
    for (const TweenState* p = &s; p; p = Find(p->parent)) {
      if (p->id == id) return true;
    }
    return false;
  }

  // Places tween into sequence seq: appended after everything, or joined with the last insert.
  void Insert(const char* caller, int seqId, int tweenId, bool join) {
    TweenState* seq = Find(seqId);
    if (!seq) return;
    TweenState* t = Find(tweenId);
    std::string where = std::string("Sequence.") + caller + ": ";
    if (!t) {
      Log::Warning(where + "the tween is null or gone; nothing added");
    } else if (seq->Advanced() || seq->parent) {
      Log::Warning(where + "the sequence has started or is inside another sequence; fill it before that");
    } else if (t->parent || t->Advanced()) {
      Log::Warning(where + "the tween has started or is in a sequence already; nothing added");
    } else if (ContainsInParents(*seq, tweenId)) {
      Log::Warning(where + "a sequence cannot contain itself; nothing added");
    } else {
      // An endless child would make the sequence's own length infinite, and nothing could be
      // appended after it.
      if (t->loops < 0) {
        Log::Warning(where + "an endless tween inside a sequence plays once");
        t->loops = 1;
      }
      // Append A of 2 seconds starts at 0, Join B of 3 also at 0, and the length becomes 3, so the
      // next Append starts at 3.
      double start = join ? seq->lastInsert : seq->duration;
      seq->items.push_back(Item{tweenId, nullptr, start});
      seq->lastInsert = start;
      seq->duration = std::max(seq->duration, start + t->FullDuration());
      t->parent = seqId;
    }
  }

  void Extend(const char* caller, int seqId, double seconds, std::function<void()> callback) {
    TweenState* seq = Find(seqId);
    if (!seq) return;
    if (seq->Advanced() || seq->parent) {
      Log::Warning(std::string("Sequence.") + caller +
                   ": the sequence has started or is inside another sequence; fill it before that");
      return;
    }
    // The interval or callback counts as the last insert, so a Join after it starts where it
    // began: with length 2 and an interval of 1, the join starts at 2 and the length is 3.
    // Negative seconds add nothing.
    seq->lastInsert = seq->duration;
    if (callback) seq->items.push_back(Item{0, std::move(callback), seq->duration});
    seq->duration += std::max(0.0, seconds);
  }

  template <class Fn>
  void ForTarget(Object* target, bool topLevelOnly, Fn fn) {
    if (!target) return;
    ObjectId id = target->GetInstanceId();
    // Ids are collected first, as fn may run callbacks that change order; each is looked up again
    // because an earlier call may have killed it.
    std::vector<int> matching;
    for (int tid : order) {
      TweenState* s = Find(tid);
      if (s && s->hasTarget && s->target.Id() == id && (!topLevelOnly || !s->parent)) matching.push_back(tid);
    }
    ++busy;
    for (int tid : matching) {
      if (TweenState* s = Find(tid)) fn(*s);
    }
    Release();
  }
};

// Friend of the handles and the manager: the bridge from a handle to its state.
struct TweenAccess {
  static TweenManager::Impl* Manager() {
    // Without a runtime there is no manager, and every handle call falls through to doing nothing.
    return Runtime::Exists() ? Runtime::Get().Tweens().impl_.get() : nullptr;
  }
  static TweenState* State(const Tween& t) {
    auto* m = Manager();
    return m ? m->Find(t.id_) : nullptr;
  }
  static Tween MakeTween(int id) { return Tween(id); }
  static Sequence MakeSequence(int id) { return Sequence(id); }
  // A tween inside a sequence is steered by the sequence; says so and refuses.
  static TweenState* TopLevel(const Tween& t, const char* caller) {
    TweenState* s = State(t);
    if (s && s->parent) {
      Log::Warning(std::string("Tween.") + caller + ": the tween is inside a sequence; control the sequence instead");
      return nullptr;
    }
    return s;
  }
};

// --- Tween ------------------------------------------------------------------------------------

Tween& Tween::OnComplete(std::function<void()> fn) {
  // Allowed inside a sequence, as is SetEase, because neither changes the tween's length.
  if (TweenState* s = TweenAccess::State(*this)) s->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // Refused inside a sequence: its length and later start times were worked out from this tween's
  // delay and loops when it was added.
  if (TweenState* s = TweenAccess::TopLevel(*this, "SetDelay")) s->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenState* s = TweenAccess::State(*this)) s->ease = ease;
  return *this;
}

Tween& Tween::SetUnscaled() {
  if (TweenState* s = TweenAccess::TopLevel(*this, "SetUnscaled")) s->unscaled = true;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  TweenState* s = TweenAccess::TopLevel(*this, "SetLoops");
  if (!s) return *this;
  if (loops == 0 || loops < -1) {
    Log::Warning("Tween.SetLoops: loops must be -1 (endless) or at least 1, not " + std::to_string(loops) +
                 "; using 1");
    loops = 1;
  }
  s->loops = loops;
  s->loopType = type;
  return *this;
}

void Tween::Pause() {
  if (TweenState* s = TweenAccess::TopLevel(*this, "Pause")) s->playing = false;
}

void Tween::Play() {
  if (TweenState* s = TweenAccess::TopLevel(*this, "Play")) s->playing = true;
}

void Tween::Restart(bool includeDelay) {
  // A state was found, so the manager exists here.
  if (TweenState* s = TweenAccess::TopLevel(*this, "Restart")) TweenAccess::Manager()->Restart(*s, includeDelay);
}

void Tween::Kill(bool complete) {
  if (TweenState* s = TweenAccess::State(*this)) TweenAccess::Manager()->Kill(*s, complete);
}

bool Tween::IsActive() const { return TweenAccess::State(*this) != nullptr; }

// A child's own flag is not what stops it, so this climbs to the outermost sequence and reports
// that one's.
bool Tween::IsPlaying() const {
  auto* m = TweenAccess::Manager();
  TweenState* s = m ? m->Find(id_) : nullptr;
  while (s && s->parent) s = m->Find(s->parent);
  return s && s->playing;
}

float Tween::Elapsed() const {
  TweenState* s = TweenAccess::State(*this);
  if (!s) return 0;
  // A child's own clock does not advance; its position is the time its sequence last gave it.
  // Before the start the result would be negative and is clamped to 0.
  double t = s->parent ? s->lastTime : s->time;
  return static_cast<float>(std::max(0.0, t - s->delay));
}

// --- Sequence ---------------------------------------------------------------------------------

Sequence& Sequence::Append(Tween tween) {
  if (auto* m = TweenAccess::Manager()) m->Insert("Append", Id(), tween.Id(), false);
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (auto* m = TweenAccess::Manager()) m->Insert("Join", Id(), tween.Id(), true);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* m = TweenAccess::Manager()) m->Extend("AppendInterval", Id(), seconds, nullptr);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (!fn) {
    Log::Warning("Sequence.AppendCallback: the callback is empty; nothing added");
    return *this;
  }
  if (auto* m = TweenAccess::Manager()) m->Extend("AppendCallback", Id(), 0, std::move(fn));
  return *this;
}

// This and the setters below repeat the base versions to return a Sequence, so that Append and
// Join can still follow in a chain.
Sequence& Sequence::OnComplete(std::function<void()> fn) {
  Tween::OnComplete(std::move(fn));
  return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
  Tween::SetDelay(seconds);
  return *this;
}

Sequence& Sequence::SetEase(Ease ease) {
  Tween::SetEase(ease);
  return *this;
}

Sequence& Sequence::SetLoops(int loops, LoopType type) {
  Tween::SetLoops(loops, type);
  return *this;
}

Sequence& Sequence::SetUnscaled() {
  Tween::SetUnscaled();
  return *this;
}

// Covers one pass as filled so far, without delay or loops.
float Sequence::Duration() const {
  TweenState* s = TweenAccess::State(*this);
  return s ? static_cast<float>(s->duration) : 0;
}

Sequence NewSequence() {
  auto* m = TweenAccess::Manager();
  if (!m) {
    Log::Error("NewSequence: no engine runtime is alive");
    return {};
  }
  TweenState& s = m->Create();
  s.isSequence = true;
  // A sequence's ease warps the time of everything in it, so the OutQuad a new state starts with
  // is replaced to let the children play at their own speed.
  s.ease = Ease::Linear;
  return TweenAccess::MakeSequence(s.id);
}

// --- Value tweens -----------------------------------------------------------------------------

namespace {

template <class T>
class ValueDriver final : public Driver {
 public:
  ValueDriver(std::function<T()> get, std::function<void(T)> set, T end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}
  // Called by Goto when the delay has passed; later passes and restarts reuse start_.
  void Capture(std::mt19937&) override { start_ = get_(); }
  void Apply(float progress) override { set_(Lerp(start_, end_, progress)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{};
  T end_;
};

template <class T>
Tween MakeValueTween(const char* caller, Ref<Object> target, std::function<T()> get, std::function<void(T)> set,
                     T end, float duration) {
  if (!get || !set) {
    Log::Error(std::string(caller) + ": a getter and a setter are needed; no tween made");
    return {};
  }
  auto driver = std::make_unique<ValueDriver<T>>(std::move(get), std::move(set), end);
  return tween_internal::MakeTween(caller, target, std::move(driver), duration, Ease::OutQuad);
}

}  // namespace

Tween tween_internal::MakeTween(const char* caller, Ref<Object> target, std::unique_ptr<Driver> driver,
                                float duration, Ease ease) {
  auto* m = TweenAccess::Manager();
  if (!m) {
    Log::Error(std::string(caller) + ": no engine runtime is alive; no tween made");
    return {};
  }
  // An id of 0 means the tween has no owner, which is allowed; a set id that no longer leads to an
  // object is refused.
  if (target.Id() && !target.Get()) {
    Log::Warning(std::string(caller) + ": the target object is gone; no tween made");
    return {};
  }
  if (!(duration >= 0)) {
    Log::Warning(std::string(caller) + ": duration " + std::to_string(duration) +
                 " is not a non-negative number; using 0");
    duration = 0;
  }
  // Created after all checks, so a refused call leaves nothing in the table.
  TweenState& s = m->Create();
  s.hasTarget = target.Id() != 0;
  s.target = target;
  s.driver = std::move(driver);
  s.duration = duration;
  s.ease = ease;
  return TweenAccess::MakeTween(s.id);
}

Tween TweenFloat(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration) {
  return MakeValueTween<float>("TweenFloat", target, std::move(get), std::move(set), end, duration);
}

Tween TweenVec3(Ref<Object> target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                float duration) {
  return MakeValueTween<Vec3>("TweenVec3", target, std::move(get), std::move(set), end, duration);
}

Tween TweenColor(Ref<Object> target, std::function<Color()> get, std::function<void(Color)> set, Color end,
                 float duration) {
  return MakeValueTween<Color>("TweenColor", target, std::move(get), std::move(set), end, duration);
}

// --- By target --------------------------------------------------------------------------------

void KillTweensOf(Object* target, bool complete) {
  if (auto* m = TweenAccess::Manager()) {
    // Sequences have no target of their own and are not matched; one whose child is killed here
    // goes on with the rest. With complete, only top-level tweens jump to their end.
    m->ForTarget(target, false, [&](TweenState& s) { m->Kill(s, complete); });
  }
}

void PauseTweensOf(Object* target) {
  // Only top-level tweens, since Tick does not read the flag of a child.
  if (auto* m = TweenAccess::Manager()) m->ForTarget(target, true, [](TweenState& s) { s.playing = false; });
}

void PlayTweensOf(Object* target) {
  if (auto* m = TweenAccess::Manager()) m->ForTarget(target, true, [](TweenState& s) { s.playing = true; });
}

void RestartTweensOf(Object* target, bool includeDelay) {
  if (auto* m = TweenAccess::Manager()) {
    m->ForTarget(target, true, [&](TweenState& s) { m->Restart(s, includeDelay); });
  }
}

// --- Manager ----------------------------------------------------------------------------------

TweenManager::TweenManager() : impl_(std::make_unique<Impl>()) {}
// Defined here because the pointer can only delete Impl where its full type is known.
TweenManager::~TweenManager() = default;

void TweenManager::Tick(float dt, float unscaledDt) { impl_->Tick(dt, unscaledDt); }

// Affects captures from now on; tweens that have already started keep what they drew.
void TweenManager::SetRandomSeed(uint32_t seed) { impl_->rng.seed(seed); }

size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  // Killed states may still be in the table while a tick or callback is running, so they are left
  // out.
  for (const auto& [id, s] : impl_->states) n += !s->killed;
  return n;
}

}  // namespace engine
