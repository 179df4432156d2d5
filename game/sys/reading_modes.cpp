/*
 * Decides, once per frame, whether the story goes on without a tap. Update tries the skip before
 * auto-advance, so auto has no say while skipping. Both share one timer, which restarts when the
 * place changes, a mode is set or a step is granted.
 */
#include "game/sys/reading_modes.h"

#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Sys {

using Model::Waiting;
using NoltFramework::Util::NoltLog;

float ReadingModes::AutoSeconds(size_t characters, float delay) {
  // With a delay of 1.5 and 20 characters: 1.5 + 0.06 × 20 = 2.7 seconds.
  return delay + kSecondsPerCharacter * static_cast<float>(characters);
}

void ReadingModes::SetAuto(bool on) {
  auto_ = on;
  waited_ = 0;
}

void ReadingModes::SetSkip(bool on) {
  skip_ = on;
  waited_ = 0;
}

void ReadingModes::PlayerStepped() {
  auto_ = false;
  skip_ = false;
}

bool ReadingModes::Update(float seconds, const Scene& scene) {
  ctrlHeld_ = scene.ctrlHeld;
  if (scene.place != place_) {
    place_ = scene.place;
    waited_ = 0;
  }
  // Tested before busy, so both toggles drop even during a fade.
  if (scene.waiting == Waiting::Nothing) {
    auto_ = skip_ = false;
    return false;
  }
  if (scene.busy) return false;
  const bool line = scene.waiting == Waiting::Dialogue || scene.waiting == Waiting::Narration;
  if (Skipping()) {
    const bool passable = (line || scene.waiting == Waiting::Book) && scene.read && !scene.setPiece && scene.takesTaps;
    if (!passable) {
      if (skip_) {
        skip_ = false;
        NoltLog::Log(scene.waiting == Waiting::Choice ? "跳过停在选项处" : scene.setPiece ? "跳过停在剧情事件处"
                                                                                          : "跳过停在未读的一句");
      }
      return false;
    }
    waited_ += seconds;
    // The tiny margin accepts a sum of frame times that rounding left just short.
    if (waited_ + 1e-6f < kSkipSeconds) return false;
    waited_ = 0;
    return true;
  }
  if (!auto_ || !line || scene.setPiece || !scene.takesTaps || !scene.typed) return false;
  waited_ += seconds;
  if (waited_ + 1e-6f < AutoSeconds(scene.characters, scene.autoDelay)) return false;
  waited_ = 0;
  return true;
}

}  // namespace GameData::Scripts::Sys
