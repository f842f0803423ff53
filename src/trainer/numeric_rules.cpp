#include "trainer/numeric_rules.hpp"

namespace digipat {
namespace {

constexpr Extended kLog2E = 1.442695040888963407359924681001892137L;
constexpr Extended kExpLimit = 32767.5L;

}  // namespace

std::int16_t SingleToInt16(Single value) {
  // nearbyint rounds in the current mode: to nearest, ties to even.
  const Extended rounded = std::nearbyint(Extended{value});
  if (!(rounded >= -32768.0L && rounded <= 32767.0L)) [[unlikely]] {
    RaiseRunError(kOverflow);
  }
  return static_cast<std::int16_t>(rounded);
}

Extended ExpExtended(Extended x) {
  const Extended y = x * kLog2E;
  if (y >= kExpLimit) RaiseRunError(kOverflow);
  if (y <= -kExpLimit) return 0.0L;
  // exp overflows to +infinity beyond the extended range, as wanted.
  return std::exp(x);
}

std::int16_t SubtractInt16(std::int16_t a, std::int16_t b) {
  const int difference = int{a} - int{b};
  if (difference < -32768 || difference > 32767) RaiseRunError(kOverflow);
  return static_cast<std::int16_t>(difference);
}

}  // namespace digipat
