// Single, stores, subscripts, the exponential's limits and the integer step.
#include "number/numeric_rules.hpp"

namespace digipat {
namespace {

// log2(e) rounded to the 64-bit significand: 0xB8AA3B295C17F0BC x 2^-63.
constexpr Extended kLog2E = Extended::Scaled(0xB8AA3B295C17F0BCULL, -63);
constexpr Extended kExpLimit = 32767.5;

}  // namespace

std::int16_t SingleToInt16(Single value) {
  // nearbyint rounds in the current mode: to nearest, ties to even. Every
  // whole number of the 16-bit range is a Single, so no precision is lost.
  const Single rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0F && rounded <= 32767.0F)) [[unlikely]] {
    RaiseRunError(kOverflow);
  }
  return static_cast<std::int16_t>(rounded);
}

Extended ExpWithinLimits(Extended x) {
  const Extended y = x * kLog2E;
  if (y >= kExpLimit) RaiseRunError(kOverflow);
  if (y <= -kExpLimit) return 0;
  // exp overflows to +infinity beyond the extended range, as wanted.
  return Exp(x);
}

std::int16_t SubtractInt16(std::int16_t a, std::int16_t b) {
  const int difference = int{a} - int{b};
  if (difference < -32768 || difference > 32767) RaiseRunError(kOverflow);
  return static_cast<std::int16_t>(difference);
}

}  // namespace digipat
