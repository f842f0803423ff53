// The extended-precision powers of ten of the number reader.
#include "number/power_of_ten.hpp"

#include <array>
#include <cstdint>

#include "number/big_natural.hpp"

namespace digipat {
namespace {

constexpr int kSignificandBits = 64;
// 1792 bits: ten to the 448th has 1489, and 2^1600 / 10^448 keeps 112.
using Natural = BigNatural<56>;
// Ten to a negative power is computed as 2^kReciprocalShift / 10^p, which keeps
// more than 100 bits of quotient for every power of the table.
constexpr int kReciprocalShift = 1600;

// Rounds number * 2^-shift to 64 significant bits, ties to even; `inexact`
// tells whether nonzero bits were already lost below `number`.
constexpr Extended RoundToExtended(const Natural& number, bool inexact, int shift) {
  const int top = number.TopBit();
  const int low = top >= kSignificandBits ? top - (kSignificandBits - 1) : 0;
  std::uint64_t significand = 0;
  for (int i = top; i >= low; --i) significand = (significand << 1) | (number.Bit(i) ? 1U : 0U);
  int exponent = low - shift;
  if (low > 0 && number.Bit(low - 1)) {
    const bool sticky = inexact || number.AnyBitBelow(low - 1);
    if (sticky || (significand & 1U) != 0) {
      ++significand;
      if (significand == 0) {  // carried out of the top bit
        significand = std::uint64_t{1} << (kSignificandBits - 1);
        ++exponent;
      }
    }
  }
  return Extended::Scaled(significand, exponent);
}

constexpr Extended ExactPowerOfTen(int power) {
  Natural number;
  if (power >= 0) {
    number.SetBit(0);
    number.MultiplyPowerOfTen(power);
    return RoundToExtended(number, false, 0);
  }
  number.SetBit(kReciprocalShift);
  const bool inexact = number.DividePowerOfTen(-power);
  return RoundToExtended(number, inexact, kReciprocalShift);
}

using FactorTable = std::array<std::array<Extended, kPowerOfTenDigits>, kPowerOfTenPlaces>;

constexpr FactorTable MakeFactorTable(int sign) {
  FactorTable table{};
  int place_value = 1;
  for (auto& row : table) {
    for (int digit = 1; digit <= kPowerOfTenDigits; ++digit) {
      row[digit - 1] = ExactPowerOfTen(sign * digit * place_value);
    }
    place_value *= kPowerOfTenDigits + 1;
  }
  return table;
}

constexpr FactorTable kPositiveFactors = MakeFactorTable(1);
constexpr FactorTable kNegativeFactors = MakeFactorTable(-1);

static_assert(kPositiveFactors[0][6] == Extended{1e7});
// 10^24 = 2^24 x 5^24 is exact in 64 bits, though not in a double.
static_assert(kPositiveFactors[1][2] == Extended{1e12} * 1e12);
static_assert(kNegativeFactors[0][0] == Extended::Scaled(0xCCCCCCCCCCCCCCCDULL, -67));  // 0.1

}  // namespace

Extended PowerOfTenFactor(int place, int digit, bool negative) {
  const FactorTable& table = negative ? kNegativeFactors : kPositiveFactors;
  return table[place][digit - 1];
}

Extended ScaleByPowerOfTen(Extended value, int power) {
  constexpr int kOctalDigitBits = 3;
  constexpr int kOctalDigitMask = 7;
  const bool negative = power < 0;
  int magnitude = negative ? -power : power;
  for (int place = 0; place < kPowerOfTenPlaces && magnitude != 0; ++place) {
    const int digit = magnitude & kOctalDigitMask;
    if (digit != 0) value *= PowerOfTenFactor(place, digit, negative);
    magnitude >>= kOctalDigitBits;
  }
  return value;
}

}  // namespace digipat
