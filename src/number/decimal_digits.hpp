// ToDecimalDigits (exact) and RoundDigits (half up on the digit string).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace digipat {

constexpr int kMaxDecimalDigits = 16;
constexpr int kSinglePrecision = 7;   // significant digits of a Single in free format
constexpr int kDoublePrecision = 16;  // and of a Double
// The smallest decimal exponent whose magnitude takes three digits.
constexpr int kWideExponent = 100;

// The decimal form of a value shared by the free format and the formatted
// fields: the magnitude is `digits`, read as a whole number, times
// 10^lastPower. A finite non-zero value has no leading and no trailing "0";
// zero is the single digit "0" with lastPower 0. Infinities and NaNs carry the
// texts "1#INF", "1#IND" (the default NaN) or "1#NAN" with lastPower -4.
struct DecimalDigits {
  char sign = ' ';  // ' ' for zero and positive values, '-' for negative ones
  std::array<char, kMaxDecimalDigits> digits{'0'};
  int length = 1;
  int lastPower = 0;

  std::string_view Digits() const { return {digits.data(), static_cast<std::size_t>(length)}; }
  // The number of digits before the decimal point: the magnitude is
  // 0.d1d2...dn times 10^IntegerDigits().
  int IntegerDigits() const { return lastPower + length; }
  bool IsZero() const { return digits[0] == '0'; }
  bool IsSpecial() const { return length > 1 && digits[1] == '#'; }
};

// The first 16 significant digits of the value, where a remainder below
// 0.5001828 of a unit in the 16th place is dropped and a larger one raises the
// 16th digit (the exact binary value plus 922 x 2^-64 at the scale 0.1 <= y < 1,
// truncated). The scaling is carried out exactly, in integer arithmetic on the
// binary value. A float is widened to double first, which is exact.
DecimalDigits ToDecimalDigits(double value);
DecimalDigits ToDecimalDigits(float value);

// The record rounded half up to at most `keep` (>= 0) significant digits, with
// trailing zeros removed. Only the first dropped digit decides. With keep 0 the
// result is "1" at the next power of ten, or zero. Infinity and NaN records are
// returned unchanged.
DecimalDigits RoundDigits(const DecimalDigits& record, int keep);

// Sign and digits of an integer item, with lastPower 0.
DecimalDigits IntegerDigits(std::int32_t value);

}  // namespace digipat
