/*
 * Draws random numbers from two kinds of source: one shared generator held in the current
 * runtime's slots, and new generators seeded from system entropy. Percent rolls use the shared
 * one, while the array pick and the shuffled list use new ones, so reseeding the shared source
 * does not make those two repeat.
 */
#include "framework/util/math_util.h"

#include <string>

#include "engine/runtime/runtime.h"

namespace {

// A new generator for the "fresh generator" calls, seeded from the system's entropy.
std::mt19937 FreshGenerator() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device()};
  return std::mt19937(seed);
}

/// The shared random source of one runtime.
struct SharedRandomSlot {
  std::mt19937 generator = StartingGenerator();

  static std::mt19937 StartingGenerator() {
    if (engine::Runtime::Exists()) {
      // The optional is tested for presence, not value, so a seed of 0 is used like any other.
      if (std::optional<uint32_t> seed = engine::Runtime::Get().RandomSeed()) return std::mt19937(*seed);
    }
    return FreshGenerator();
  }
};

}  // namespace

namespace NoltFramework::Framework::Util {

std::mt19937& MathUtil::SharedRandom() { return engine::Runtime::CurrentSlots().GetOrCreate<SharedRandomSlot>().generator; }

// Reseeds in place, so references already obtained from SharedRandom follow the new sequence.
void MathUtil::SeedShared(uint32_t seed) { SharedRandom().seed(seed); }

bool MathUtil::Percent(int32_t percent) {
  std::uniform_int_distribution<int32_t> roll(0, 99);
  // The comparison includes equality: 30 succeeds on draws 0 to 30, 31 in 100, and a negative
  // percent never does.
  return percent >= roll(SharedRandom());
}

int32_t MathUtil::RanInt(int32_t min, int32_t max, std::mt19937* ran) {
  if (min > max) {
    engine::Log::Error("MathUtil.RanInt: min " + std::to_string(min) + " is above max " + std::to_string(max) +
                       ", returning min");
    return min;
  }
  std::uniform_int_distribution<int32_t> range(min, max);
  if (ran) return range(*ran);
  std::mt19937 fresh = FreshGenerator();
  return range(fresh);
}

}  // namespace NoltFramework::Framework::Util

namespace NoltFramework::Util {

int32_t ArrayUtil::GetRandomNumber(std::span<const int32_t> arr) const {
  if (arr.empty()) {
    engine::Log::Error("ArrayUtil.GetRandomNumber: the array is empty, returning 0");
    return 0;
  }
  // RanInt includes both ends, hence size minus 1; the empty check above keeps the range from
  // becoming 0 to -1.
  return arr[static_cast<size_t>(Framework::Util::MathUtil::RanInt(0, static_cast<int32_t>(arr.size()) - 1, nullptr))];
}

std::vector<int32_t> ListUtil::GetRandomList(int32_t count) {
  std::vector<int32_t> result;
  if (count <= 0) return result;
  std::mt19937 generator = FreshGenerator();
  std::vector<int32_t> work;
  work.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= count; ++i) work.push_back(i);
  result.reserve(work.size());
  while (!work.empty()) {
    // The range shrinks with work, and each pick is erased, so no number repeats. With count 3,
    // index 1 takes 2 and leaves 1, 3 for the next draw.
    std::uniform_int_distribution<size_t> pick(0, work.size() - 1);
    size_t index = pick(generator);
    result.push_back(work[index]);
    work.erase(work.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return result;
}

}  // namespace NoltFramework::Util
