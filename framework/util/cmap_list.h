#pragma once
// The least-recently-used list: a linked list in recency order plus a map from element to node,
// so insert-at-head, refresh, lookup, removal and pop from the tail are constant-time.
// Not thread-safe: main thread only.
#include <cstdint>
#include <unordered_map>

#include "framework/util/double_lined_list.h"

namespace NoltFramework::Util {

/// Head = most recently inserted or refreshed, tail = least recent. Elements are map keys compared
/// by T's own equality and std::hash<T> (pointers compare by identity, as the resource items do).
/// Destroying the map list clears it, so its nodes go back to the shared node pool.
template <class T>
class CMapList {
 public:
  using Node = DoubleLinkedListNode<T>;

  /// An empty map list.
  CMapList() = default;
  /// Clears, so every node goes back to the pool.
  ~CMapList() { Clear(); }
  CMapList(const CMapList&) = delete;
  CMapList& operator=(const CMapList&) = delete;

  /// Puts t at the head: moves it there when present, else links a new node.
  void InsertToHead(const T& t) {
    if (Reflesh(t)) return;
    findMap_.emplace(t, dLink_.AddToHeader(t));
  }

  /// Marks t as just used (moves it to the head); false when t is not in the list.
  bool Reflesh(const T& t) {
    auto it = findMap_.find(t);
    if (it == findMap_.end()) return false;
    dLink_.MoveToHead(it->second);
    return true;
  }

  /// Whether t is in the list.
  bool Find(const T& t) const { return findMap_.contains(t); }

  /// Takes t out (its node returns to the pool); nothing when absent.
  void Remove(const T& t) {
    auto it = findMap_.find(t);
    if (it == findMap_.end()) return;
    dLink_.RemoveNode(it->second);
    findMap_.erase(it);
  }

  /// The least recent element, or T{} when the list is empty.
  T Back() const { return dLink_.Tail() ? dLink_.Tail()->t : T{}; }

  /// Removes the least recent element; nothing when empty.
  void Pop() {
    if (dLink_.Tail()) Remove(T(dLink_.Tail()->t));
  }

  /// Number of elements.
  int32_t Size() const { return static_cast<int32_t>(findMap_.size()); }

  /// Removes every element from the tail on, returning each node to the pool.
  void Clear() {
    while (dLink_.Tail()) Remove(T(dLink_.Tail()->t));
  }

  /// Read-only view of the recency chain.
  const DoubleLinedList<T>& List() const { return dLink_; }

 private:
  DoubleLinedList<T> dLink_;
  std::unordered_map<T, Node*> findMap_;
};

}  // namespace NoltFramework::Util
