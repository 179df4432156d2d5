/*
 * Simulates playback without a sound device: a map holds one record per voice, and Tick moves its
 * time forward by the frame's dt. A voice stays in the map from Play until it is stopped, its clip
 * or fade ends, or its clip is destroyed. Absence from the map is what stopped means, so Time then
 * reads 0 and the setters find nothing to change.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>
#include <unordered_map>

#include "engine/asset/asset.h"

namespace engine {
namespace {

class HeadlessMixer final : public AudioMixer {
 public:
  void Play(ObjectId voice, AudioClip* clip, bool loop, float, bool) override {
    if (!clip) {
      voices_.erase(voice);
      return;
    }
    // Replacing the whole record also clears a pause or a running fade left by the earlier clip.
    voices_[voice] = Voice{clip, clip->Length(), 0, loop, false, -1};
  }

  void Stop(ObjectId voice) override { voices_.erase(voice); }

  void FadeOut(ObjectId voice, float seconds) override {
    Voice* v = Find(voice);
    if (!v) return;
    if (seconds <= 0) {
      Stop(voice);
    } else if (v->fadeLeft < 0 || seconds < v->fadeLeft) {
      // A later call can only shorten a running fade: with 0.5 s left, asking for 2 s changes
      // nothing, while 0.2 s takes over.
      v->fadeLeft = seconds;
    }
  }

  void Pause(ObjectId voice) override {
    if (Voice* v = Find(voice)) v->paused = true;
  }

  void UnPause(ObjectId voice) override {
    if (Voice* v = Find(voice)) v->paused = false;
  }

  // Nothing is heard headless: volume and mute change no state the mixer reports.
  void SetVolume(ObjectId, float) override {}
  void SetMute(ObjectId, bool) override {}

  void SetLoop(ObjectId voice, bool loop) override {
    if (Voice* v = Find(voice)) v->loop = loop;
  }

  bool IsPlaying(ObjectId voice) const override {
    auto it = voices_.find(voice);
    return it != voices_.end() && !it->second.paused && it->second.clip;
  }

  float Time(ObjectId voice) const override {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0f : static_cast<float>(it->second.time);
  }

  void Tick(float dt) override {
    for (auto it = voices_.begin(); it != voices_.end();) {
      Voice& v = it->second;
      if (!v.clip) {
        it = voices_.erase(it);
        continue;
      }
      if (!v.paused) {
        v.time += dt;
        // The countdown sits inside the pause check, so a paused voice keeps the rest of its fade.
        // A fade that runs out ends a looping voice too.
        if (v.fadeLeft >= 0 && (v.fadeLeft -= dt) <= 0) {
          it = voices_.erase(it);
          continue;
        }
      }
      // Wrapping keeps the overshoot: a 2 s loop at 1.9 s with a dt of 0.3 goes on from 0.2 s.
      if (v.time >= v.length) {
        if (!v.loop) {
          it = voices_.erase(it);
          continue;
        }
        // A clip of unknown (zero) length loops in place.
        v.time = v.length > 0 ? std::fmod(v.time, v.length) : 0;
      }
      ++it;
    }
  }

 private:
  struct Voice {
    Ref<AudioClip> clip;
    double length = 0;
    double time = 0;
    bool loop = false;
    bool paused = false;
    double fadeLeft = -1;  // seconds until a fade ends the voice; below 0 while none runs
  };

  Voice* Find(ObjectId voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
  }

  std::unordered_map<ObjectId, Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioMixer> MakeHeadlessMixer() { return std::make_unique<HeadlessMixer>(); }

}  // namespace engine
