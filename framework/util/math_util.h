#pragma once
// Random helpers: percent rolls, a random pick, ranged integers and shuffled number lists.
// Main thread only (the shared random source takes no lock).
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "engine/core/log.h"

namespace NoltFramework::Framework::Util {

class MathUtil {
 public:
  /// The run's shared random source: made with the runtime, from the runtime's seed when it has
  /// one (headless runs do, so they repeat), else from the system's entropy.
  static std::mt19937& SharedRandom();
  /// Reseeds the shared source, for runs that must repeat.
  static void SeedShared(uint32_t seed);

  /// Draws 0..99 from the shared source: true when percent ≥ the draw (0 → 1 in 100; ≥ 99 → always).
  static bool Percent(int32_t percent);

  /// An element chosen uniformly by the shared source; T{} with an error line for an empty span.
  template <class T>
  static T GetRandomValueFrom(std::span<const T> values) {
    if (values.empty()) {
      engine::Log::Error("MathUtil.GetRandomValueFrom: the array is empty, nothing to pick");
      return T{};
    }
    std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
    return values[pick(SharedRandom())];
  }

  /// A uniform integer in min..max, both included, from ran, or from a new freshly seeded
  /// generator when ran is null. min > max gives min with an error line.
  static int32_t RanInt(int32_t min, int32_t max, std::mt19937* ran);
};

}  // namespace NoltFramework::Framework::Util

namespace NoltFramework::Util {

class ArrayUtil {
 public:
  /// An element chosen uniformly by a new freshly seeded generator; 0 with an error line when empty.
  int32_t GetRandomNumber(std::span<const int32_t> arr) const;
};

class ListUtil {
 public:
  /// The numbers 1..count in a uniformly random order; empty for count ≤ 0.
  static std::vector<int32_t> GetRandomList(int32_t count);
};

}  // namespace NoltFramework::Util
