/*
 * Checks the object pool, the linked list that draws its nodes from such a pool, and the recency
 * list built on that linked list. Nodes come from the process-wide ClassPoolRegistry::Shared(),
 * which outlives a single test, so node use is measured against an idle count read beforehand and
 * not against a fixed number. List contents are compared through Elements, which also checks the
 * links in both directions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "framework/util/class_object_pool.h"
#include "framework/util/cmap_list.h"
#include "framework/util/double_lined_list.h"

namespace NoltFramework::Util {
namespace {

struct Item {
  int id = 0;
};

// A pool of 3 is filled up front. Once it is empty, Spawn(false) returns null while Spawn(true)
// makes a fourth object, which raises the outstanding count to 4.
TEST(ClassObjectPoolTest, BoundedPoolHandsOutPreparedObjectsThenRefuses) {
  ClassObjectPool<Item> pool(3);
  EXPECT_EQ(pool.IdleCount(), 3);
  std::vector<std::unique_ptr<Item>> out;
  for (int i = 0; i < 3; ++i) out.push_back(pool.Spawn(false));
  for (auto& p : out) EXPECT_NE(p, nullptr);
  EXPECT_EQ(pool.Spawn(false), nullptr);
  EXPECT_EQ(pool.NoRecycleCount(), 3);

  auto extra = pool.Spawn(true);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(pool.NoRecycleCount(), 4);
  // Keeps the address, because the loop below moves the owning pointers away.
  Item* last = out.back().get();
  for (auto& p : out) EXPECT_TRUE(pool.Recycle(std::move(p)));
  // The pool already holds 3, so the extra object is refused, yet it still counts as returned: 4
  // out, less three accepted, less this one, gives 0. The null below changes nothing.
  EXPECT_FALSE(pool.Recycle(std::move(extra)));
  EXPECT_FALSE(pool.Recycle(nullptr));
  EXPECT_EQ(pool.IdleCount(), 3);
  EXPECT_EQ(pool.NoRecycleCount(), 0);
  EXPECT_EQ(pool.Spawn(false).get(), last) << "the most recently returned object comes out first";
}

// Zero and negative maximums both mean no limit. Nothing is prepared in advance, and Recycle also
// accepts objects the pool never handed out.
TEST(ClassObjectPoolTest, UnboundedPoolStartsEmptyAndTakesAnyNumber) {
  for (int32_t maxCount : {0, -4}) {
    ClassObjectPool<Item> pool(maxCount);
    EXPECT_EQ(pool.IdleCount(), 0);
    EXPECT_EQ(pool.Spawn(false), nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(pool.Recycle(std::make_unique<Item>()));
    EXPECT_EQ(pool.IdleCount(), 10);
  }
}

TEST(ClassPoolRegistryTest, FirstRequestFixesTheCapacity) {
  ClassPoolRegistry registry;
  ClassObjectPool<Item>& first = registry.GetOrCreateClassPool<Item>(1000);
  // The 5 is ignored, since a pool for this type already exists with 1000 objects prepared.
  ClassObjectPool<Item>& again = registry.GetOrCreateClassPool<Item>(5);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(again.MaxCount(), 1000);
  EXPECT_EQ(again.IdleCount(), 1000);
  // Pools of different element types are unrelated types, so their addresses can only be compared
  // as void pointers.
  EXPECT_NE(static_cast<void*>(&registry.GetOrCreateClassPool<std::string>(2)), static_cast<void*>(&first));
}

// Walks the chain both ways and checks it is proper: the same elements, in mirror order,
// Count() steps each way.
template <class T>
std::vector<T> Elements(const DoubleLinedList<T>& list) {
  std::vector<T> forward;
  const DoubleLinkedListNode<T>* prev = nullptr;
  for (auto* n = list.Head(); n; n = n->next) {
    EXPECT_EQ(n->prev, prev);
    forward.push_back(n->t);
    prev = n;
  }
  // After the walk prev is the last node visited, or null for an empty list, so one check covers
  // both cases.
  EXPECT_EQ(prev, list.Tail());
  std::vector<T> backward;
  for (auto* n = list.Tail(); n; n = n->prev) backward.push_back(n->t);
  EXPECT_EQ(std::vector<T>(backward.rbegin(), backward.rend()), forward);
  EXPECT_EQ(static_cast<int32_t>(forward.size()), list.Count());
  return forward;
}

using Strings = std::vector<std::string>;

// The node pointers b and c stay usable across the moves, because MoveToHead relinks a node and
// does not replace it. The steps cover moving the tail, moving the head onto itself, removing from
// the middle, and emptying and refilling the list.
TEST(DoubleLinedListTest, LinksMovesAndRemovesKeepingAProperChain) {
  DoubleLinedList<std::string> list;
  auto* b = list.AddToHeader("b");
  list.AddToHeader("a");
  auto* c = list.AddToTail("c");
  EXPECT_EQ(Elements(list), (Strings{"a", "b", "c"}));
  list.MoveToHead(c);
  EXPECT_EQ(Elements(list), (Strings{"c", "a", "b"}));
  list.MoveToHead(list.Head());
  EXPECT_EQ(Elements(list), (Strings{"c", "a", "b"}));
  list.RemoveNode(b);
  EXPECT_EQ(Elements(list), (Strings{"c", "a"}));
  list.MoveToHead(list.Tail());
  EXPECT_EQ(Elements(list), (Strings{"a", "c"}));
  list.RemoveNode(list.Head());
  list.RemoveNode(list.Head());
  EXPECT_EQ(Elements(list), Strings{});
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  list.AddToTail("z");
  EXPECT_EQ(Elements(list), Strings{"z"});
}

TEST(DoubleLinedListTest, NullAndForeignNodesAreLeftAlone) {
  engine::LogCapture log;
  DoubleLinedList<int> list, other;
  list.AddToTail(1);
  list.AddToTail(2);
  auto* foreign = other.AddToTail(9);
  other.AddToTail(8);
  // The typed empty pointer selects the overload that takes a ready-made node.
  EXPECT_EQ(list.AddToHeader(std::unique_ptr<DoubleLinkedListNode<int>>()), nullptr);
  list.RemoveNode(nullptr);
  list.MoveToHead(nullptr);
  list.RemoveNode(foreign);
  list.MoveToHead(foreign);
  EXPECT_EQ(Elements(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(Elements(other), (std::vector<int>{9, 8}));
  // One line for each of the two calls with a foreign node; the null calls log nothing.
  EXPECT_EQ(log.Count("not linked in this list"), 2);
}

TEST(DoubleLinedListTest, RemovedNodesReturnToTheSharedPoolCleared) {
  // A type local to this test gives the node pool a single user, which is why the outstanding
  // count can be expected to be exactly 0 at the end.
  struct Tracked {
    std::shared_ptr<int> ref;
  };
  auto& pool = ClassPoolRegistry::Shared().GetOrCreateClassPool<DoubleLinkedListNode<Tracked>>(500);
  auto element = std::make_shared<int>(5);
  {
    DoubleLinedList<Tracked> list;
    EXPECT_EQ(&ClassPoolRegistry::Shared().GetOrCreateClassPool<DoubleLinkedListNode<Tracked>>(1), &pool);
    int idle = pool.IdleCount();
    list.AddToTail(Tracked{element});
    list.AddToTail(Tracked{element});
    EXPECT_EQ(pool.IdleCount(), idle - 2);
    list.RemoveNode(list.Head());
    EXPECT_EQ(pool.IdleCount(), idle - 1);
    // The two owners are the local variable and the node still in the list; a recycled node that
    // kept its element would make it 3.
    EXPECT_EQ(element.use_count(), 2) << "the recycled node must not keep its element";
  }
  EXPECT_EQ(element.use_count(), 1) << "destroying the list returns its nodes";
  EXPECT_EQ(pool.NoRecycleCount(), 0);
}

TEST(CMapListTest, RecencyOrderAfterInsertRefreshPopAndClear) {
  CMapList<std::string> lru;
  lru.InsertToHead("a");
  lru.InsertToHead("b");
  lru.InsertToHead("c");
  EXPECT_EQ(Elements(lru.List()), (Strings{"c", "b", "a"}));
  EXPECT_EQ(lru.Back(), "a");
  // Refreshing moves "a" to the front, giving a, c, b, so "b" becomes the oldest and is what Pop
  // removes.
  EXPECT_TRUE(lru.Reflesh("a"));
  EXPECT_EQ(lru.Back(), "b");
  lru.Pop();
  EXPECT_EQ(lru.Size(), 2);
  EXPECT_FALSE(lru.Find("b"));
  EXPECT_EQ(Elements(lru.List()), (Strings{"a", "c"}));

  // Inserting an element that is already present moves it to the front and adds no second entry,
  // so the size stays 2.
  lru.InsertToHead("c");
  EXPECT_EQ(lru.Size(), 2);
  EXPECT_EQ(Elements(lru.List()), (Strings{"c", "a"}));

  EXPECT_FALSE(lru.Reflesh("zz"));
  lru.Remove("zz");
  EXPECT_EQ(lru.Size(), 2);
  lru.Remove("c");
  EXPECT_EQ(Elements(lru.List()), Strings{"a"});
  EXPECT_TRUE(lru.Find("a"));

  lru.InsertToHead("d");
  lru.Clear();
  EXPECT_EQ(lru.Size(), 0);
  EXPECT_EQ(lru.Back(), "");
  EXPECT_FALSE(lru.Find("a"));
  EXPECT_EQ(Elements(lru.List()), Strings{});
  // Pop on an empty list does nothing; the size must not fall below 0.
  lru.Pop();
  EXPECT_EQ(lru.Size(), 0);
}

TEST(CMapListTest, PointerElementsByIdentityAndNodesBackToThePool) {
  auto& pool = ClassPoolRegistry::Shared().GetOrCreateClassPool<DoubleLinkedListNode<Item*>>(500);
  // All three have the same id, so only their addresses tell them apart.
  Item x, y, z;
  int idle = pool.IdleCount();
  {
    CMapList<Item*> lru;
    EXPECT_EQ(lru.Back(), nullptr);
    for (Item* p : {&x, &y, &z}) lru.InsertToHead(p);
    EXPECT_EQ(pool.IdleCount(), idle - 3);
    EXPECT_EQ(lru.Back(), &x);
    lru.Clear();
    EXPECT_EQ(pool.IdleCount(), idle);
    // Leaves one node in the list, so that the destructor has something to give back.
    lru.InsertToHead(&y);
  }
  EXPECT_EQ(pool.IdleCount(), idle) << "a destroyed map list gives its nodes back";
}

}  // namespace
}  // namespace NoltFramework::Util
