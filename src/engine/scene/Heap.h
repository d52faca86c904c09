#pragma once
// Heap: a priority queue (as std::priority_queue: top() is the element that `compare` puts
// last) whose order among equal elements is our own, not the standard library's.
//
// The standard leaves how a heap orders elements that compare equal to each library, so the
// same pushes popped in another order in the browser build (libc++) than on the desktop
// (libstdc++), and the free-spot search filled a ring of equal distances the other way round.
// This one sifts as the desktop's library always did (the hole sinks to a leaf along the
// larger child, then the moved element rises), so every result made before still holds.

#include <cstddef>
#include <utility>
#include <vector>

namespace td {

template <class T, class Compare>
class Heap {
 public:
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const T& top() const { return items_.front(); }
  void clear() { items_.clear(); }

  void push(T value) {
    items_.push_back(std::move(value));
    T moving = std::move(items_.back());
    Rise(items_.size() - 1, 0, std::move(moving));
  }

  void pop() {
    const size_t len = items_.size() - 1;
    if (len > 0) {
      T moving = std::move(items_[len]);
      items_[len] = std::move(items_[0]);
      Sink(len, std::move(moving));
    }
    items_.pop_back();
  }

 private:
  void Rise(size_t hole, size_t top, T value) {
    while (hole > top) {
      const size_t parent = (hole - 1) / 2;
      if (!compare_(items_[parent], value)) break;
      items_[hole] = std::move(items_[parent]);
      hole = parent;
    }
    items_[hole] = std::move(value);
  }

  // Fills the hole at the root of the first `len` items with `value`.
  void Sink(size_t len, T value) {
    size_t hole = 0, child = 0;
    while (len > 0 && child < (len - 1) / 2) {
      child = 2 * (child + 1);
      if (compare_(items_[child], items_[child - 1])) --child;
      items_[hole] = std::move(items_[child]);
      hole = child;
    }
    if ((len & 1) == 0 && len >= 2 && child == (len - 2) / 2) {
      child = 2 * (child + 1);
      items_[hole] = std::move(items_[child - 1]);
      hole = child - 1;
    }
    Rise(hole, 0, std::move(value));
  }

  std::vector<T> items_;
  Compare compare_;
};

}  // namespace td
