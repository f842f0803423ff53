// The sign, exponent and significand fields of an extended value.
#pragma once

#include <cstdint>

namespace digipat {

// The fields of an extended value: the sign, the biased 15-bit exponent
// (kExtendedMaxExponent for infinities and NaNs) and the 64-bit significand
// with its explicit integer bit.
struct ExtendedBits {
  bool sign = false;
  std::uint16_t exponent = 0;
  std::uint64_t significand = 0;

  friend constexpr bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

// The format's limits, shared by the hardware and the software types.
constexpr int kExtendedBias = 16383;
constexpr int kExtendedSignificandBits = 64;
constexpr std::uint16_t kExtendedMaxExponent = 0x7FFF;  // infinities and NaNs

}  // namespace digipat
