// RingQueue: a first-in first-out queue in a fixed ring.
#pragma once

#include <array>
#include <cstddef>

namespace digipat {

// At most `kCapacity` values, oldest first, in an array of their own: nothing
// is allocated, and a full queue refuses what is pushed and keeps what it
// holds. Not safe against threads: its owner holds the lock.
template <typename Value, std::size_t kCapacity>
class RingQueue {
 public:
  static_assert(kCapacity > 0);

  // Appends `value`; false when the queue is full (and `value` is dropped).
  bool Push(const Value& value) {
    if (Full()) return false;
    values_[(head_ + count_) % kCapacity] = value;
    ++count_;
    return true;
  }
  // Takes the oldest value; false when none is queued.
  bool Pop(Value& value) {
    if (Empty()) return false;
    value = values_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return true;
  }
  void Clear() {
    head_ = 0;
    count_ = 0;
  }
  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  std::size_t Size() const { return count_; }

 private:
  std::array<Value, kCapacity> values_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace digipat
