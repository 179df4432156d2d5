/*
 * Tests how an audio source keeps time, reacts to its clip and object, and passes orders to the
 * mixer. The fixture cases run whole runtime frames of a fixed step and then read IsPlaying and
 * Time, so the results depend on counting steps against a half-second clip. The last case swaps in
 * a mixer that only records calls, and checks which calls arrive, in what order and with which
 * values.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/asset/asset_system.h"
#include "engine/asset/asset_test_fixtures.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

constexpr float kStep = 0.125f;  // exact in binary, so positions compare exactly

// A half-second clip.
AudioClip* HalfSecondClip(Runtime& runtime, const char* name = "Assets/GameData/Sounds/UI/a.wav") {
  // 4000 sample frames at 8000 per second give 0.5 s, which is four steps of kStep.
  return runtime.Assets()
      .LoadFromMemory(name, AssetKind::AudioClip, fixtures::MakeWav(8000, 1, 8, 4000))
      ->As<AudioClip>();
}

// The members build on one another and are initialised in declaration order: the runtime must come
// first, then the clip and object made through it, then the source on that object.
class AudioSourceTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Frame(kStep);
  }

  Runtime runtime;
  AudioClip* clip = HalfSecondClip(runtime);
  SceneObject* object = runtime.GetWorld().CreateObject("uiAudio");
  AudioSource* source = object->AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, AClipStopsPlayingOnceItsLengthHasPassed) {
  ASSERT_FLOAT_EQ(clip->Length(), 0.5f);
  source->SetClip(clip);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  // Three steps reach 0.375 s, still inside the clip. The fourth lands exactly on 0.5 s, which
  // already counts as the end, and the position then reads 0 rather than the length.
  Frames(3);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->Time(), 0.375f);
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Time(), 0.0f);
  EXPECT_EQ(source->Clip(), clip);
}

TEST_F(AudioSourceTest, ALoopingClipWrapsAroundUntilLoopingIsTurnedOff) {
  source->SetClip(clip);
  source->SetLoop(true);
  source->Play();
  // Ten steps are 1.25 s: two whole passes of 0.5 s and 0.25 s into the third. With looping off,
  // the next step reaches 0.375 s and the one after it ends the clip.
  Frames(10);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->Time(), 0.25f);
  source->SetLoop(false);
  Frames(1);
  EXPECT_TRUE(source->IsPlaying());
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayRestartsFromTheBeginning) {
  source->SetClip(clip);
  source->Play();
  Frames(2);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  // Ten steps would outlast the clip, so an unchanged 0.25 s shows that paused time is not
  // counted.
  Frames(10);
  EXPECT_EQ(source->Time(), 0.25f);
  source->UnPause();
  EXPECT_TRUE(source->IsPlaying());
  Frames(1);
  EXPECT_EQ(source->Time(), 0.375f);
  source->Play();
  EXPECT_EQ(source->Time(), 0.0f);
  EXPECT_TRUE(source->IsPlaying());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Time(), 0.0f);
}

TEST_F(AudioSourceTest, AFadeOutPlaysOnUntilItEndsAndPlayStartsAfresh) {
  source->SetClip(clip);
  source->SetLoop(true);
  source->Play();
  Frames(1);
  source->FadeOut(0.25f);
  // The first fade, asked for at 0.125 s, ends two steps later. If this longer one replaced it,
  // the source would still be playing at the second check.
  source->FadeOut(0.5f);
  Frames(1);
  EXPECT_TRUE(source->IsPlaying()) << "a fade is heard to its end";
  EXPECT_EQ(source->Time(), 0.25f) << "and plays on meanwhile";
  Frames(1);
  EXPECT_FALSE(source->IsPlaying()) << "a later, longer fade does not prolong the first; even a loop ends";
  EXPECT_EQ(source->Time(), 0.0f);

  source->Play();
  source->FadeOut(0.25f);
  source->Play();
  // Four steps are 0.5 s, twice the length of the cancelled fade. The source still loops, so
  // reaching the clip's end does not stop it either.
  Frames(4);
  EXPECT_TRUE(source->IsPlaying()) << "a new play is not ended by the fade before it";
  source->FadeOut(0);
  EXPECT_FALSE(source->IsPlaying()) << "a fade of no length is a stop";
  source->FadeOut(0.25f);
  Frames(1);
  EXPECT_FALSE(source->IsPlaying()) << "nor does a fade start what is silent";
}

TEST_F(AudioSourceTest, ChangingTheClipStopsPlaybackButTheSameClipDoesNot) {
  AudioClip* other = HalfSecondClip(runtime, "Assets/GameData/Sounds/UI/b.wav");
  source->SetClip(clip);
  source->Play();
  source->SetClip(clip);
  EXPECT_TRUE(source->IsPlaying());
  source->SetClip(other);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Clip(), other);
}

TEST_F(AudioSourceTest, UnloadingThePlayingClipSilencesTheChannel) {
  source->SetClip(clip);
  source->SetLoop(true);
  source->Play();
  // Looping is on, so the clip could not have ended by itself; only the unload explains the
  // silence. The source must also drop its reference, hence the null Clip() below.
  ASSERT_TRUE(runtime.Assets().UnloadAsset(clip));
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Clip(), nullptr);
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, FollowsItsObjectsLifeCycle) {
  LogCapture log;
  source->SetClip(clip);
  source->SetEnabled(false);
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(log.Count("cannot play"), 1);

  // Play on awake: the channel starts its clip each time it is enabled, and stops when disabled.
  source->SetEnabled(true);
  EXPECT_TRUE(source->IsPlaying());
  Frames(2);
  object->SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  object->SetActive(true);
  EXPECT_TRUE(source->IsPlaying());
  // Two steps had passed before the object was deactivated, so 0 rather than 0.25 shows a restart,
  // not a resume.
  EXPECT_EQ(source->Time(), 0.0f);

  World& world = runtime.GetWorld();
  // The clip and the play-on-awake flag are both set before EndLoad, so the source is checked as a
  // loaded scene would leave it, with the flag already off.
  world.BeginLoad();
  AudioSource* quiet = world.CreateObject("bgAudio")->AddComponent<AudioSource>();
  quiet->SetClip(clip);
  quiet->SetPlayOnAwake(false);
  world.EndLoad();
  EXPECT_FALSE(quiet->IsPlaying());
}

TEST_F(AudioSourceTest, FilesSetTheFieldsThroughTheSameRules) {
  const rec::TypeDesc& desc = AudioSource::Describe();
  std::vector<std::string> names;
  for (const rec::FieldDesc& f : desc.fields) names.push_back(f.name);
  // The comparison covers order as well as names, so adding, renaming or moving a described field
  // fails here.
  EXPECT_EQ(names, (std::vector<std::string>{"clip", "loop", "volume", "mute", "playOnAwake"}));
  EXPECT_EQ(source->Fields(), &desc);
  float loud = 3;
  // The setter takes an untyped pointer, so the variable must have the field's own type: a float
  // here, a Ref<AudioClip> for the clip. Going through it still clamps 3 to 1.
  desc.FindField("volume")->set(source, &loud);
  EXPECT_EQ(source->Volume(), 1.0f);
  Ref<AudioClip> ref = clip;
  desc.FindField("clip")->set(source, &ref);
  EXPECT_EQ(source->Clip(), clip);
}

// Records what the channel asks of the mixer.
class RecordingMixer final : public AudioMixer {
 public:
  struct Call {
    std::string what;
    ObjectId voice;
    float value;
    // Lets whole call lists be compared with one EXPECT_EQ; the floats must match exactly.
    bool operator==(const Call&) const = default;
  };
  // Only voice and volume fit in a Call; the loop, mute and clip arguments are kept aside, and
  // each new Play overwrites them.
  void Play(ObjectId voice, AudioClip* clip, bool loop, float volume, bool mute) override {
    calls.push_back({"Play", voice, volume});
    lastLoop = loop;
    lastMute = mute;
    lastClip = clip;
  }
  void Stop(ObjectId voice) override { calls.push_back({"Stop", voice, 0}); }
  void FadeOut(ObjectId voice, float seconds) override { calls.push_back({"FadeOut", voice, seconds}); }
  void Pause(ObjectId voice) override { calls.push_back({"Pause", voice, 0}); }
  void UnPause(ObjectId voice) override { calls.push_back({"UnPause", voice, 0}); }
  void SetVolume(ObjectId voice, float volume) override { calls.push_back({"SetVolume", voice, volume}); }
  void SetMute(ObjectId voice, bool mute) override { calls.push_back({"SetMute", voice, mute ? 1.0f : 0.0f}); }
  void SetLoop(ObjectId voice, bool loop) override { calls.push_back({"SetLoop", voice, loop ? 1.0f : 0.0f}); }
  bool IsPlaying(ObjectId) const override { return false; }
  float Time(ObjectId) const override { return 0; }
  void Tick(float) override {}

  std::vector<Call> calls;
  bool lastLoop = false;
  bool lastMute = false;
  AudioClip* lastClip = nullptr;
};

// Ownership moves into the options, so the raw pointer is taken before the move empties the
// unique_ptr. It does not own the mixer and must not be used after its owner is gone.
RuntimeOptions WithMixer(RecordingMixer*& out) {
  RuntimeOptions options;
  auto mixer = std::make_unique<RecordingMixer>();
  out = mixer.get();
  options.mixer = std::move(mixer);
  return options;
}

TEST(AudioSourceMixerTest, VolumeMuteAndLoopAreKeptClampedAndForwardedToTheVoice) {
  RecordingMixer* mixer = nullptr;
  Runtime runtime(WithMixer(mixer));
  AudioClip* clip = HalfSecondClip(runtime);
  AudioSource* source = runtime.GetWorld().CreateObject("bgAudio")->AddComponent<AudioSource>();
  ObjectId id = source->GetInstanceId();
  EXPECT_EQ(source->Volume(), 1.0f);
  EXPECT_FALSE(source->Mute());
  EXPECT_FALSE(source->Loop());

  // NaN needs its own case because comparisons with it are false, so an ordinary clamp would let
  // it through. The last pair leaves the volume at 0.25, the value Play must carry below.
  for (auto [asked, kept] : {std::pair{1.5f, 1.0f}, {-2.0f, 0.0f}, {NAN, 0.0f}, {0.25f, 0.25f}}) {
    source->SetVolume(asked);
    EXPECT_EQ(source->Volume(), kept) << asked;
  }
  source->SetMute(true);
  source->SetLoop(true);
  source->SetClip(clip);
  // Drops whatever the setup above recorded, so the expected list starts at Play.
  mixer->calls.clear();
  source->Play();
  source->SetVolume(0.5f);
  source->SetMute(false);
  source->Pause();
  source->UnPause();
  using Call = RecordingMixer::Call;
  EXPECT_EQ(
      mixer->calls,
      (std::vector<Call>{
          {"Play", id, 0.25f}, {"SetVolume", id, 0.5f}, {"SetMute", id, 0.0f}, {"Pause", id, 0}, {"UnPause", id, 0}}));
  EXPECT_TRUE(mixer->lastLoop);
  // Still true because mute was on when Play ran; the later SetMute(false) arrives as its own call
  // and does not touch this field.
  EXPECT_TRUE(mixer->lastMute);
  EXPECT_EQ(mixer->lastClip, clip);
  EXPECT_TRUE(source->Loop());
  EXPECT_FALSE(source->Mute());
}

}  // namespace
}  // namespace engine
