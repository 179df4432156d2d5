/*
 * Plays clips through the SDL mixer on a dummy device and checks when voices sound, hold their
 * time and end. Voices go by ids the test picks: Play starts one and Tick moves the mixer on.
 * Because the device runs in real time, endings are awaited in StopsWithin with generous limits
 * instead of exact times. The last test makes the device fail to open and follows the replacement
 * mixer, which runs on ticked time alone.
 */
#include "engine/sdl/sdl_mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/asset/asset.h"
#include "engine/asset/asset_system.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "tests/engine/asset/asset_test_fixtures.h"

namespace engine {
namespace {

// SDL's dummy audio driver: a real mixer on a device that plays in real time and is heard by nobody.
class SdlMixerTest : public ::testing::Test {
 protected:
  SdlMixerTest() {
    // The driver is picked from the environment while the mixer opens, so the variable is set just
    // around that call. The log member already exists here and catches any warning from it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    mixer = MakeSdlMixer();
    unsetenv("SDL_AUDIODRIVER");
  }

  AudioClip* Clip(const std::string& name, std::string bytes) {
    Asset* a = runtime.Assets().LoadFromMemory("Assets/Test/" + name, AssetKind::AudioClip, std::move(bytes));
    return a ? a->As<AudioClip>() : nullptr;
  }
  // Ticks the mixer until the voice stops sounding or seconds of real time pass.
  bool StopsWithin(ObjectId voice, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      // A tick of 0.01 s for each 10 ms of sleep keeps engine time roughly level with the device.
      mixer->Tick(0.01f);
      if (!mixer->IsPlaying(voice)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  LogCapture log;
  Runtime runtime;
  // Declared last so that it is destroyed before the runtime that holds its clips.
  std::unique_ptr<AudioMixer> mixer;
};

TEST_F(SdlMixerTest, VoicesPlayPauseAndStopOnTheDevice) {
  ASSERT_FALSE(log.Contains("SdlMixer", LogSeverity::Warning)) << "the dummy device should open";
  // 2,205 frames at 22,050 a second last 0.1 s, so the 0.3 s wait below spans about three passes
  // of the loop.
  AudioClip* wav = Clip("tone.wav", fixtures::MakeWav(22050, 1, 16, 22050 / 10));
  std::ifstream file(std::string(NOLT_SOURCE_DIR) + "/Assets/GameData/Sounds/UI/Click.mp3", std::ios::binary);
  AudioClip* mp3 = Clip("click.mp3", std::string(std::istreambuf_iterator<char>(file), {}));
  ASSERT_TRUE(wav && mp3);

  mixer->Play(1, wav, true, 0.5f, false);
  mixer->Play(2, mp3, true, 1, true);
  EXPECT_TRUE(mixer->IsPlaying(1));
  EXPECT_TRUE(mixer->IsPlaying(2)) << "an mp3 decodes; a muted voice still plays";
  mixer->Pause(1);
  mixer->Tick(0.1f);
  EXPECT_FALSE(mixer->IsPlaying(1));
  EXPECT_NEAR(mixer->Time(1), 0, 1e-6f) << "paused voices hold their time";
  mixer->UnPause(1);
  EXPECT_TRUE(mixer->IsPlaying(1));
  EXPECT_FALSE(StopsWithin(1, 0.3)) << "a looping voice goes round past its clip's end";
  mixer->Stop(1);
  EXPECT_FALSE(mixer->IsPlaying(1));
  EXPECT_EQ(mixer->Time(1), 0);

  mixer->SetLoop(2, false);
  EXPECT_TRUE(StopsWithin(2, 3)) << "a voice let out of its loop ends with the pass";
  mixer->Play(3, wav, false, 1, false);
  EXPECT_TRUE(StopsWithin(3, 3)) << "a single pass ends when the device has played it";

  // The voice loops, so it is the fade that must end it within the 2 s limit.
  mixer->Play(4, wav, true, 1, false);
  mixer->FadeOut(4, 0.15f);
  mixer->Tick(0.01f);
  EXPECT_TRUE(mixer->IsPlaying(4)) << "a fading voice still sounds";
  EXPECT_TRUE(StopsWithin(4, 2)) << "and ends with its fade, looping or not";
}

TEST_F(SdlMixerTest, GoneOrBrokenClipsStopTheirVoicesSafely) {
  AudioClip* wav = Clip("tone.wav", fixtures::MakeWav(22050, 1, 16, 22050));
  mixer->Play(1, wav, true, 1, false);
  ASSERT_TRUE(mixer->IsPlaying(1));
  ASSERT_TRUE(runtime.Assets().UnloadAsset(wav));
  // The voice must be silent right after the unload, before the next tick.
  EXPECT_FALSE(mixer->IsPlaying(1));
  mixer->Tick(0.02f);
  EXPECT_FALSE(mixer->IsPlaying(1));

  // Loading accepts the junk bytes and still gives a clip; the failure comes with Play, which logs
  // an error and leaves the voice silent.
  AudioClip* junk = Clip("junk.mp3", std::string(200, 'x'));
  ASSERT_NE(junk, nullptr);
  mixer->Play(2, junk, false, 1, false);
  EXPECT_FALSE(mixer->IsPlaying(2));
  EXPECT_TRUE(log.Contains("SdlMixer: cannot decode the clip Assets/Test/junk.mp3", LogSeverity::Error));
  mixer->Play(2, nullptr, false, 1, false);
  EXPECT_FALSE(mixer->IsPlaying(2));
}

TEST(SdlMixerFallbackTest, WithoutADeviceTheHeadlessMixerTakesOver) {
  LogCapture log;
  Runtime runtime;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::unique_ptr<AudioMixer> mixer = MakeSdlMixer();
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(log.Count("the game runs without sound"), 1);

  Asset* a = runtime.Assets().LoadFromMemory("Assets/Test/one.wav", AssetKind::AudioClip,
                                             fixtures::MakeWav(8000, 1, 16, 8000));
  ASSERT_NE(a, nullptr);
  mixer->Play(1, a->As<AudioClip>(), false, 1, false);
  // No sleeping is needed: 0.5 s leaves the clip sounding, and 0.5 + 0.6 = 1.1 s is past its end.
  mixer->Tick(0.5f);
  EXPECT_TRUE(mixer->IsPlaying(1));
  mixer->Tick(0.6f);
  EXPECT_FALSE(mixer->IsPlaying(1)) << "the one-second clip ended on the engine clock";
}

}  // namespace
}  // namespace engine
