/*
 * Plays each voice on an SDL_mixer channel of its own and keeps its time, pause and loop state
 * beside it. Play decodes the clip through ChunkFor, takes a channel from the free list and starts
 * it. The device then runs by itself, so Tick must be called regularly to advance the times,
 * restart voices that should loop and take back channels that fell silent. MakeSdlMixer opens the
 * audio device and the mixer's destructor closes it.
 */
#include "engine/sdl/sdl_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kFirstChannelCount = 16;

// Between calls, each channel below channelCount_ is either in freeChannels_ or held by one voice.
// Whatever removes a voice must give its channel back.
class SdlMixer final : public AudioMixer {
 public:
  SdlMixer() = default;
  ~SdlMixer() override {
    // All channels stop before their chunks are freed, as a playing channel still reads its
    // samples. The rest undoes the setup in MakeSdlMixer in reverse order.
    Mix_HaltChannel(-1);
    for (auto& [id, chunk] : chunks_) {
      if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  void Play(ObjectId voice, AudioClip* clip, bool loop, float volume, bool mute) override {
    // Ends whatever the voice was playing, even when the new clip is null or cannot be decoded.
    Stop(voice);
    Mix_Chunk* chunk = clip ? ChunkFor(*clip) : nullptr;
    if (!chunk) return;
    // loop is passed twice: once as the wish, once as channelLoops, how the channel is really
    // started. SetLoop can later make them differ.
    Voice v{AcquireChannel(), clip, chunk, clip->Length(), 0, loop, loop, false, false, volume, mute};
    // A channel keeps the volume of its last user, so it is set before the first sample sounds.
    ApplyVolume(v);
    // -1 repeats without end, 0 plays a single pass.
    if (Mix_PlayChannel(v.channel, chunk, loop ? -1 : 0) < 0) {
      Log::Error("SdlMixer: cannot play the clip " + clip->Path() + ": " + Mix_GetError());
      freeChannels_.push_back(v.channel);
      return;
    }
    voices_[voice] = v;
  }

  void Stop(ObjectId voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Mix_HaltChannel(it->second.channel);
    freeChannels_.push_back(it->second.channel);
    voices_.erase(it);
  }

  void FadeOut(ObjectId voice, float seconds) override {
    Voice* v = Find(voice);
    if (!v) return;
    if (seconds <= 0) {
      Stop(voice);
      return;
    }
    // A fade already under way keeps its own length.
    if (v->fading) return;
    // The channel ramps itself down on the device and halts; Tick then frees it.
    v->fading = true;
    // In milliseconds and at least 1: 0.0002 s would round to 0.
    Mix_FadeOutChannel(v->channel, std::max(1, static_cast<int>(std::lround(seconds * 1000))));
  }

  void Pause(ObjectId voice) override {
    if (Voice* v = Find(voice); v && !v->paused) {
      Mix_Pause(v->channel);
      v->paused = true;
    }
  }

  void UnPause(ObjectId voice) override {
    if (Voice* v = Find(voice); v && v->paused) {
      Mix_Resume(v->channel);
      v->paused = false;
    }
  }

  void SetVolume(ObjectId voice, float volume) override {
    if (Voice* v = Find(voice)) {
      v->volume = volume;
      ApplyVolume(*v);
    }
  }

  void SetMute(ObjectId voice, bool mute) override {
    if (Voice* v = Find(voice)) {
      v->mute = mute;
      ApplyVolume(*v);
    }
  }

  // Changes a sounding voice without restarting it. What has to be done depends on whether the
  // channel repeats by itself.
  void SetLoop(ObjectId voice, bool loop) override {
    Voice* v = Find(voice);
    if (!v || v->loop == loop) return;
    v->loop = loop;
    if (!v->channelLoops) return;  // a single pass that should loop is started again by Tick
    if (loop) {
      // Cancels the expiry that an earlier switch to no looping may have set.
      Mix_ExpireChannel(v->channel, -1);
    } else if (v->length > 0) {
      // The channel repeats by itself: let it run to the end of the current pass.
      double left = v->length - std::fmod(v->time, static_cast<double>(v->length));
      // A 3 s clip at 2.25 s has 0.75 s left, so the channel expires after 750 ms.
      Mix_ExpireChannel(v->channel, std::max(1, static_cast<int>(std::lround(left * 1000))));
    } else {
      // Without a length the end of the pass is unknown, so the sound stops at once and Tick frees
      // the channel.
      Mix_HaltChannel(v->channel);
    }
  }

  bool IsPlaying(ObjectId voice) const override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    // SDL_mixer counts a paused channel as playing, so the pause is checked separately. Comparing
    // chunks confirms that the channel still carries this voice's sound.
    return !v.paused && v.clip && Mix_Playing(v.channel) && Mix_GetChunk(v.channel) == v.chunk;
  }

  float Time(ObjectId voice) const override {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0f : static_cast<float>(it->second.time);
  }

  void Tick(float dt) override {
    for (auto it = voices_.begin(); it != voices_.end();) {
      Voice& v = it->second;
      bool sounding = Mix_Playing(v.channel) && Mix_GetChunk(v.channel) == v.chunk;
      // The single pass has ended but the voice was set to loop meanwhile: start it again, this
      // time repeating by itself. If that fails, sounding stays false and the voice is removed
      // below.
      if (v.clip && !sounding && v.loop && !v.paused && !v.fading) {
        v.channelLoops = Mix_PlayChannel(v.channel, v.chunk, -1) >= 0;
        v.time = 0;
        sounding = v.channelLoops;
      }
      if (!v.clip || !sounding) {
        // The channel may still sound when it was the clip that went away, so it is halted before
        // it is reused.
        Mix_HaltChannel(v.channel);
        freeChannels_.push_back(v.channel);
        it = voices_.erase(it);
        continue;
      }
      if (!v.paused) v.time += dt;
      // A looping voice wraps around, so 3.1 s in a 3 s clip becomes 0.1 s. Any other stays at the
      // clip's length until its channel falls silent.
      if (v.length > 0 && v.time >= v.length)
        v.time = v.loop ? std::fmod(v.time, static_cast<double>(v.length)) : v.length;
      ++it;
    }
    // A clip that is gone takes its decoded sound with it (no voice uses it any more).
    for (auto it = chunks_.begin(); it != chunks_.end();) {
      if (Object::Find(it->first)) {
        ++it;
        continue;
      }
      if (it->second) Mix_FreeChunk(it->second);
      it = chunks_.erase(it);
    }
  }

 private:
  struct Voice {
    int channel = -1;
    Ref<AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
    float length = 0;
    double time = 0;
    bool loop = false;
    bool channelLoops = false;  // the channel was started to repeat by itself
    bool paused = false;
    bool fading = false;  // a fade out runs; the voice ends with it
    float volume = 1;
    bool mute = false;
  };

  Voice* Find(ObjectId voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
  }

  static void ApplyVolume(const Voice& v) {
    // Clamped to 0 to 1, then scaled to the mixer's range: 0.5 of 128 gives 64. The stored volume
    // is left alone, so unmuting brings it back.
    int level = v.mute ? 0 : static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_Volume(v.channel, level);
  }

  int AcquireChannel() {
    if (freeChannels_.empty()) {
      // Starts at 16 channels and doubles when none is free: 16, 32, 64.
      int grown = std::max(kFirstChannelCount, channelCount_ * 2);
      Mix_AllocateChannels(grown);
      // Pushed from the highest down, so the lowest new channel is at the back and is handed out
      // first.
      for (int c = grown - 1; c >= channelCount_; --c) freeChannels_.push_back(c);
      channelCount_ = grown;
    }
    int channel = freeChannels_.back();
    freeChannels_.pop_back();
    return channel;
  }

  // The clip decoded whole into samples: the chunk holds its own copy, so it never reads the
  // clip's bytes again and outlives the clip safely until Tick lets it go.
  Mix_Chunk* ChunkFor(const AudioClip& clip) {
    // The null entry goes in before decoding, so a clip that fails is logged once and not decoded
    // again while it exists.
    auto [it, made] = chunks_.try_emplace(clip.GetInstanceId(), nullptr);
    if (!made) return it->second;
    std::span<const uint8_t> bytes = clip.Data();
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes the loader close source, whether or not decoding works.
    it->second = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!it->second) Log::Error("SdlMixer: cannot decode the clip " + clip.Path() + ": " + Mix_GetError());
    return it->second;
  }

  std::unordered_map<ObjectId, Voice> voices_;
  std::unordered_map<ObjectId, Mix_Chunk*> chunks_;  // null: the clip could not be decoded
  std::vector<int> freeChannels_;
  int channelCount_ = 0;
};

}  // namespace

std::unique_ptr<AudioMixer> MakeSdlMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("SdlMixer: no audio device (") + SDL_GetError() + "); the game runs without sound");
    return MakeHeadlessMixer();
  }
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 1024) != 0) {
    Log::Warning(std::string("SdlMixer: cannot open the audio device (") + Mix_GetError() +
                 "); the game runs without sound");
    // Undoes the two steps above, since no SdlMixer exists to do it in its destructor.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return MakeHeadlessMixer();
  }
  return std::make_unique<SdlMixer>();
}

}  // namespace engine
