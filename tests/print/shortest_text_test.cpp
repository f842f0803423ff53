// The shortest text of a Single: known values, the slow way, and the one built without to_chars.
#include "print/shortest_text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>
#include <version>

#include "runtime/bit_cast.hpp"
#include "shortest_reference.hpp"

namespace digipat {
namespace {

using testing::ReferenceShortest;

// The table fixes the choice between plain and exponent form: the shorter text wins and plain wins
// a tie. 0.001 has five characters, as has 1e-03, so it stays plain; 10000000000 has eleven
// against five for 1e+10.
TEST(ShortestText, KnownValues) {
  const struct {
    float value;
    std::string_view text;
  } cases[] = {
      {0.0F, "0"},
      {-0.0F, "-0"},
      {1.0F, "1"},
      {0.5F, "0.5"},
      {0.1F, "0.1"},
      {1.0F / 3, "0.33333334"},
      {0.001F, "0.001"},
      {0.0001F, "1e-04"},  // shorter than 0.0001
      {1e-5F, "1e-05"},
      {16777216.0F, "16777216"},
      {123456789.0F, "123456792"},  // as short as 123456790, and exact
      {1e10F, "1e+10"},
      {FLT_MAX, "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-FLT_MIN, "-1.1754944e-38"},
      {0.91572523F, "0.91572523"},
      {std::numeric_limits<float>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortestText(c.value).View(), c.text) << c.text;
}

// Random bit patterns spread the values over all exponents and both signs, where random numbers
// from a range would crowd into a few exponents. The fixed seed repeats the same values on each
// run.
TEST(ShortestText, AgreesWithTheSlowWayAndReadsBack) {
  std::mt19937 random(12345);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    const auto value = BitCast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    // Copied into a string because strtof below needs a terminating null, which a view does not
    // promise.
    const std::string text(ShortestText(value).View());
    ASSERT_EQ(text, ReferenceShortest(value)) << BitCast<std::uint32_t>(value);
    // Bits are compared, not floats, since -0 == 0 would hide a lost sign.
    ASSERT_EQ(BitCast<std::uint32_t>(std::strtof(text.c_str(), nullptr)),
              BitCast<std::uint32_t>(value));
    ++checked;
  }
  // About one pattern in 256 is an infinity or NaN, so roughly 199,200 remain; the bound catches a
  // loop that skips nearly everything.
  EXPECT_GT(checked, 190000);
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::vector<Single> EdgeValues() {
  std::vector<Single> values = {0.0F,    -0.0F,        1.0F,         -1.0F,         0.1F,
                                0.9157F, 123456792.0F, 1e-5F,        1e10F,         FLT_MAX,
                                FLT_MIN, -FLT_MIN,     FLT_TRUE_MIN, -FLT_TRUE_MIN, 0x1p-149F * 7,
                                1e7F,    1e8F,         1e-4F,        1e-3F,         16777216.0F};
  // Powers of two, where the rounding interval is lopsided, and their
  // neighbours.
  for (int exponent = -149; exponent <= 127; ++exponent) {
    // Exact down to -149, the smallest subnormal. At 1.0 the gap below is 2^-24 and the one above
    // 2^-23.
    const Single power = std::ldexp(1.0F, exponent);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0F));
    // Aiming at FLT_MAX keeps even the neighbour of 2^127 finite.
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
  // Counts only finite values, so skipped patterns are replaced by further draws.
  while (compared < 200000) {
    const auto value = BitCast<Single>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(ShortestTextWithoutToChars(value).View(), ShortestText(value).View())
        << BitCast<std::uint32_t>(value);
    ++compared;
  }
}

// The random test skips these values and EdgeValues has none, so their texts are checked here.
TEST(ShortestTextWithoutToChars, InfinitiesAndNaN) {
  EXPECT_EQ(ShortestTextWithoutToChars(INFINITY).View(), "inf");
  EXPECT_EQ(ShortestTextWithoutToChars(-INFINITY).View(), "-inf");
  EXPECT_EQ(ShortestTextWithoutToChars(NAN).View(), "nan");
}

#endif

}  // namespace
}  // namespace digipat
