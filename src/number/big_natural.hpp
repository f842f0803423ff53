// BigNatural: a fixed-capacity natural number for exact decimal and binary scaling.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace digipat {

// A natural number of fixed capacity in 32-bit limbs, for exact decimal and
// binary scaling: the power-of-ten table is built from it at compile time and
// the digit conversion uses it at run time. Results that would pass the
// capacity lose their top limbs; callers size it for their largest operand.
template <int kLimbs>
class BigNatural {
 public:
  static constexpr int kLimbBits = 32;
  static constexpr int kCapacityBits = kLimbs * kLimbBits;

  constexpr BigNatural() = default;
  constexpr explicit BigNatural(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> kLimbBits);
    size_ = value == 0 ? 0 : (limbs_[1] != 0 ? 2 : 1);
  }

  constexpr void SetBit(int index) {
    const int limb = index / kLimbBits;
    limbs_[limb] |= std::uint32_t{1} << (index % kLimbBits);
    size_ = std::max(size_, limb + 1);
  }
  constexpr bool Bit(int index) const {
    return ((Limb(index / kLimbBits) >> (index % kLimbBits)) & 1U) != 0;
  }
  constexpr bool AnyBitBelow(int index) const {
    const int whole = index / kLimbBits;
    for (int i = 0; i < whole && i < size_; ++i) {
      if (limbs_[i] != 0) return true;
    }
    const std::uint32_t mask = (std::uint32_t{1} << (index % kLimbBits)) - 1;
    return (Limb(whole) & mask) != 0;
  }
  // The index of the highest set bit, -1 for zero.
  constexpr int TopBit() const {
    if (size_ == 0) return -1;
    const std::uint32_t top = limbs_[size_ - 1];
    int bit = kLimbBits - 1;
    while (((top >> bit) & 1U) == 0) --bit;
    return (size_ - 1) * kLimbBits + bit;
  }

  constexpr void MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> kLimbBits;
    }
    if (carry != 0 && size_ < kLimbs) limbs_[size_++] = static_cast<std::uint32_t>(carry);
    Trim();
  }
  // Divides in place; returns whether the division left a remainder.
  constexpr bool DivideSmall(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t current = (remainder << kLimbBits) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    Trim();
    return remainder != 0;
  }
  // Ten to the power nine digits at a time, which keeps compile-time
  // evaluation within every compiler's limits.
  constexpr void MultiplyPowerOfTen(int exponent) {
    for (; exponent >= kChunkDigits; exponent -= kChunkDigits) MultiplySmall(kTenToChunk);
    if (exponent > 0) MultiplySmall(SmallPowerOfTen(exponent));
  }
  // Returns whether any division left a remainder; the quotient is the same
  // as that of one division by the whole power.
  constexpr bool DividePowerOfTen(int exponent) {
    bool inexact = false;
    for (; exponent >= kChunkDigits; exponent -= kChunkDigits) {
      inexact = DivideSmall(kTenToChunk) || inexact;
    }
    if (exponent > 0) inexact = DivideSmall(SmallPowerOfTen(exponent)) || inexact;
    return inexact;
  }

  constexpr void ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int whole = bits / kLimbBits;
    const int part = bits % kLimbBits;
    const int new_size = std::min(size_ + whole + 1, kLimbs);
    for (int i = new_size - 1; i >= 0; --i) {
      const int from = i - whole;
      std::uint64_t value = from >= 0 && from < size_ ? std::uint64_t{limbs_[from]} << part : 0;
      if (part != 0 && from - 1 >= 0 && from - 1 < size_) {
        value |= limbs_[from - 1] >> (kLimbBits - part);
      }
      limbs_[i] = static_cast<std::uint32_t>(value);
    }
    size_ = new_size;
    Trim();
  }
  constexpr void ShiftRightOne() {
    for (int i = 0; i < size_; ++i) {
      const std::uint32_t high = i + 1 < size_ ? limbs_[i + 1] << (kLimbBits - 1) : 0;
      limbs_[i] = (limbs_[i] >> 1) | high;
    }
    Trim();
  }

  constexpr void Add(const BigNatural& other) {
    std::uint64_t carry = 0;
    const int n = std::max(size_, other.size_);
    for (int i = 0; i < n; ++i) {
      const std::uint64_t sum = std::uint64_t{Limb(i)} + other.Limb(i) + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> kLimbBits;
    }
    size_ = n;
    if (carry != 0 && size_ < kLimbs) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }
  // Requires *this >= other.
  constexpr void Subtract(const BigNatural& other) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      std::int64_t difference = std::int64_t{limbs_[i]} - other.Limb(i) - borrow;
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << kLimbBits;
      limbs_[i] = static_cast<std::uint32_t>(difference);
    }
    Trim();
  }
  constexpr int Compare(const BigNatural& other) const {
    if (size_ != other.size_) return size_ < other.size_ ? -1 : 1;
    for (int i = size_ - 1; i >= 0; --i) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr int kChunkDigits = 9;
  static constexpr std::uint32_t kTenToChunk = 1'000'000'000;

  static constexpr std::uint32_t SmallPowerOfTen(int count) {
    std::uint32_t value = 1;
    for (int i = 0; i < count; ++i) value *= 10;
    return value;
  }
  constexpr std::uint32_t Limb(int i) const { return i < size_ ? limbs_[i] : 0; }
  constexpr void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, kLimbs> limbs_{};
  int size_ = 0;
};

}  // namespace digipat
