// Tests of the exact decimal digits and their rounding.
#include "number/decimal_digits.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "runtime/bit_cast.hpp"

namespace digipat {
namespace {

// Trailing zeros are not kept, so sixteen digits is the upper limit: 1000 is "1" with k = 4, that
// is 0.1 x 10^4, and 123456.7F, which is exactly 123456.703125, gives twelve digits with k = 6.
TEST(ToDecimalDigits, SingleValuesGiveTheirSixteenDigitStrings) {
  const struct {
    float value;
    const char* digits;
    int k;  // the magnitude is 0.digits x 10^k
  } cases[] = {
      {1.0F, "1", 1},
      {10.0F, "1", 2},
      {1000.0F, "1", 4},
      {-1.0F, "1", 1},
      {0.5F, "5", 0},
      {0.1F, "1000000014901161", 0},
      {0.05F, "5000000074505806", -1},
      {1.5F, "15", 1},
      {1.0F / 3.0F, "3333333432674408", 0},
      {2.0F / 3.0F, "6666666865348816", 0},
      {3.1415926F, "3141592502593994", 1},
      {123456.7F, "123456703125", 6},
      {1234567.5F, "12345675", 7},
      {9999999.0F, "9999999", 7},
      {10000000.0F, "1", 8},
      {12345678.0F, "12345678", 8},
      {0.0000001F, "1000000011686097", -6},
      {0.0000012F, "1200000042445026", -5},
      {0.00000015F, "1500000053056283", -6},
      {0.00000001F, "999999993922529", -8},
      {0.00001F, "9999999747378752", -5},
      {0.00001234567F, "123456702567637", -4},
      {1E+38F, "9999999680285692", 38},
      {std::numeric_limits<float>::max(), "3402823466385289", 39},
      {std::numeric_limits<float>::denorm_min(), "1401298464324817", -44},
  };
  for (const auto& c : cases) {
    const DecimalDigits d = ToDecimalDigits(c.value);
    EXPECT_EQ(d.Digits(), c.digits) << c.value;
    EXPECT_EQ(d.IntegerDigits(), c.k) << c.value;
    EXPECT_EQ(d.sign, c.value < 0 ? '-' : ' ') << c.value;
  }
}

// Negative zero loses its sign, but infinity and NaN keep theirs. Their five characters with a
// last power of -4 leave one place before the point, the "1". Only the NaN with sign and quiet bit
// set and all lower bits clear reads "1#IND"; clearing the sign or setting another bit gives
// "1#NAN".
TEST(ToDecimalDigits, ZeroInfinityAndNan) {
  const struct {
    double value;
    char sign;
    const char* digits;
    int last_power;
  } cases[] = {
      {0.0, ' ', "0", 0},
      {-0.0, ' ', "0", 0},
      {std::numeric_limits<double>::infinity(), ' ', "1#INF", -4},
      {-std::numeric_limits<double>::infinity(), '-', "1#INF", -4},
      {BitCast<double>(0xFFF8'0000'0000'0000ULL), '-', "1#IND", -4},
      {BitCast<double>(0x7FF8'0000'0000'0000ULL), ' ', "1#NAN", -4},
      {BitCast<double>(0xFFF8'0000'0000'0001ULL), '-', "1#NAN", -4},
  };
  for (const auto& c : cases) {
    const DecimalDigits d = ToDecimalDigits(c.value);
    EXPECT_EQ(d.sign, c.sign) << c.digits;
    EXPECT_EQ(d.Digits(), c.digits) << c.digits;
    EXPECT_EQ(d.lastPower, c.last_power) << c.digits;
  }
  // The float overload must tell the same two NaN patterns apart in the narrower format.
  EXPECT_EQ(ToDecimalDigits(BitCast<float>(0xFFC0'0000U)).Digits(), "1#IND");
  EXPECT_EQ(ToDecimalDigits(BitCast<float>(0x7FC0'0000U)).Digits(), "1#NAN");
  EXPECT_EQ(ToDecimalDigits(-std::numeric_limits<float>::infinity()).Digits(), "1#INF");
}

// The remainder beyond the 16th digit, as a fraction of a unit there, from
// which the 16th digit is raised: 1 - 922 x 2^-64 x 10^16, exactly.
constexpr const char* kRaiseThreshold = "50018279848418245592256425879895687103271484375";

// The expected record from the exact decimal expansion printed by the C
// library, rounded by comparing the remainder's digits with the threshold.
std::string Reference(double value) {
  // One digit, the point, 800 decimals and the exponent need fewer than 810 characters. No double
  // has more than 767 significant digits, so the printed expansion is exact.
  char text[1100];
  std::snprintf(text, sizeof text, "%.800e", value);
  std::string mantissa;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') mantissa += *p;
  }
  // The printed form has one digit before the point and the record has none, so the exponent goes
  // up by one: 1.5e+02 is 0.15 x 10^3.
  int k = std::atoi(p + 1) + 1;
  std::string kept = mantissa.substr(0, 16);
  std::string rest = mantissa.substr(16);
  std::string threshold = kRaiseThreshold;
  // With both strings zero-filled to one width, comparing them as text orders them as fractions. A
  // remainder of exactly one half, "5" and zeros, is below the threshold and does not raise the
  // digit.
  const std::size_t width = std::max(rest.size(), threshold.size());
  rest.resize(width, '0');
  threshold.resize(width, '0');
  if (rest >= threshold) {
    // The carry turns trailing nines into zeros and raises the first other digit from the right.
    int i = 15;
    for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i)
      kept[static_cast<std::size_t>(i)] = '0';
    // All sixteen digits were nines: 0.99...9 x 10^k becomes 0.1 x 10^(k+1).
    if (i < 0) {
      kept = "1";
      ++k;
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
  // The last digit's power is k less the digits left: 1500 has k = 4 and keeps "15", which gives
  // "15 2".
  return kept + " " + std::to_string(k - static_cast<int>(kept.size()));
}

// The text has the same form as that of Reference. The sign is left out, as the callers pass only
// positive values.
std::string Actual(double value) {
  const DecimalDigits d = ToDecimalDigits(value);
  return std::string(d.Digits()) + " " + std::to_string(d.lastPower);
}

TEST(ToDecimalDigits, MatchesTheExactExpansionOverRandomDoublesAndFloats) {
  std::mt19937_64 generator(20240611);
  for (int i = 0; i < 20000; ++i) {
    // The mask clears the sign bit and leaves the exponent random, so the values spread over the
    // whole range of scales. The fixed seed repeats the same values on each run.
    const auto d = BitCast<double>(generator() & 0x7FFF'FFFF'FFFF'FFFFULL);
    if (std::isfinite(d) && d != 0.0) {
      ASSERT_EQ(Actual(d), Reference(d)) << std::hexfloat << d;
    }
    const auto f = BitCast<float>(static_cast<std::uint32_t>(generator()) & 0x7FFF'FFFFU);
    if (std::isfinite(f) && f != 0.0F) {
      // Both helpers take a double; widening a float to it changes no value.
      ASSERT_EQ(Actual(f), Reference(f)) << std::hexfloat << f;
    }
  }
}

TEST(ToDecimalDigits, MatchesTheExactExpansionNearTheRaiseThreshold) {
  // Values whose 17th and later digits lie close to the threshold, at every
  // scale, and the neighbours of every power of ten.
  std::mt19937_64 generator(7);
  for (int scale = -320; scale <= 300; ++scale) {
    for (const char* tail : {"5", "50018", "500182798", "4999", "9999"}) {
      char text[64];
      // The random number lies from 10^15 to 10^16 - 1, so it has exactly sixteen digits and the
      // tail starts at the 17th.
      std::snprintf(text, sizeof text, "%llu%se%d",
                    1'000'000'000'000'000ULL + generator() % 9'000'000'000'000'000ULL, tail, scale);
      const double d = std::strtod(text, nullptr);
      // At the largest scales the text exceeds the range of double and reads as infinity, which
      // Reference cannot parse.
      if (d == 0.0 || !std::isfinite(d)) continue;
      for (double v : {d, std::nextafter(d, 0.0), std::nextafter(d, 1e308)}) {
        ASSERT_EQ(Actual(v), Reference(v)) << text;
      }
    }
    const double power = std::strtod(("1e" + std::to_string(scale)).c_str(), nullptr);
    if (power == 0.0) continue;
    // The neighbour just below a power of ten can start with a run of nines, which tries the carry
    // into a new leading digit.
    for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e308)}) {
      ASSERT_EQ(Actual(v), Reference(v)) << scale;
    }
  }
}

// The length comes from the string and the terminator is not copied. Nothing checks the size, so
// the text must fit the digits array.
DecimalDigits Record(const char* digits, int last_power, char sign = ' ') {
  DecimalDigits d;
  d.sign = sign;
  d.length = static_cast<int>(std::strlen(digits));
  std::memcpy(d.digits.data(), digits, static_cast<std::size_t>(d.length));
  d.lastPower = last_power;
  return d;
}

// Dropping digits raises the last power by their number: "12345675" at -1 is 1234567.5, and
// keeping 7 gives "1234568" at 0. In the carry case 9999999 at -11 becomes 1 and seven zeros,
// stored as "1" at -4.
TEST(RoundDigits, RoundsHalfUpOnTheDigitString) {
  const struct {
    const char* digits;
    int last_power;
    int keep;
    const char* expected;
    int expected_power;
  } cases[] = {
      {"12345675", -1, 7, "1234568", 0},     // a tie rounds up
      {"12345674999", -4, 7, "1234567", 0},  // below the half
      {"123456749", -2, 7, "1234567", 0},    // only the first dropped digit decides
      {"99999997", -12, 7, "1", -4},         // a carry through every digit
      {"1295", 0, 3, "13", 2},               // zeros left by the carry are removed
      {"15", 0, 7, "15", 0},                 // nothing to drop
      {"5", -1, 0, "1", 0},                  // keep 0 rounds up to the next power
      {"4999", -4, 0, "0", 0},               // keep 0 rounds down to zero
      {"0", 0, 0, "0", 0},                   // zero stays zero
      {"3141592502593994", -15, 7, "3141593", -6},
      {"1#INF", -4, 2, "1#INF", -4},  // no rounding of infinity or NaN
  };
  for (const auto& c : cases) {
    // Each record is negative, to show that the sign survives even when the digits round to zero.
    const DecimalDigits r = RoundDigits(Record(c.digits, c.last_power, '-'), c.keep);
    EXPECT_EQ(r.Digits(), c.expected) << c.digits << " keep " << c.keep;
    EXPECT_EQ(r.lastPower, c.expected_power) << c.digits << " keep " << c.keep;
    EXPECT_EQ(r.sign, '-') << c.digits;
  }
}

TEST(IntegerDigits, SignAndAllDigits) {
  EXPECT_EQ(IntegerDigits(0).Digits(), "0");
  // Trailing zeros stay here and the last power is 0, whereas ToDecimalDigits shortens 1000 to
  // "1".
  EXPECT_EQ(IntegerDigits(1200).Digits(), "1200");
  EXPECT_EQ(IntegerDigits(1200).lastPower, 0);
  // The magnitude 2147483648 is one more than the largest std::int32_t, so it cannot be had by
  // negating within that type.
  const DecimalDigits lowest = IntegerDigits(std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(lowest.sign, '-');
  EXPECT_EQ(lowest.Digits(), "2147483648");
}

}  // namespace
}  // namespace digipat
