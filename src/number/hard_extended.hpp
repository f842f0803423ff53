// HardExtended: the x87 80-bit long double where the compiler has it.
#pragma once

// The extended type on compilers whose long double is the x87 80-bit format:
// every operation is one hardware instruction with a 64-bit significand.

#if defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384
#define DIGIPAT_HAVE_HARD_EXTENDED 1

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>

#include "number/extended_bits.hpp"

namespace digipat {

// Wraps one long double and keeps it at full width. Each operator computes on the raw value and
// rewraps the result through FromNative, so a chain of operations stays in this type until an
// explicit conversion rounds it to float or double. Scaled builds constants from a significand and
// a power of two, while FromBits and Bits cross to the separate fields by copying bytes.
class HardExtended {
 public:
  constexpr HardExtended() = default;
  constexpr HardExtended(float value) : value_(value) {}
  constexpr HardExtended(double value) : value_(value) {}
  // Exact for integers of up to 64 bits, since the significand holds 64. The template also keeps
  // an int operand, as in x * -1, from being ambiguous between the float and double constructors.
  template <std::integral Integer>
  constexpr HardExtended(Integer value) : value_(static_cast<long double>(value)) {}

  // significand x 2^exponent, which must be representable; for building
  // constants at compile time.
  static constexpr HardExtended Scaled(std::uint64_t significand, int exponent) {
    auto value = static_cast<long double>(significand);
    // Doubling and halving only move the exponent, so no step rounds when the result is
    // representable: Scaled(3, -2) goes 3, 1.5, 0.75.
    for (; exponent > 0; --exponent) value *= 2.0L;
    for (; exponent < 0; ++exponent) value *= 0.5L;
    return FromNative(value);
  }

  // The x87 layout puts the significand in the low eight bytes and the sign with the exponent in
  // the next two; the padding after them stays zero. The exponent must not exceed
  // kExtendedMaxExponent, or its top bit would set the sign. For -1 the significand is 2^63 and
  // the upper word 0x8000 | 16383 = 0xBFFF.
  static HardExtended FromBits(ExtendedBits bits) {
    std::array<unsigned char, sizeof(long double)> bytes{};
    const auto sign_exponent =
        static_cast<std::uint16_t>((bits.sign ? kSignBit : 0U) | bits.exponent);
    std::memcpy(bytes.data(), &bits.significand, sizeof bits.significand);
    std::memcpy(bytes.data() + sizeof bits.significand, &sign_exponent, sizeof sign_exponent);
    long double value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return FromNative(value);
  }
  ExtendedBits Bits() const {
    std::array<unsigned char, sizeof(long double)> bytes{};
    // This copies the padding too, but only the first ten bytes are read below, so stray padding
    // cannot affect the fields.
    std::memcpy(bytes.data(), &value_, sizeof value_);
    ExtendedBits bits;
    std::uint16_t sign_exponent = 0;
    std::memcpy(&bits.significand, bytes.data(), sizeof bits.significand);
    std::memcpy(&sign_exponent, bytes.data() + sizeof bits.significand, sizeof sign_exponent);
    bits.sign = (sign_exponent & kSignBit) != 0;
    bits.exponent = static_cast<std::uint16_t>(sign_exponent & kExtendedMaxExponent);
    return bits;
  }

  // Rounds straight to float, as passing through double could round twice. Being explicit, it also
  // keeps mixed expressions such as x + 1 from being ambiguous with the built-in operators.
  constexpr explicit operator float() const { return static_cast<float>(value_); }
  constexpr explicit operator double() const { return static_cast<double>(value_); }

  bool IsNaN() const { return std::isnan(value_); }
  bool IsInfinite() const { return std::isinf(value_); }
  bool IsFinite() const { return std::isfinite(value_); }

  // Flips the sign of a zero as well, which 0 - x would not.
  constexpr HardExtended operator-() const { return FromNative(-value_); }
  friend constexpr HardExtended operator+(HardExtended a, HardExtended b) {
    return FromNative(a.value_ + b.value_);
  }
  friend constexpr HardExtended operator-(HardExtended a, HardExtended b) {
    return FromNative(a.value_ - b.value_);
  }
  friend constexpr HardExtended operator*(HardExtended a, HardExtended b) {
    return FromNative(a.value_ * b.value_);
  }
  friend constexpr HardExtended operator/(HardExtended a, HardExtended b) {
    return FromNative(a.value_ / b.value_);
  }
  constexpr HardExtended& operator+=(HardExtended b) { return *this = *this + b; }
  constexpr HardExtended& operator-=(HardExtended b) { return *this = *this - b; }
  constexpr HardExtended& operator*=(HardExtended b) { return *this = *this * b; }
  constexpr HardExtended& operator/=(HardExtended b) { return *this = *this / b; }

  // As in IEEE, a NaN equals nothing, itself included, and +0 equals -0 although their Bits
  // differ.
  friend constexpr bool operator==(HardExtended a, HardExtended b) { return a.value_ == b.value_; }
  friend constexpr bool operator<(HardExtended a, HardExtended b) { return a.value_ < b.value_; }
  friend constexpr bool operator<=(HardExtended a, HardExtended b) { return a.value_ <= b.value_; }
  friend constexpr bool operator>(HardExtended a, HardExtended b) { return a.value_ > b.value_; }
  friend constexpr bool operator>=(HardExtended a, HardExtended b) { return a.value_ >= b.value_; }

  // The C library's exp; beyond the extended range it gives +infinity.
  friend HardExtended Exp(HardExtended x) { return FromNative(std::exp(x.value_)); }

 private:
  // The sign's place in the 16-bit word above the significand.
  static constexpr unsigned kSignBit = 0x8000U;

  static constexpr HardExtended FromNative(long double value) {
    HardExtended result;
    result.value_ = value;
    return result;
  }

  long double value_ = 0;
};

}  // namespace digipat

#endif
