/*
 * Drives the audio service inside a booted scene and checks what its background, interface and
 * loop channels end up playing. A test boots a scene, calls the service, then reads clip, time,
 * volume, looping and mute from the engine sources themselves. Playback, fades and the remembered
 * volume move with game time, which passes through Wait, so the waits between calls are part of
 * what is tested. Log text is checked where the outcome is a report and not a sound.
 */
#include "game/service/audio_svc.h"

#include <gtest/gtest.h>

#include "game/app/game_fixture.h"

namespace GameData::Scripts::testing {
namespace {

using Config::Enum::SoundsType;
using engine::LogSeverity;

class AudioSvcTest : public GameFixture {
 protected:
  // The lookup comes after Boot because the service and its channels belong to the booted scene;
  // each test calls this first, since the three pointers are null until then.
  void BootIn(const char* scene) {
    Boot(scene);
    audio = Service::AudioSvc::Instance();
    ASSERT_NE(audio, nullptr);
    bg = audio->bgAudio.Get();
    ui = audio->uiAudio.Get();
  }
  Service::AudioSvc* audio = nullptr;
  engine::AudioSource* bg = nullptr;
  engine::AudioSource* ui = nullptr;
};

TEST_F(AudioSvcTest, MusicAlreadyPlayingIsLeftRunningAndAnotherTrackReplacesIt) {
  BootIn(kReleaseScene);
  Wait(0.5f);
  // The scene already plays this track, so after half a second a restart would show as a time near
  // 0. The false is there to be ignored: looping must stay on.
  audio->PlayBgmMusic("StartMenuBgm.mp3", false);
  EXPECT_GT(bg->Time(), 0.45f) << "the running track is not restarted";
  EXPECT_TRUE(bg->Loop()) << "nor is its looping changed";

  audio->PlayBgmMusic("Chase.mp3", true);
  ASSERT_NE(bg->Clip(), nullptr);
  EXPECT_EQ(bg->Clip()->Name(), "Chase");
  EXPECT_TRUE(bg->IsPlaying());
  // No Wait since the call, so a track started afresh still stands at exactly 0.
  EXPECT_EQ(bg->Time(), 0);

  audio->PlayBgmMusic("Missing.mp3", true);
  EXPECT_EQ(bg->Clip(), nullptr) << "a track that does not load silences the music";
  EXPECT_FALSE(bg->IsPlaying());
}

TEST_F(AudioSvcTest, TheLoopPlaysOnItsOwnChannelThroughOneShotsAtTheInterfaceVolume) {
  BootIn(kReleaseScene);
  engine::AudioSource* loop = audio->loopAudio.Get();
  ASSERT_NE(loop, nullptr) << "the scene gives the loop channel";
  // The clip is read only on a playing channel, since a channel may have none; a looping one reads
  // as "Wind loop", a one-shot as "Door".
  auto playing = [](const engine::AudioSource* c) {
    return c->IsPlaying() ? c->Clip()->Name() + (c->Loop() ? " loop" : "") : "silent";
  };
  audio->SetUiAudioVolume(0.4f);
  audio->PlayUIAudio("UI/Wind.mp3", true);
  audio->PlayUIAudio("UI/Door.mp3", false);
  EXPECT_EQ(playing(loop), "Wind loop") << "a one-shot does not stop the loop";
  EXPECT_EQ(playing(ui), "Door");
  EXPECT_FLOAT_EQ(loop->Volume(), 0.4f);
  audio->SetUiAudioVolume(0.1f);
  audio->IsUIAudioOn(false);
  EXPECT_FLOAT_EQ(loop->Volume(), 0.1f) << "the loop follows the interface volume";
  EXPECT_TRUE(loop->Mute()) << "and its mute";
  audio->IsUIAudioOn(true);
  EXPECT_FALSE(loop->Mute());

  // A stop is a short fade: what plays is heard fading for a moment, then the channel is silent.
  audio->StopUIAudio();
  // Half the fade must still sound; the full length waited next brings the total to 1.5 fades,
  // well past the end.
  Wait(Service::AudioSvc::kStopFadeSeconds / 2);
  EXPECT_EQ(playing(ui), "Door");
  Wait(Service::AudioSvc::kStopFadeSeconds);
  EXPECT_EQ(playing(ui), "silent");
  EXPECT_EQ(playing(loop), "Wind loop") << "the interface channel's stop leaves the loop";
  audio->StopLoopUIAudio();
  Wait(Service::AudioSvc::kStopFadeSeconds * 1.5f);
  EXPECT_EQ(playing(loop), "silent");
}

TEST_F(AudioSvcTest, TheInterfaceSoundsComeBackAtTheVolumeThatStoodBeforeTheyWereTurnedOff) {
  BootIn(kReleaseScene);
  EXPECT_FALSE(audio->RestoreUiAudioVolume()) << "nothing to restore while they sound";
  audio->SetUiAudioVolume(0);
  EXPECT_TRUE(audio->RestoreUiAudioVolume());
  EXPECT_FLOAT_EQ(ui->Volume(), 0.2f) << "never set: the start-up volume";

  audio->SetUiAudioVolume(0.6f);
  Wait(1);
  // 0.6 stood for a full second, while each value here stands for 0.05 s. Remembering simply the
  // last volume above zero would bring back 0.05.
  for (float dragged : {0.4f, 0.2f, 0.05f, 0.0f}) {  // a slider dragged down to nothing
    audio->SetUiAudioVolume(dragged);
    Wait(0.05f);
  }
  EXPECT_TRUE(audio->RestoreUiAudioVolume());
  EXPECT_FLOAT_EQ(ui->Volume(), 0.6f) << "the volume the player had, not one passed on the way";
  EXPECT_FLOAT_EQ(audio->loopAudio->Volume(), 0.6f);
}

TEST_F(AudioSvcTest, TheShortFormKeepsTheChannelsLoopingAndTheLongSoundIsNotRestarted) {
  BootIn(kReleaseScene);
  // Set on the source directly, so that a short form which forced looping off would be caught.
  ui->SetLoop(true);
  audio->PlayUIAudio("Click", SoundsType::mp3);
  EXPECT_EQ(ui->Clip()->Name(), "Click");
  EXPECT_TRUE(ui->Loop()) << "the short form keeps the channel's looping";

  audio->PlayUIAudio("UI/Write.mp3", false);
  EXPECT_FALSE(ui->Loop());
  ui->Stop();
  audio->PlayLongUIAudio("Write", SoundsType::mp3);
  EXPECT_TRUE(ui->IsPlaying()) << "a stopped channel starts";
  Wait(0.05f);
  // No time passes between this reading and the next, so the times must match exactly; a restart
  // would read 0.
  const float played = ui->Time();
  audio->PlayLongUIAudio("Write", SoundsType::mp3);
  EXPECT_EQ(ui->Time(), played) << "a playing channel goes on";

  audio->SetBgAudioVolume(0.7f);
  EXPECT_FLOAT_EQ(bg->Volume(), 0.7f);
  audio->PlayCharAudio("危", bg, SoundsType::mp3);
  EXPECT_EQ(bg->Clip()->Name(), "危");
  audio->PlayCharAudio("危", nullptr, SoundsType::mp3);
  EXPECT_TRUE(log.Contains("PlayCharAudio: no channel given", LogSeverity::Error));
}

TEST_F(AudioSvcTest, OnlyDeveloperModeReportsAMissingSoundFile) {
  BootIn(kReleaseScene);
  audio->PlayUIAudio("None", SoundsType::wav);
  EXPECT_EQ(ui->Clip(), nullptr);
  // The loader's own failure line still appears in a release scene; the service's extra report
  // must not.
  EXPECT_FALSE(log.Contains("声音资源不存在"));
  EXPECT_TRUE(log.Contains("ResouceLoad Fail :  Assets/GameData/Sounds/UI/None.wav"));
}

TEST_F(AudioSvcTest, DeveloperModeReportsAMissingSoundFileFirst) {
  BootIn(kDeveloperScene);
  audio->PlayUIAudio("None", SoundsType::wav);
  EXPECT_EQ(ui->Clip(), nullptr);
  EXPECT_TRUE(log.Contains("声音资源不存在：Assets/GameData/Sounds/UI/None.wav", LogSeverity::Error));
  // Without clearing, the report from the missing file above would still match the search below.
  log.Clear();
  audio->PlayUIAudio("Click", SoundsType::mp3);
  EXPECT_FALSE(log.Contains("声音资源不存在")) << "a file that exists is not reported";
}

}  // namespace
}  // namespace GameData::Scripts::testing
