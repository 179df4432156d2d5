#pragma once
// A doubly linked list whose nodes come from, and go back to, one shared node pool per element type.
// Not thread-safe: main thread only.
#include <cstdint>
#include <memory>

#include "engine/core/log.h"
#include "framework/util/class_object_pool.h"

namespace NoltFramework::Util {

template <class T>
class DoubleLinedList;

/// One link of a DoubleLinedList: neighbours and the element (T{} while idle in the pool).
template <class T>
class DoubleLinkedListNode {
 public:
  DoubleLinkedListNode* prev = nullptr;
  DoubleLinkedListNode* next = nullptr;
  T t{};

 private:
  friend class DoubleLinedList<T>;
  const DoubleLinedList<T>* owner_ = nullptr;  // the list it is linked in; lets lists refuse foreign nodes
};

/// Head is the front, Tail the back. The list owns its linked nodes: removing a node, or
/// destroying the list, returns them to the shared pool of DoubleLinkedListNode<T>
/// (ClassPoolRegistry, 500 nodes made in advance on the first list of that element type).
template <class T>
class DoubleLinedList {
 public:
  using Node = DoubleLinkedListNode<T>;
  static constexpr int32_t kNodePoolSize = 500;

  /// An empty list on the shared node pool of its element type.
  DoubleLinedList()
      : doubleLinkNodePool_(&ClassPoolRegistry::Shared().GetOrCreateClassPool<Node>(kNodePoolSize)) {}
  /// Returns every linked node to the pool.
  ~DoubleLinedList() {
    while (tail_) RemoveNode(tail_);
  }
  DoubleLinedList(const DoubleLinedList&) = delete;
  DoubleLinedList& operator=(const DoubleLinedList&) = delete;

  /// The first node, null when empty.
  Node* Head() const { return head_; }
  /// The last node, null when empty.
  Node* Tail() const { return tail_; }
  /// Number of linked nodes.
  int32_t Count() const { return count_; }

  /// Links a pooled node holding t at the front; returns it.
  Node* AddToHeader(T t) { return AddToHeader(SpawnNode(std::move(t))); }
  /// Links an unlinked node at the front and takes it over; null gives null.
  Node* AddToHeader(std::unique_ptr<Node> node) {
    if (!node) return nullptr;
    Node* n = node.release();
    n->owner_ = this;
    n->prev = nullptr;
    n->next = head_;
    if (head_) {
      head_->prev = n;
    } else {
      tail_ = n;
    }
    head_ = n;
    ++count_;
    return n;
  }

  /// Links a pooled node holding t at the back; returns it.
  Node* AddToTail(T t) { return AddToTail(SpawnNode(std::move(t))); }
  /// Links an unlinked node at the back and takes it over; null gives null.
  Node* AddToTail(std::unique_ptr<Node> node) {
    if (!node) return nullptr;
    Node* n = node.release();
    n->owner_ = this;
    n->next = nullptr;
    n->prev = tail_;
    if (tail_) {
      tail_->next = n;
    } else {
      head_ = n;
    }
    tail_ = n;
    ++count_;
    return n;
  }

  /// Unlinks the node, clears its links and element and returns it to the pool; null does nothing.
  void RemoveNode(Node* node) {
    if (!node) return;
    if (!IsMine(node, "RemoveNode")) return;
    if (node == head_) head_ = node->next;
    if (node == tail_) tail_ = node->prev;
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = nullptr;
    node->next = nullptr;
    node->t = T{};
    node->owner_ = nullptr;
    --count_;
    doubleLinkNodePool_->Recycle(std::unique_ptr<Node>(node));
  }

  /// Moves a linked node to the front; null, the head and unlinked nodes are left alone.
  void MoveToHead(Node* node) {
    if (!node || node == head_ || (!node->prev && !node->next)) return;
    if (!IsMine(node, "MoveToHead")) return;
    if (node == tail_) tail_ = node->prev;
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = nullptr;
    node->next = head_;
    head_->prev = node;
    head_ = node;
    if (!tail_) tail_ = node;
  }

 private:
  std::unique_ptr<Node> SpawnNode(T t) {
    std::unique_ptr<Node> node = doubleLinkNodePool_->Spawn(true);
    node->prev = nullptr;
    node->next = nullptr;
    node->t = std::move(t);
    return node;
  }

  bool IsMine(const Node* node, const char* operation) const {
    if (node->owner_ == this) return true;
    engine::Log::Error(std::string("DoubleLinedList.") + operation + ": the node is not linked in this list, ignored");
    return false;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int32_t count_ = 0;
  ClassObjectPool<Node>* doubleLinkNodePool_;
};

}  // namespace NoltFramework::Util
