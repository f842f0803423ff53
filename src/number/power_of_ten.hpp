// The extended-precision powers of ten of the number reader.
#pragma once

#include "number/extended.hpp"

namespace digipat {

// The factors that scale a decimal mantissa: ten to the power d * 8^g for the
// octal digit d = 1..7 of a power at octal place g = 0..2.
constexpr int kPowerOfTenPlaces = 3;
constexpr int kPowerOfTenDigits = 7;
constexpr int kMaxScalePower = 511;  // the largest power three octal places can hold

// Ten to the power digit * 8^place (to minus that when `negative`), rounded to
// the nearest extended-precision value (64-bit significand, ties to even).
// place 0..kPowerOfTenPlaces-1, digit 1..kPowerOfTenDigits.
Extended PowerOfTenFactor(int place, int digit, bool negative);

// `value` times ten to `power` (|power| <= kMaxScalePower): one extended-precision
// multiplication per nonzero octal digit of |power|, lowest digit first, each
// product rounded. 1.5 scaled by -17 (octal 21) is (1.5 * 10^-1) * 10^-16.
Extended ScaleByPowerOfTen(Extended value, int power);

}  // namespace digipat
