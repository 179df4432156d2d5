#include "engine/audio/audio_mixer.h"

namespace engine {
namespace {
class HeadlessMixer final : public AudioMixer {
 public:
  void Tick(float) override {}
};
}  // namespace

std::unique_ptr<AudioMixer> MakeHeadlessMixer() { return std::make_unique<HeadlessMixer>(); }
}  // namespace engine
