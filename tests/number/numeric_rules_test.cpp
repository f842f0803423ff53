// Tests of subscripts, stores, the exponential's limits and the integer rules.
#include "number/numeric_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "error_of.hpp"

namespace digipat {
namespace {

using testing::ErrorOf;

// Checks the boundary where each numeric rule changes its answer, mostly through pairs of inputs
// on either side of it. ErrorOf runs a callable and yields its error code, so a raised error can
// be compared like a value, with testing::kNoError standing for success. Results that must be
// exact are compared with plain equality, since these rules promise a particular rounding rather
// than a tolerance. The logistic test chains ExpWithinLimits, extended division and StoreSingle,
// so it depends on all three.
TEST(NumericRules, SubscriptsRoundToNearestEvenAndAreChecked) {
  const struct {
    Single value;
    int upper;
    int index;
    ErrorCode error;
  } cases[] = {
      {2.5F, 21, 2, {}},
      {3.5F, 21, 4, {}},
      {21.4F, 21, 21, {}},
      {-0.5F, 21, 0, {}},
      {0.0F, 10, 0, {}},
      {10.0F, 10, 10, {}},
      {21.5F, 21, 0, kSubscriptOutOfRange},  // rounds to 22
      {-1.0F, 21, 0, kSubscriptOutOfRange},
      {32767.0F, 21, 0, kSubscriptOutOfRange},
      {32768.0F, 21, 0, kOverflow},
      {-32769.0F, 21, 0, kOverflow},
      {1e30F, 21, 0, kOverflow},
      {std::numeric_limits<Single>::quiet_NaN(), 21, 0, kOverflow},
  };
  for (const auto& c : cases) {
    // No row expects -1, so a call that succeeds without giving the right index cannot pass by
    // accident.
    int index = -1;
    const auto error = ErrorOf([&] { index = Subscript(c.value, c.upper); });
    EXPECT_EQ(error, c.error) << c.value;
    // Rows that expect an error carry 0 as a filler index, which is not compared.
    if (c.error == testing::kNoError) {
      EXPECT_EQ(index, c.index) << c.value;
    }
  }
}

constexpr Extended kInfinity = std::numeric_limits<double>::infinity();

TEST(NumericRules, StoreRoundsOnceAndOverflowsBeyondSingle) {
  EXPECT_EQ(StoreSingle(Extended{1} / 3), 1.0F / 3.0F);
  // Halfway between 1 and the next Single: ties to even.
  EXPECT_EQ(StoreSingle(Extended{1} + Extended::Scaled(1, -24)), 1.0F);
  // 1e-40 lies between the smallest subnormal, about 1.4e-45, and the smallest normal value, about
  // 1.2e-38, so it must survive as a subnormal.
  const Single subnormal = StoreSingle(1e-40);
  EXPECT_GT(subnormal, 0.0F);
  EXPECT_LT(subnormal, std::numeric_limits<Single>::min());
  // 1e-50 is below half the smallest subnormal: underflow gives 0 and no error, unlike overflow.
  EXPECT_EQ(StoreSingle(1e-50), 0.0F);
  EXPECT_EQ(ErrorOf([] { StoreSingle(1e39); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { StoreSingle(-1e39); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { StoreSingle(kInfinity); }), kOverflow);
  EXPECT_EQ(StoreSingle(std::numeric_limits<Single>::max()), std::numeric_limits<Single>::max());
}

TEST(NumericRules, ExpKeepsTheExtendedLimits) {
  EXPECT_EQ(ExpWithinLimits(0), 1);
  EXPECT_NEAR(static_cast<double>(ExpWithinLimits(1)), 2.718281828459045, 1e-15);
  // Beyond the extended range but below the error limit: infinity, no error.
  EXPECT_TRUE(ExpWithinLimits(11357).IsInfinite());
  EXPECT_TRUE(ExpWithinLimits(22712).IsInfinite());
  // The error limit is one-sided: 22713 raises kOverflow, while -22713 below quietly gives 0.
  EXPECT_EQ(ErrorOf([] { ExpWithinLimits(22713); }), kOverflow);
  EXPECT_EQ(ExpWithinLimits(-22713), 0);
  // The logistic of a net input in the infinite range is exactly 0.
  EXPECT_EQ(StoreSingle(Extended{1} / (ExpWithinLimits(15000) + 1)), 0.0F);
  // Infinity in further arithmetic follows IEEE-754.
  EXPECT_EQ(kInfinity + 1, kInfinity);
  EXPECT_EQ(Extended{1} / kInfinity, 0);
}

TEST(NumericRules, LogisticOutputsAtTheEdges) {
  auto logistic = [](Extended sum) {
    return StoreSingle(Extended{1} / (ExpWithinLimits(sum * -1) + 1));
  };
  EXPECT_EQ(logistic(0), 0.5F);
  // The tie below 1 is at 1 - 2^-25, and exp(-x) equals 2^-25 at x = 17.33. So 17.4 rounds to 1
  // and 17.2 stays below it.
  EXPECT_EQ(logistic(17.4), 1.0F);
  EXPECT_LT(logistic(17.2), 1.0F);
  // Half the smallest subnormal is 2^-150, about exp(-103.97), which puts -104 just under the tie
  // and -103 above it.
  EXPECT_EQ(logistic(-104), 0.0F);
  EXPECT_GT(logistic(-103), 0.0F);
}

// Below 2^13 the exponential of a value or of its negation needs none of the
// limits, and ExpWithinLimits agrees with the plain exponential there.
TEST(NumericRules, SinglesFarFromTheExponentialsLimits) {
  // The Single next to 8192 on the side of zero is 8192 - 2^-11.
  const Single below = std::nextafter(8192.0F, 0.0F);
  const struct {
    Single value;
    bool far;
  } cases[] = {
      {0.0F, true},
      {-0.0F, true},
      {1e-45F, true},
      {below, true},
      {-below, true},
      {8192.0F, false},
      {-8192.0F, false},
      {30000.0F, false},
      {std::numeric_limits<Single>::infinity(), false},
      {std::numeric_limits<Single>::quiet_NaN(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FarFromExpLimits(c.value), c.far) << c.value;
    if (c.far) {
      for (const Extended x : {Extended{c.value}, Extended{c.value} * -1}) {
        EXPECT_EQ(ExpWithinLimits(x).Bits(), Exp(x).Bits()) << c.value;
      }
    }
  }
}

TEST(NumericRules, IntegerStepAndCounters) {
  EXPECT_EQ(SubtractInt16(49, 48), 1);
  EXPECT_EQ(SubtractInt16(0, 48), -48);
  EXPECT_EQ(ErrorOf([] { SubtractInt16(-32768, 1); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { SubtractInt16(32767, -1); }), kOverflow);
  // The tie -32768.5 goes to the even -32768, which fits; 32767.5 goes to the even 32768, which
  // does not.
  EXPECT_EQ(SingleToInt16(-32768.5F), -32768);
  EXPECT_EQ(ErrorOf([] { SingleToInt16(32767.5F); }), kOverflow);

  Single counter = 1;
  int runs = 0;
  do {
    ++runs;
    counter = NextCount(counter);
  } while (counter <= 21);
  // The counter takes the values 1 to 21 inside the loop and leaves it at 22.
  EXPECT_EQ(runs, 21);
  EXPECT_EQ(counter, 22.0F);
}

}  // namespace
}  // namespace digipat

namespace digipat {
namespace {

TEST(NumericRules, OverflowStartsHalfwayAboveTheLargestSingle) {
  const Extended largest = std::numeric_limits<Single>::max();
  const Extended next = Extended::Scaled(1, 128);
  const Extended halfway = (largest + next) / 2;  // 2^128 - 2^103, whose unit is 2^64
  const Extended below = halfway - Extended::Scaled(1, 64);
  EXPECT_EQ(StoreSingle(below), std::numeric_limits<Single>::max());
  EXPECT_EQ(StoreSingle(-below), -std::numeric_limits<Single>::max());
  // The tie goes to the even neighbour, which is 2^128 and no longer a Single.
  EXPECT_EQ(ErrorOf([&] { StoreSingle(halfway); }), kOverflow);
  EXPECT_EQ(ErrorOf([&] { StoreSingle(-halfway); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { StoreSingle(kInfinity - kInfinity); }), kOverflow);  // NaN
}

}  // namespace
}  // namespace digipat
