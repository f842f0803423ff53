// Tests of the multiply-add, logistic and error-term fast paths against their extended paths.
#include "number/fast_stores.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "error_of.hpp"
#include "number/soft_exponential.hpp"
#include "runtime/bit_cast.hpp"

namespace digipat {
namespace {

using testing::ErrorOf;

enum class Path { kFast, kFallback };

constexpr Single kMax = std::numeric_limits<Single>::max();
constexpr Single kInf = std::numeric_limits<Single>::infinity();
constexpr Single kNaN = std::numeric_limits<Single>::quiet_NaN();

// x * 2^exponent for a whole x below 2^24, exactly.
Single Scaled(std::uint32_t x, int exponent) {
  return std::ldexp(static_cast<Single>(x), exponent);
}

// What a store gives: its Single's bits, or the error it raises.
struct Stored {
  std::uint32_t bits = 0;
  ErrorCode error{};
  friend bool operator==(const Stored&, const Stored&) = default;
};

template <typename Store>
Stored StoreOf(Store store) {
  Stored stored;
  stored.error = ErrorOf([&] { stored.bits = BitCast<std::uint32_t>(store()); });
  return stored;
}

std::string Describe(const Stored& stored) {
  if (stored.error != testing::kNoError) return "error " + std::to_string(stored.error);
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%a", static_cast<double>(BitCast<Single>(stored.bits)));
  return text.data();
}

void PrintTo(Path path, std::ostream* out) { *out << (path == Path::kFast ? "fast" : "fallback"); }

// Whether a store took its fallback, from the counts before and after.
template <typename Store>
Path PathOf(Store store, std::uint64_t FastStoreFallbacks::*count) {
  const std::uint64_t before = FastStoreFallbackCounts().*count;
  (void)ErrorOf(store);
  return FastStoreFallbackCounts().*count == before ? Path::kFast : Path::kFallback;
}

// Rounding a double sum D of a * b + c to Single, with no fallback.
Single RoundedThroughDouble(Single a, Single b, Single c) {
  return static_cast<Single>(double{a} * double{b} + double{c});
}

// a = x 2^-23 and b = y 2^-48 with x y = 2^47 + r: a * b = 2^-24 + r 2^-71.
// Added to 1 (or to 1 + 2^-23), the sum lies r 2^-71 from the midpoint 1 + 2^-24
// (or 1 + 3 2^-24), where a double's last bit is 2^-52 = 2^19 units and an
// extended value's 2^-63 = 2^8 units. Ties go down from the first midpoint
// and up from the second, so either side of a tie is told apart.
struct Near {
  std::uint32_t x;
  std::uint32_t y;
};
constexpr Near kOn{8388608, 16777216};                      // r = 0
constexpr Near kTwoUnitsAbove{8392705, 16769026};           // r = 2
constexpr Near kOneUnitBelow{10610063, 13264529};           // r = -1
constexpr Near kExtendedUnitAbove{9966724, 14120737};       // r = 260
constexpr Near kExtendedUnitBelow{9059246, 15535232};       // r = -256
constexpr Near kHalfDoubleUnitAbove{9099507, 15466496};     // r = 2^18
constexpr Near kHalfDoubleUnitBelow{8556544, 16447936};     // r = -2^18
constexpr Near kBeyondHalfDoubleAbove{9937907, 14161683};   // r = 2^18 + 9
constexpr Near kBeyondHalfDoubleBelow{10675407, 13183337};  // r = -2^18 - 25
constexpr Near kDoubleUnitAbove{8912896, 15790321};         // r = 2^19
constexpr Near kDoubleUnitBelow{8389120, 16776192};         // r = -2^19

constexpr Single kOneUp = 1.0F + 0x1p-23F;

struct MultiplyAddCase {
  const char* name;
  Single a;
  Single b;
  Single c;
  Path path;
  bool trap;  // rounding D to Single without the fallback gives a wrong result
};

MultiplyAddCase NearMidpoint(const char* name, Near near, Single c, Path path, bool trap,
                             int scale = 0) {
  return {name, Scaled(near.x, scale - 23), Scaled(near.y, -48), c, path, trap};
}

TEST(FastStores, MultiplyAddMatchesTheExtendedPathBitForBit) {
  const MultiplyAddCase cases[] = {
      NearMidpoint("exactly on a midpoint, ties down", kOn, 1, Path::kFast, false),
      NearMidpoint("exactly on a midpoint, ties up", kOn, kOneUp, Path::kFast, false),
      NearMidpoint("2^-70 above: extended ties too", kTwoUnitsAbove, 1, Path::kFallback, false),
      NearMidpoint("2^-71 below: extended ties too", kOneUnitBelow, kOneUp, Path::kFallback, false),
      NearMidpoint("an extended unit above", kExtendedUnitAbove, 1, Path::kFallback, true),
      NearMidpoint("an extended unit below", kExtendedUnitBelow, kOneUp, Path::kFallback, true),
      NearMidpoint("half a double unit above", kHalfDoubleUnitAbove, 1, Path::kFallback, true),
      NearMidpoint("half a double unit below", kHalfDoubleUnitBelow, kOneUp, Path::kFallback, true),
      NearMidpoint("just beyond half a double unit above", kBeyondHalfDoubleAbove, 1, Path::kFast,
                   false),
      NearMidpoint("just beyond half a double unit below", kBeyondHalfDoubleBelow, kOneUp,
                   Path::kFast, false),
      NearMidpoint("a double unit above", kDoubleUnitAbove, 1, Path::kFast, false),
      NearMidpoint("a double unit below", kDoubleUnitBelow, kOneUp, Path::kFast, false),
      // The largest Single plus 2^127 (2^-24 + r 2^-71): near the Overflow threshold.
      NearMidpoint("on the Overflow threshold", kOn, kMax, Path::kFast, false, 127),
      NearMidpoint("an extended unit below the threshold", kExtendedUnitBelow, kMax,
                   Path::kFallback, true, 127),
      NearMidpoint("half a double unit below the threshold", kHalfDoubleUnitBelow, kMax,
                   Path::kFallback, true, 127),
      NearMidpoint("just beyond half a double unit below the threshold", kBeyondHalfDoubleBelow,
                   kMax, Path::kFast, false, 127),
      NearMidpoint("an extended unit above the threshold", kExtendedUnitAbove, kMax,
                   Path::kFallback, false, 127),
      {"far beyond the largest Single", kMax, 2, 0, Path::kFast, false},
      {"an infinite operand", kInf, 1, 0, Path::kFast, false},
      {"infinity times zero", kInf, 0, 1, Path::kFast, false},
      {"a NaN operand", 1, 1, kNaN, Path::kFast, false},
      // Cancellation: the sum is exact in double; only the Single rounding is left.
      {"cancellation onto a midpoint", kOneUp, kOneUp, -1, Path::kFast, false},
      {"cancellation to an exact Single", kOneUp, 1.0F + 0x1p-22F, -1, Path::kFast, false},
      {"cancellation to +0", 1, 1, -1, Path::kFast, false},
      {"-0 plus -0", -0.0F, 1, -0.0F, Path::kFast, false},
      {"+0 plus -0", 0.0F, -1, 0.0F, Path::kFast, false},
      // Below the normal Singles only an inexact double sum takes the fallback.
      {"2^-150: the midpoint above 0", 0x1p-75F, 0x1p-75F, 0, Path::kFast, false},
      {"just above 2^-150", Scaled(8388609, -98), 0x1p-75F, 0, Path::kFast, false},
      {"3 2^-150: a subnormal midpoint", 0x1.8p-74F, 0x1p-75F, 0, Path::kFast, false},
      // 2^-128 + 2^-150 + 260 2^-197: an extended unit above a subnormal midpoint
      // whose double is the midpoint itself.
      NearMidpoint("an extended unit above a subnormal midpoint", kExtendedUnitAbove, 0x1p-128F,
                   Path::kFallback, true, -126),
      {"cancellation to the smallest subnormal", kOneUp, 0x1p-126F, -0x1p-126F, Path::kFast, false},
      {"the midpoint below the smallest normal", 0x1p-126F, 1.0F - 0x1p-24F, 0, Path::kFast, false},
      // (2^-75 + 2^-98)^2 + 2^-127: 2^-196 is lost in double.
      {"an inexact sum below the smallest normal", Scaled(8388609, -98), Scaled(8388609, -98),
       0x1p-127F, Path::kFallback, false},
      {"the smallest normal", 0x1p-126F, 1, 0, Path::kFast, false},
      {"underflow to -0", -0x1p-100F, 0x1p-100F, 0, Path::kFast, false},
  };
  for (const MultiplyAddCase& row : cases) {
    for (const Single sign : {1.0F, -1.0F}) {
      const Single a = row.a * sign;
      const Single c = row.c * sign;
      const Stored fast = StoreOf([&] { return StoreMultiplyAdd(a, row.b, c); });
      const Stored extended = StoreOf([&] { return StoreMultiplyAddExtended(a, row.b, c); });
      EXPECT_EQ(fast, extended) << row.name << " (sign " << sign << "): " << Describe(fast)
                                << " against " << Describe(extended);
      if (row.trap) {
        const Stored naive =
            StoreOf([&] { return FiniteSingle(RoundedThroughDouble(a, row.b, c)); });
        EXPECT_NE(naive, extended) << row.name << ": not a trap for the double rounding";
      }
      if (DIGIPAT_FAST_STORES) {
        EXPECT_EQ(PathOf([&] { StoreMultiplyAdd(a, row.b, c); }, &FastStoreFallbacks::multiply_add),
                  row.path)
            << row.name << " (sign " << sign << ")";
      }
    }
  }
}

TEST(FastStores, MultiplyAddRaisesOverflowAtTheSameBoundary) {
  const Single threshold_a = Scaled(kOn.x, 104);
  const Single threshold_b = Scaled(kOn.y, -48);
  EXPECT_EQ(ErrorOf([&] { StoreMultiplyAdd(threshold_a, threshold_b, kMax); }), kOverflow);
  const Single below_a = Scaled(kExtendedUnitBelow.x, 104);
  const Single below_b = Scaled(kExtendedUnitBelow.y, -48);
  EXPECT_EQ(StoreMultiplyAdd(below_a, below_b, kMax), kMax);
  EXPECT_EQ(StoreMultiplyAdd(-below_a, below_b, -kMax), -kMax);
}

// The logistic of a Single through both paths, and in a hardware build
// through the software type as well.
Stored SoftLogistic(Single sum) {
  return StoreOf([&] {
    return StoreSingle(static_cast<Single>(SoftExtended{1} / (Exp(SoftExtended{sum} * -1) + 1)));
  });
}

// The 62 Singles whose logistic, computed in double and rounded directly, is
// not the extended path's Single, as the exhaustive check found them with
// this machine's C library: each lies so near a midpoint that the fast path
// must fall back.
constexpr Single kDoubleRoundingWrong[] = {
    -0x1.250c02p-10F, -0x1.07p-16F, -0x1.03p-16F, -0x1.fep-17F, -0x1.f6p-17F, -0x1.aep-17F,
    -0x1.fcp-18F,     -0x1.ecp-18F, -0x1.dcp-18F, -0x1.ccp-18F, -0x1.bcp-18F, -0x1.acp-18F,
    -0x1.9cp-18F,     -0x1.8cp-18F, -0x1.7cp-18F, -0x1.6cp-18F, -0x1.5cp-18F, -0x1.4cp-18F,
    -0x1.3cp-18F,     -0x1.2cp-18F, -0x1.1cp-18F, -0x1.0cp-18F, -0x1.f8p-19F, -0x1.d8p-19F,
    -0x1.b8p-19F,     -0x1.98p-19F, -0x1.78p-19F, -0x1.58p-19F, -0x1.38p-19F, -0x1.18p-19F,
    -0x1.fp-20F,      -0x1.bp-20F,  -0x1.7p-20F,  -0x1.3p-20F,  -0x1.ep-21F,  -0x1.6p-21F,
    0x1.6p-20F,       0x1.ep-20F,   0x1.3p-19F,   0x1.7p-19F,   0x1.bp-19F,   0x1.fp-19F,
    0x1.18p-18F,      0x1.38p-18F,  0x1.58p-18F,  0x1.78p-18F,  0x1.98p-18F,  0x1.b8p-18F,
    0x1.d8p-18F,      0x1.f8p-18F,  0x1.0cp-17F,  0x1.1cp-17F,  0x1.2cp-17F,  0x1.3cp-17F,
    0x1.5cp-17F,      0x1.6cp-17F,  0x1.7cp-17F,  0x1.8cp-17F,  0x1.9cp-17F,  0x1.acp-17F,
    0x1.bcp-17F,      0x1.ccp-17F,
};

struct LogisticCase {
  Single sum;
  Path path;
};

TEST(FastStores, LogisticMatchesTheExtendedPathBitForBit) {
  const Single below_limit = std::nextafter(128.0F, 0.0F);
  const LogisticCase cases[] = {
      // The eleven extended results exactly on a Single midpoint that the
      // exhaustive check found (0.5 - sum / 4, the cubic term below the
      // extended unit), and the six that lie one extended unit beside one.
      {0x1p-23F, Path::kFallback},
      {-0x1p-24F, Path::kFallback},
      {-0x1.8p-23F, Path::kFallback},
      {0x1.8p-22F, Path::kFallback},
      {-0x1.4p-22F, Path::kFallback},
      {-0x1.cp-22F, Path::kFallback},
      {0x1.4p-21F, Path::kFallback},
      {0x1.cp-21F, Path::kFallback},
      {-0x1.2p-21F, Path::kFallback},
      {-0x1.1p-20F, Path::kFallback},
      {0x1.2p-20F, Path::kFallback},
      {-0x1.6p-21F, Path::kFallback},
      {-0x1.ap-21F, Path::kFallback},
      {-0x1.3p-20F, Path::kFallback},
      {-0x1.5p-20F, Path::kFallback},
      {0x1.6p-20F, Path::kFallback},
      {0x1.ap-20F, Path::kFallback},
      // The guard band's edges: double results 32 units of the double from a
      // Single midpoint are inside it, 33 units outside. A band narrower than
      // the proof asks, or a test of its edge off by one, moves one of them.
      {0x1.fffffcp-24F, Path::kFallback},
      {0x1.000002p-23F, Path::kFallback},
      {0x1.d5p-15F, Path::kFast},
      {-0x1.728p-15F, Path::kFast},
      // The edges of the fast path and of the results.
      {0, Path::kFast},
      {-0.0F, Path::kFast},
      {17.4F, Path::kFast},
      {-87.0F, Path::kFast},
      {-87.5F, Path::kFallback},  // below 2^-126
      {-103.0F, Path::kFallback},
      {-104.0F, Path::kFallback},
      {below_limit, Path::kFast},
      {-below_limit, Path::kFallback},
      {128, Path::kFallback},
      {-15000, Path::kFallback},  // exp is infinite: 0
      {kInf, Path::kFallback},
  };
  std::vector<LogisticCase> rows(std::begin(cases), std::end(cases));
  for (const Single sum : kDoubleRoundingWrong) rows.push_back({sum, Path::kFallback});
  for (const auto& row : rows) {
    const Stored fast = StoreOf([&] { return StoreLogistic(row.sum); });
    const Stored extended = StoreOf([&] { return StoreLogisticExtended(row.sum); });
    EXPECT_EQ(fast, extended) << row.sum << ": " << Describe(fast) << " against "
                              << Describe(extended);
    EXPECT_EQ(SoftLogistic(row.sum), extended) << row.sum;
    if (DIGIPAT_FAST_STORES) {
      EXPECT_EQ(PathOf([&] { StoreLogistic(row.sum); }, &FastStoreFallbacks::logistic), row.path)
          << row.sum;
    }
  }
}

TEST(FastStores, LogisticKeepsItsErrors) {
  for (const Single sum : {-30000.0F, -kInf, kNaN}) {
    EXPECT_EQ(ErrorOf([&] { StoreLogistic(sum); }), kOverflow) << sum;
    EXPECT_EQ(ErrorOf([&] { StoreLogisticExtended(sum); }), kOverflow) << sum;
  }
  EXPECT_EQ(StoreLogistic(0), 0.5F);
  EXPECT_EQ(StoreLogistic(17.4F), 1.0F);
  EXPECT_EQ(StoreLogistic(-104), 0.0F);
}

// out = 1 - k 2^-24 makes (1 - out) * out = k (2^24 - k) 2^-48 exact in
// double; with the factor x 2^-24 the term lies `units` 256ths of a double
// unit (its last bit) from a Single midpoint, as a search over k and x found
// them. Within 4 double units of the midpoint the fast path falls back; below
// half a unit the double is the midpoint itself and rounds as a tie.
struct NearTerm {
  int units;
  std::uint32_t k;
  std::uint32_t x;
  Path path;
  bool trap;  // rounding the double term to Single gives a wrong result
};

TEST(FastStores, ErrorTermMatchesTheExtendedPathBitForBit) {
  const NearTerm near[] = {
      {-1, 8747, 9276169, Path::kFallback, false},
      {2, 5384285, 9375232, Path::kFallback, true},
      {-2, 1545351, 10080512, Path::kFallback, false},
      {3, 207879, 10672336, Path::kFallback, true},
      {5, 583523, 9799872, Path::kFallback, false},
      {-5, 68857, 9457832, Path::kFallback, false},
      {-7, 17537, 13304334, Path::kFallback, true},
      {300, 1272899, 13343232, Path::kFallback, false},
      {-300, 9637, 13530380, Path::kFallback, false},
      {1024, 34575, 15593472, Path::kFallback, false},
      {-1024, 380725, 10780672, Path::kFallback, false},
      {1025, 137027, 11867248, Path::kFallback, false},
      {-1025, 189559, 9689872, Path::kFallback, false},
      {1279, 304839, 11053600, Path::kFast, false},
      {1280, 47181, 10095616, Path::kFast, false},
      {-1280, 142133, 15126528, Path::kFast, false},
      {1281, 46347, 8543452, Path::kFast, false},
  };
  for (const NearTerm& row : near) {
    for (const Single sign : {1.0F, -1.0F}) {
      const Single out = 1.0F - Scaled(row.k, -24);
      const Single factor = sign * Scaled(row.x, -24);
      const Stored fast = StoreOf([&] { return StoreErrorTerm(out, factor); });
      const Stored extended =
          StoreOf([&] { return StoreErrorTermExtended(out, Extended{factor}); });
      EXPECT_EQ(fast, extended) << row.units << " (sign " << sign << "): " << Describe(fast)
                                << " against " << Describe(extended);
      const auto naive = static_cast<Single>((1.0 - double{out}) * double{out} * double{factor});
      EXPECT_EQ(BitCast<std::uint32_t>(naive) != extended.bits, row.trap)
          << row.units << ": the double term rounded directly";
      if (DIGIPAT_FAST_STORES) {
        EXPECT_EQ(PathOf([&] { StoreErrorTerm(out, factor); }, &FastStoreFallbacks::error_term),
                  row.path)
            << row.units << " (sign " << sign << ")";
      }
    }
  }
}

struct ErrorTermCase {
  const char* name;
  Single out;
  Single factor;  // the target for a target term
  bool target;
  Path path;
};

TEST(FastStores, ErrorTermKeepsZerosEdgesAndErrors) {
  const ErrorTermCase cases[] = {
      {"out 1: a zero complement", 1, 0.75F, false, Path::kFast},
      {"a zero factor", 0.75F, -0.0F, false, Path::kFast},
      {"out 0", 0, 3, false, Path::kFast},
      {"out 2^-29: 1 - out still exact", 0x1p-29F, 1, false, Path::kFast},
      {"1 - out inexact in double", 0x1.000002p-31F, 1, false, Path::kFallback},
      {"a subnormal out", 0x1p-140F, 1, false, Path::kFallback},
      {"the smallest normal term", 0.5F, 0x1p-124F, false, Path::kFast},
      {"a term below the normal Singles", 0.5F, 0x1p-125F, false, Path::kFallback},
      {"a quarter of the largest Single", 0.5F, kMax, false, Path::kFast},
      {"a term of 2^127", 2, -0x1p126F, false, Path::kFallback},
      {"a term beyond the largest Single", 0x1p64F, 0x1p100F, false, Path::kFallback},
      {"an infinite out", kInf, 1, false, Path::kFallback},
      {"a NaN factor", 0.5F, kNaN, false, Path::kFallback},
      {"target equal to out", 0.3F, 0.3F, true, Path::kFast},
      {"target 1 and out 1", 1, 1, true, Path::kFast},
      {"target 0", 0.5F, 0, true, Path::kFast},
      {"target 1", 0.3F, 1, true, Path::kFast},
      {"target - out inexact in double", 0.75F, 0x1p100F, true, Path::kFallback},
      {"target - out infinite", -kMax, kMax, true, Path::kFallback},
  };
  for (const ErrorTermCase& row : cases) {
    const auto fast_store = [&] {
      return row.target ? StoreTargetErrorTerm(row.out, row.factor)
                        : StoreErrorTerm(row.out, row.factor);
    };
    const Stored fast = StoreOf(fast_store);
    const Stored extended = StoreOf([&] {
      return row.target ? StoreTargetErrorTermExtended(row.out, row.factor)
                        : StoreErrorTermExtended(row.out, Extended{row.factor});
    });
    EXPECT_EQ(fast, extended) << row.name << ": " << Describe(fast) << " against "
                              << Describe(extended);
    if (DIGIPAT_FAST_STORES) {
      EXPECT_EQ(PathOf(fast_store, &FastStoreFallbacks::error_term), row.path) << row.name;
    }
  }
  EXPECT_EQ(ErrorOf([] { StoreErrorTerm(0x1p64F, 0x1p100F); }), kOverflow);
  EXPECT_EQ(BitCast<std::uint32_t>(StoreErrorTerm(0.75F, -0.0F)), BitCast<std::uint32_t>(-0.0F));
}

// Outputs spread over (0, 1] against a few factors and both targets, as the
// trainer forms them: the same Single every time, and nearly always fast.
TEST(FastStores, ErrorTermSweepOfOutputsMatchesTheExtendedPath) {
  constexpr auto kFirst = BitCast<std::uint32_t>(0x1p-40F);
  constexpr auto kLast = BitCast<std::uint32_t>(1.0F);
  constexpr std::uint32_t kStep = 1237;  // odd, so that every low bit pattern turns up
  constexpr Single kFactors[] = {1, -0.37F, 1e-10F, -3e20F, 0.50000006F};
  const std::uint64_t before = FastStoreFallbackCounts().error_term;
  std::uint64_t tiny_outs = 0;  // below 2^-29, where 1 - out may be inexact
  for (std::uint32_t bits = kFirst; bits <= kLast; bits += kStep) {
    const auto out = BitCast<Single>(bits);
    if (out < 0x1p-29F) ++tiny_outs;
    for (const Single factor : kFactors) {
      ASSERT_EQ(StoreErrorTerm(out, factor), StoreErrorTermExtended(out, Extended{factor}))
          << out << " " << factor;
    }
    for (const Single target : {0.0F, 1.0F}) {
      ASSERT_EQ(StoreTargetErrorTerm(out, target), StoreTargetErrorTermExtended(out, target))
          << out << " " << target;
    }
  }
  if (DIGIPAT_FAST_STORES) {
    // Only the tiny outputs fall back, each with its 7 terms at most.
    constexpr std::uint64_t kTermsPerOut = std::size(kFactors) + 2;
    EXPECT_LE(FastStoreFallbackCounts().error_term - before, tiny_outs * kTermsPerOut);
    EXPECT_GT(tiny_outs, 0U);
  }
}

}  // namespace
}  // namespace digipat
