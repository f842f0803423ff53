// Tests of the powers of ten against MPFR's correctly rounded values.
// MPFR, the exact reference, is not built for WebAssembly.
#if defined(__EMSCRIPTEN__)
#include <gtest/gtest.h>

TEST(PowerOfTenTest, AgainstMpfr) {
  GTEST_SKIP() << "MPFR, the exact reference, is not built for WebAssembly";
}
#else
#include "number/power_of_ten.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mpfr_reference.hpp"

namespace digipat {
namespace {

TEST(PowerOfTenTest, FactorsAreCorrectlyRoundedExtendedValues) {
  int place_value = 1;
  for (int place = 0; place < kPowerOfTenPlaces; ++place) {
    for (int digit = 1; digit <= kPowerOfTenDigits; ++digit) {
      for (const bool negative : {false, true}) {
        const int power = (negative ? -1 : 1) * digit * place_value;
        const std::string text = "1e" + std::to_string(power);
        SCOPED_TRACE(text);
        EXPECT_EQ(PowerOfTenFactor(place, digit, negative).Bits(),
                  DecimalToExtendedBits(text.c_str()));
      }
    }
    place_value *= kPowerOfTenDigits + 1;
  }
}

TEST(PowerOfTenTest, ScalesByOneFactorPerOctalDigit) {
  EXPECT_EQ(ScaleByPowerOfTen(3, 0), 3);
  EXPECT_EQ(ScaleByPowerOfTen(1, 27).Bits(),
            DecimalToExtendedBits("1e27"));  // 10^3 * 10^24, both exact
  // -345 is octal 531: the factors of 10^-1, 10^-24 and 10^-320, lowest first. Another order
  // rounds differently for this value.
  const Extended lowest_first = Extended{1.5} * PowerOfTenFactor(0, 1, true) *
                                PowerOfTenFactor(1, 3, true) * PowerOfTenFactor(2, 5, true);
  const Extended highest_first = Extended{1.5} * PowerOfTenFactor(2, 5, true) *
                                 PowerOfTenFactor(1, 3, true) * PowerOfTenFactor(0, 1, true);
  EXPECT_NE(lowest_first, highest_first);
  EXPECT_EQ(ScaleByPowerOfTen(1.5, -345), lowest_first);
}

}  // namespace
}  // namespace digipat
#endif
