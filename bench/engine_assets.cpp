// Asset costs: measuring the length of a three-minute MP3 by walking its frame headers and from
// its Xing frame count, and loading a 1024 × 1024 sprite from PNG bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset/asset_system.h"
#include "engine/asset/audio_length.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "tests/support/png_writer.h"


namespace {

constexpr int kThreeMinutesOfFrames = 6891;  // 180 s of MPEG-1 Layer III at 44.1 kHz
constexpr size_t kFrameBytes = 417;          // 128 kbit/s

std::vector<uint8_t> ThreeMinuteMp3(bool xing) {
  std::vector<uint8_t> data(kThreeMinutesOfFrames * kFrameBytes, 0);
  for (size_t at = 0; at < data.size(); at += kFrameBytes) {
    data[at] = 0xFF;
    data[at + 1] = 0xFB;
    data[at + 2] = 0x90;
  }
  if (xing) {
    const uint8_t tag[] = {'X', 'i', 'n', 'g', 0, 0, 0, 1, 0, 0, 0x1A, 0xEB};
    std::copy(std::begin(tag), std::end(tag), data.begin() + 4 + 32);
  }
  return data;
}

// Arg 0: every frame header walked; arg 1: the Xing frame count read.
void BM_Mp3Length(benchmark::State& state) {
  std::vector<uint8_t> data = ThreeMinuteMp3(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(engine::MeasureAudioLength(data).seconds);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Mp3Length)->Arg(0)->Arg(1);

std::string GradientPng(int side) {
  return nolt::testing::MakePng(side, side, [side](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * side + x) * 4;
    auto at = [i](size_t channel) { return static_cast<uint8_t>((i + channel) * 7 / 3); };
    return nolt::testing::Rgba{at(0), at(1), at(2), at(3)};
  });
}

// Decoding a background-sized sprite and unloading it again.
void BM_SpriteLoad(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Runtime runtime;
  std::string png = GradientPng(1024);
  for (auto _ : state) {
    engine::Asset* sprite =
        runtime.Assets().LoadFromMemory("Assets/GameData/Images/Location/bg.png", engine::AssetKind::Sprite, png);
    benchmark::DoNotOptimize(sprite);
    runtime.Assets().UnloadAsset(sprite);
  }
}
BENCHMARK(BM_SpriteLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
