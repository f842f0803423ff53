#include "console/power_of_ten.hpp"

#include <array>
#include <cstdint>
#include <limits>

namespace digipat {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the number reader computes in the x87 extended format");

constexpr int kSignificandBits = 64;
constexpr int kLimbBits = 32;
constexpr int kLimbCount = 56;  // 1792 bits: ten to the 448th has 1489
// Ten to a negative power is computed as 2^kReciprocalShift / 10^p, which keeps
// more than 100 bits of quotient for every power of the table.
constexpr int kReciprocalShift = 1600;

// A natural number wide enough for every power of the table, computed at
// compile time so the table is exact by construction.
struct Natural {
  std::array<std::uint32_t, kLimbCount> limbs{};

  constexpr void SetBit(int index) { limbs[index / kLimbBits] |= 1U << (index % kLimbBits); }
  constexpr bool Bit(int index) const {
    return ((limbs[index / kLimbBits] >> (index % kLimbBits)) & 1U) != 0;
  }
  constexpr bool AnyBitBelow(int index) const {
    for (int i = 0; i < index; ++i) {
      if (Bit(i)) return true;
    }
    return false;
  }
  constexpr int TopBit() const {
    for (int i = kLimbCount * kLimbBits - 1; i >= 0; --i) {
      if (Bit(i)) return i;
    }
    return -1;
  }
  constexpr void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> kLimbBits;
    }
  }
  // Returns whether the division left a remainder.
  constexpr bool DivideBy(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = kLimbCount - 1; i >= 0; --i) {
      const std::uint64_t current = (remainder << kLimbBits) | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    return remainder != 0;
  }
};

constexpr long double ScaleByTwo(long double value, int exponent) {
  for (; exponent > 0; --exponent) value *= 2.0L;
  for (; exponent < 0; ++exponent) value *= 0.5L;
  return value;
}

// Rounds number * 2^-shift to 64 significant bits, ties to even; `inexact`
// tells whether nonzero bits were already lost below `number`.
constexpr long double RoundToExtended(const Natural& number, bool inexact, int shift) {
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
  return ScaleByTwo(static_cast<long double>(significand), exponent);
}

// Ten to the power `count`, for count 0 to kChunkDigits.
constexpr std::uint32_t SmallPowerOfTen(int count) {
  std::uint32_t value = 1;
  for (int i = 0; i < count; ++i) value *= 10;
  return value;
}

// The factors of ten are applied nine digits at a time, which keeps the
// compile-time work within every compiler's evaluation limits; dividing in
// steps gives the same quotient and remainder test as one division.
constexpr long double ExactPowerOfTen(int power) {
  constexpr int kChunkDigits = 9;
  Natural number;
  if (power >= 0) {
    number.SetBit(0);
    for (int left = power; left > 0; left -= kChunkDigits) {
      number.MultiplyBy(SmallPowerOfTen(left < kChunkDigits ? left : kChunkDigits));
    }
    return RoundToExtended(number, false, 0);
  }
  number.SetBit(kReciprocalShift);
  bool inexact = false;
  for (int left = -power; left > 0; left -= kChunkDigits) {
    inexact =
        number.DivideBy(SmallPowerOfTen(left < kChunkDigits ? left : kChunkDigits)) || inexact;
  }
  return RoundToExtended(number, inexact, kReciprocalShift);
}

using FactorTable = std::array<std::array<long double, kPowerOfTenDigits>, kPowerOfTenPlaces>;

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

static_assert(kPositiveFactors[0][6] == 10000000.0L);
static_assert(kPositiveFactors[1][2] == 1000000000000000000000000.0L);  // 10^24 is exact
static_assert(kNegativeFactors[0][0] == 0.1L);  // the literal is rounded the same way
static_assert(kPositiveFactors[2][6] == 1e448L);
static_assert(kNegativeFactors[2][6] == 1e-448L);

}  // namespace

long double PowerOfTenFactor(int place, int digit, bool negative) {
  const FactorTable& table = negative ? kNegativeFactors : kPositiveFactors;
  return table[place][digit - 1];
}

long double ScaleByPowerOfTen(long double value, int power) {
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
