// Wide and Triple: the 128- and 192-bit integers of the software extended type.
#pragma once

// The integer steps under the software extended format and its exponential:
// products, quotients and shifts of 128-bit numbers, and the 192-bit sums of
// the exponential's argument reduction.

#include <cstdint>

namespace digipat::extended_detail {

// The 128-bit steps of the arithmetic use the compiler's 128-bit integers when
// there are any; defining DIGIPAT_SOFT_EXTENDED_PORTABLE forces the version
// built from 64-bit halves, so that one is tested too.
#if defined(__SIZEOF_INT128__) && !defined(DIGIPAT_SOFT_EXTENDED_PORTABLE)
#define DIGIPAT_SOFT_EXTENDED_INT128 1
__extension__ using Uint128 = unsigned __int128;
#endif

// A 128-bit unsigned number, also read as a fixed-point fraction.
struct Wide {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

constexpr Wide Multiply64(std::uint64_t a, std::uint64_t b) {
#ifdef DIGIPAT_SOFT_EXTENDED_INT128
  const Uint128 product = Uint128{a} * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  constexpr std::uint64_t kLow32 = 0xFFFFFFFF;
  const std::uint64_t low_low = (a & kLow32) * (b & kLow32);
  const std::uint64_t high_low = (a >> 32) * (b & kLow32);
  const std::uint64_t low_high = (a & kLow32) * (b >> 32);
  const std::uint64_t high_high = (a >> 32) * (b >> 32);
  // At most (2^32 - 1)^2 + 2 (2^32 - 1): it cannot overflow.
  const std::uint64_t middle = (low_low >> 32) + (high_low & kLow32) + low_high;
  return {high_high + (high_low >> 32) + (middle >> 32), (middle << 32) | (low_low & kLow32)};
#endif
}

struct Quotient {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
};

// numerator / divisor for a divisor with its top bit set and numerator.hi <
// divisor, so the quotient fits in 64 bits.
constexpr Quotient DivideWide(Wide numerator, std::uint64_t divisor) {
#ifdef DIGIPAT_SOFT_EXTENDED_INT128
  const Uint128 wide = (Uint128{numerator.hi} << 64) | numerator.lo;
  return {static_cast<std::uint64_t>(wide / divisor), static_cast<std::uint64_t>(wide % divisor)};
#else
  // Two quotient digits of 32 bits, each estimated from the divisor's top half
  // and corrected at most twice (schoolbook division in base 2^32).
  constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
  const std::uint64_t divisor_hi = divisor >> 32;
  const std::uint64_t divisor_lo = divisor & (kDigit - 1);
  auto next_digit = [&](std::uint64_t partial, std::uint64_t next_numerator_digit) {
    std::uint64_t digit = partial / divisor_hi;
    std::uint64_t estimate_remainder = partial - digit * divisor_hi;
    while (digit >= kDigit ||
           digit * divisor_lo > ((estimate_remainder << 32) | next_numerator_digit)) {
      --digit;
      estimate_remainder += divisor_hi;
      if (estimate_remainder >= kDigit) break;
    }
    // Exact modulo 2^64: the true remainder is below the divisor.
    const std::uint64_t remainder = ((partial << 32) | next_numerator_digit) - digit * divisor;
    return Quotient{digit, remainder};
  };
  const Quotient high = next_digit(numerator.hi, numerator.lo >> 32);
  const Quotient low = next_digit(high.remainder, numerator.lo & (kDigit - 1));
  return {(high.quotient << 32) | low.quotient, low.remainder};
#endif
}
// Shifts right by count, setting the lowest bit when anything nonzero is
// shifted out, so that a later rounding still sees an inexact tail.
constexpr Wide ShiftRightJam(Wide value, std::uint32_t count) {
  if (count == 0) return value;
  if (count < 64) {
    const bool lost = (value.lo << (64 - count)) != 0;
    return {value.hi >> count,
            (value.hi << (64 - count)) | (value.lo >> count) | static_cast<std::uint64_t>(lost)};
  }
  if (count == 64) return {0, value.hi | static_cast<std::uint64_t>(value.lo != 0)};
  if (count < 128) {
    const bool lost = ((value.hi << (128 - count)) | value.lo) != 0;
    return {0, (value.hi >> (count - 64)) | static_cast<std::uint64_t>(lost)};
  }
  return {0, static_cast<std::uint64_t>((value.hi | value.lo) != 0)};
}

constexpr std::uint64_t ShiftRightJam64(std::uint64_t value, std::uint32_t count) {
  if (count == 0) return value;
  if (count < 64) {
    return (value >> count) | static_cast<std::uint64_t>((value << (64 - count)) != 0);
  }
  return static_cast<std::uint64_t>(value != 0);
}

// value / 2^count, for a count of 1 to 191.
constexpr Wide ShiftRight(Wide value, int count) {
  if (count >= 128) return {};
  if (count >= 64) return {0, value.hi >> (count - 64)};
  return {value.hi >> count, (value.hi << (64 - count)) | (value.lo >> count)};
}

constexpr Wide Add(Wide a, Wide b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + static_cast<std::uint64_t>(lo < a.lo), lo};
}

constexpr Wide Subtract(Wide a, Wide b) {
  return {a.hi - b.hi - static_cast<std::uint64_t>(a.lo < b.lo), a.lo - b.lo};
}

// The top 128 bits of the 256-bit product, less than 3 units short: the
// product of the low words and the carries below are left out.
constexpr Wide MultiplyHigh(Wide a, Wide b) {
  const Wide high = Multiply64(a.hi, b.hi);
  return Add(Add(high, {0, Multiply64(a.hi, b.lo).hi}), {0, Multiply64(a.lo, b.hi).hi});
}

// A 192-bit two's complement number, most significant word first.
struct Triple {
  std::uint64_t high;
  std::uint64_t middle;
  std::uint64_t low;
};

constexpr Triple Add(Triple a, Triple b) {
  const std::uint64_t low = a.low + b.low;
  const auto carry_low = static_cast<std::uint64_t>(low < a.low);
  const std::uint64_t middle_sum = a.middle + b.middle;
  const std::uint64_t middle = middle_sum + carry_low;
  const std::uint64_t carry_middle = static_cast<std::uint64_t>(middle_sum < a.middle) |
                                     static_cast<std::uint64_t>(middle < middle_sum);
  return {a.high + b.high + carry_middle, middle, low};
}

constexpr Triple Negate(Triple a) { return Add({~a.high, ~a.middle, ~a.low}, {0, 0, 1}); }

constexpr bool IsNegative(Triple a) { return (a.high >> 63) != 0; }

constexpr bool Less(Triple a, Triple b) {
  if (a.high != b.high) return a.high < b.high;
  if (a.middle != b.middle) return a.middle < b.middle;
  return a.low < b.low;
}

// value * 2^count for a count of 1 to 127.
constexpr Triple ShiftLeft(std::uint64_t value, int count) {
  if (count < 64) return {0, value >> (64 - count), value << count};
  if (count == 64) return {0, value, 0};
  return {value >> (128 - count), value << (count - 64), 0};
}

}  // namespace digipat::extended_detail
