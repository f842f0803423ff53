// Single, stores, subscripts, the exponential's limits and the integer step.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "number/extended.hpp"
#include "runtime/bit_cast.hpp"
#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"

namespace digipat {

// Every numeric variable and array element of the trainer. Every formula is
// evaluated in Extended and rounded once when stored.
using Single = float;

static_assert(std::numeric_limits<Single>::digits == 24 && sizeof(Single) == 4);

// A Single that a store has rounded: raises "Overflow" when it is an infinity
// or a NaN. A finite value beyond the range rounds to an infinity; an infinity
// or a NaN stays one. Either has every exponent bit set, which an integer test
// of the rounded bits finds more cheaply than a floating-point comparison.
inline Single FiniteSingle(Single stored) {
  constexpr std::uint32_t kExponentBits = 0x7F800000;
  if ((BitCast<std::uint32_t>(stored) & kExponentBits) == kExponentBits) [[unlikely]] {
    RaiseRunError(kOverflow);
  }
  return stored;
}

// Rounds an extended result to the nearest Single (ties to even). A value too
// large for a Single, an infinity or a NaN raises "Overflow"; a value too
// small for a normal Single becomes a subnormal or 0 without error.
inline Single StoreSingle(Extended value) { return FiniteSingle(static_cast<Single>(value)); }

// Converts a Single to a signed 16-bit integer, rounding to nearest with ties
// to even; raises "Overflow" outside -32768..32767.
std::int16_t SingleToInt16(Single value);

// Converts a subscript and checks it against the dimension 0..upper_bound:
// "Overflow" when it does not fit in 16 bits, "Subscript out of range" when it
// lies outside the dimension.
inline int Subscript(Single value, int upper_bound) {
  // A whole counter within the bounds takes the fast path; anything else is
  // rounded first.
  if (value >= 0.0F && value <= static_cast<Single>(upper_bound)) [[likely]] {
    const int whole = static_cast<int>(value);
    if (static_cast<Single>(whole) == value) return whole;
  }
  const int index = SingleToInt16(value);
  if (index < 0 || index > upper_bound) [[unlikely]] {
    RaiseRunError(kSubscriptOutOfRange);
  }
  return index;
}

// exp in extended precision with the limits of the x87 evaluation: with
// y = x * log2(e), y >= 32767.5 raises "Overflow", y <= -32767.5 gives 0, and a
// result beyond the extended range is plus infinity without error.
Extended ExpWithinLimits(Extended x);

// Whether a Single lies below 2^13 in magnitude: the exponential of its value,
// or of the value negated, is then far inside every limit of ExpWithinLimits, and
// the integer test of its exponent bits costs less than the limits' tests.
inline bool FarFromExpLimits(Single value) {
  constexpr std::uint32_t kExponentBits = 0x7F800000;
  // From 2^13 in magnitude on, a value is near the limits: 2^13's exponent bits.
  constexpr std::uint32_t kNearExpLimitsBits = (127U + 13U) << 23;
  return (BitCast<std::uint32_t>(value) & kExponentBits) < kNearExpLimitsBits;
}

// The integer step: a - b on signed 16-bit integers, "Overflow" outside 16 bits.
std::int16_t SubtractInt16(std::int16_t a, std::int16_t b);

// A counting loop's step: the counter plus one, rounded to Single.
inline Single NextCount(Single counter) { return StoreSingle(Extended{counter} + 1); }

}  // namespace digipat
