#pragma once
// Boxed<T>: an optional value kept on the heap, one pointer wide when empty. For records with
// several optional parts of which few are present (a plot item carries one payload of five), it
// takes the place of std::optional<T> with the same face: test it, ->, *, emplace, reset, assign
// a value or std::nullopt. Copies copy the value; moves move the box.
#include <memory>
#include <optional>
#include <utility>

namespace engine::rec {

template <class T>
class Boxed {
 public:
  Boxed() = default;
  Boxed(std::nullopt_t) {}
  Boxed(const T& value) : value_(std::make_unique<T>(value)) {}
  Boxed(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;

  Boxed& operator=(const Boxed& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  Boxed& operator=(std::nullopt_t) {
    value_.reset();
    return *this;
  }
  Boxed& operator=(const T& value) {
    emplace(value);
    return *this;
  }
  Boxed& operator=(T&& value) {
    emplace(std::move(value));
    return *this;
  }
  /// Takes an optional's value, or becomes empty with it.
  Boxed& operator=(const std::optional<T>& value) {
    value_ = value ? std::make_unique<T>(*value) : nullptr;
    return *this;
  }

  /// Holds a new value made from args; returns it.
  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() noexcept { value_.reset(); }

  bool has_value() const noexcept { return value_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  T* operator->() noexcept { return value_.get(); }
  const T* operator->() const noexcept { return value_.get(); }
  T& operator*() noexcept { return *value_; }
  const T& operator*() const noexcept { return *value_; }

  /// Equal when both are empty or both hold equal values.
  friend bool operator==(const Boxed& a, const Boxed& b) { return a.has_value() == b.has_value() && (!a || *a == *b); }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace engine::rec
