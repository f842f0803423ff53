// The shortest text of a Single built without the floating to_chars, against it.
#include "print/shortest_text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <version>

#include "runtime/bit_cast.hpp"

namespace digipat {
namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

// Checks ShortestTextWithoutToChars against ShortestText character by character, so a different
// digit count, exponent form or sign of zero fails even where both texts would read back as equal
// values. Chosen edge values come first, then random bit patterns; infinities and NaN are held to
// fixed texts. The tests are compiled only where the library has the floating to_chars.
std::vector<Single> EdgeValues() {
  std::vector<Single> values = {0.0F,    -0.0F,        1.0F,         -1.0F,         0.1F,
                                0.9157F, 123456792.0F, 1e-5F,        1e10F,         FLT_MAX,
                                FLT_MIN, -FLT_MIN,     FLT_TRUE_MIN, -FLT_TRUE_MIN, 0x1p-149F * 7,
                                1e7F,    1e8F,         1e-4F,        1e-3F,         16777216.0F};
  // Powers of two, where the rounding interval is lopsided, and their
  // neighbours.
  for (int exponent = -149; exponent <= 127; ++exponent) {
    // ldexp is exact down to 2^-149, the smallest subnormal, whose neighbour toward zero is 0; the
    // neighbour above 2^127 is still finite.
    const Single power = std::ldexp(1.0F, exponent);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0F));
    values.push_back(std::nextafter(power, FLT_MAX));
  }
  return values;
}

TEST(ShortestTextWithoutToChars, EdgeValuesAsTheStandardLibraryWritesThem) {
  for (const Single value : EdgeValues()) {
    EXPECT_EQ(ShortestTextWithoutToChars(value).View(), ShortestText(value).View())
        << BitCast<std::uint32_t>(value);
  }
}

TEST(ShortestTextWithoutToChars, RandomSinglesAsTheStandardLibraryWritesThem) {
  std::mt19937 random(20261221);
  int compared = 0;
  while (compared < 200000) {
    const auto value = BitCast<Single>(static_cast<std::uint32_t>(random()));
    // One bit pattern in 256 has all exponent bits set and is an infinity or NaN. Skipping it
    // before the count keeps the number of compared values at 200000.
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(ShortestTextWithoutToChars(value).View(), ShortestText(value).View())
        << BitCast<std::uint32_t>(value);
    ++compared;
  }
}

TEST(ShortestTextWithoutToChars, InfinitiesAndNaN) {
  EXPECT_EQ(ShortestTextWithoutToChars(INFINITY).View(), "inf");
  EXPECT_EQ(ShortestTextWithoutToChars(-INFINITY).View(), "-inf");
  EXPECT_EQ(ShortestTextWithoutToChars(NAN).View(), "nan");
}

#endif

}  // namespace
}  // namespace digipat
