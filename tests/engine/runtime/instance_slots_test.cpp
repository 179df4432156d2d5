/*
 * Checks that a store makes one object per type on first request, returns that same object until
 * it is cleared, and destroys the objects newest first.
 */
#include "engine/runtime/instance_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/lifetime_trace.h"

namespace engine {
namespace {

using nolt::testing::Traced;
std::vector<std::string>& Trace() { return nolt::testing::LifetimeTrace(); }
InstanceSlots* g_store = nullptr;

/// Asks the store for Traced<'x'> from its destructor, after the clear has begun.
struct LateAsker : Traced<'L'> {
  // Runs before the base destructor, so "make x" lands ahead of "drop L" in the trace. A
  // destructor takes no arguments, hence the global g_store, which must be set while the store is
  // being destroyed.
  ~LateAsker() { g_store->GetOrCreate<Traced<'x'>>(); }
};

TEST(InstanceSlotsTest, OneObjectPerTypeUntilTheStoreIsCleared) {
  InstanceSlots slots;
  EXPECT_EQ(slots.Find<int>(), nullptr);
  int& first = slots.GetOrCreate<int>();
  first = 5;
  EXPECT_EQ(&slots.GetOrCreate<int>(), &first);
  EXPECT_EQ(slots.Find<int>(), &first);
  EXPECT_EQ(slots.GetOrCreate<std::string>(), "") << "each type has its own slot";
  EXPECT_EQ(slots.Count(), 2u);
  slots.Clear();
  EXPECT_EQ(slots.Count(), 0u);
  EXPECT_EQ(slots.GetOrCreate<int>(), 0) << "a cleared store makes the object again";
}

TEST(InstanceSlotsTest, ClearDropsTheLastMadeFirstAndWhatIsMadeMeanwhile) {
  Trace().clear();
  {
    InstanceSlots slots;
    g_store = &slots;
    slots.GetOrCreate<Traced<'a'>>();
    slots.GetOrCreate<LateAsker>();
    slots.GetOrCreate<Traced<'b'>>();
  }
  g_store = nullptr;
  // The late x becomes the newest object, so it goes before the older a.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"make a", "make L", "make b", "drop b", "make x", "drop L", "drop x",
                                               "drop a"}));
}

}  // namespace
}  // namespace engine
