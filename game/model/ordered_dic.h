#pragma once
// A map that enumerates its entries in the order their keys were first added; replacing a value
// keeps the key's place. Keys are compared exactly. The story's switches and properties are kept
// in it, so a save writes them in the order the story set them.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace GameData::Scripts::Model {

template <class V>
class OrderedDic {
 public:
  using Entry = std::pair<std::string, V>;

  /// The value under key, or null.
  V* Find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* Find(const std::string& key) const { return const_cast<OrderedDic*>(this)->Find(key); }
  /// Whether key has an entry.
  bool ContainsKey(const std::string& key) const { return index_.contains(key); }
  /// Adds key → value when key is absent; false, and nothing changed, when it is there.
  bool TryAdd(const std::string& key, V value) {
    if (index_.contains(key)) return false;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return true;
  }
  /// Stores value under key: replaces the value of a present key, appends an absent one.
  void Set(const std::string& key, V value) {
    if (V* held = Find(key)) {
      *held = std::move(value);
    } else {
      TryAdd(key, std::move(value));
    }
  }
  /// Number of entries.
  size_t Count() const { return entries_.size(); }
  /// Keeps the first count entries and moves the others, in order, to the end of *removed.
  void Truncate(size_t count, std::vector<Entry>* removed) {
    for (size_t k = count; k < entries_.size(); ++k) {
      index_.erase(entries_[k].first);
      removed->push_back(std::move(entries_[k]));
    }
    if (count < entries_.size()) entries_.resize(count);
  }
  /// Removes every entry.
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  /// The entries in the order their keys were first added.
  const std::vector<Entry>& Entries() const { return entries_; }
  /// Iteration over Entries().
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  bool operator==(const OrderedDic& other) const { return entries_ == other.entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace GameData::Scripts::Model
