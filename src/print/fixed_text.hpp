// FixedText: a heap-free text buffer for formatted results.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace digipat {

// A short text with its own fixed storage, so that formatting returns its
// result by value without touching the heap. Sizes are chosen by callers from
// proven bounds; a character beyond the capacity is dropped rather than
// written out of bounds.
template <std::size_t kCapacity>
class FixedText {
 public:
  static constexpr std::size_t Capacity() { return kCapacity; }

  void Append(char c) {
    if (length_ < kCapacity) chars_[length_++] = c;
  }
  void Append(std::string_view text) {
    const std::size_t count = std::min(text.size(), kCapacity - length_);
    for (std::size_t i = 0; i < count; ++i) chars_[length_ + i] = text[i];
    length_ += count;
  }
  void Append(std::size_t count, char c) {
    for (std::size_t i = 0; i < count; ++i) Append(c);
  }
  void Clear() { length_ = 0; }

  std::size_t Size() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  std::string_view View() const { return {chars_.data(), length_}; }
  operator std::string_view() const { return View(); }  // NOLINT: reads like text

 private:
  // Only the first length_ characters are ever read, so the rest is left
  // unset: a formatted number costs no clearing of its whole capacity.
  std::array<char, kCapacity> chars_;
  std::size_t length_ = 0;
};

}  // namespace digipat
