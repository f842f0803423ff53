// Tests of the wide-integer steps against the compiler's 128-bit integers.
#include "number/wide_integer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace digipat::extended_detail {
namespace {

#if defined(__SIZEOF_INT128__)

// The __extension__ prefix keeps pedantic builds from warning about a type outside ISO C++.
__extension__ using Native = unsigned __int128;

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// The high half is widened before the shift, because shifting a 64-bit word by 64 is undefined.
Native ToNative(Wide value) { return (Native{value.hi} << 64) | value.lo; }

::testing::AssertionResult SameWide(Wide got, Native want) {
  if (ToNative(got) == want) return ::testing::AssertionSuccess();
  // Both sides are printed as {hi, lo} in decimal, the layout of Wide, so a wrong half or a lost
  // carry shows directly.
  return ::testing::AssertionFailure() << "got {" << got.hi << ", " << got.lo << "}, want {"
                                       << static_cast<std::uint64_t>(want >> 64) << ", "
                                       << static_cast<std::uint64_t>(want) << "}";
}

// Words that reach every carry and borrow: zero, one, the top bit, all ones,
// and random words, in either half.
class Operands {
 public:
  // Each test passes a fixed seed, so the case number in a failure message identifies the same
  // operands on every run.
  explicit Operands(unsigned seed) : engine_(seed) {}
  std::uint64_t Word() {
    // Four of the six outcomes are edge words; the other two, about a third of the draws, take a
    // fresh random word.
    switch (engine_() % 6) {
      case 0:
        return 0;
      case 1:
        return 1;
      case 2:
        return kTop;
      case 3:
        return kAllOnes - (engine_() & 0xF);
      default:
        return engine_();
    }
  }
  // Braced initializers are evaluated left to right, so hi is drawn before lo and the sequence
  // does not depend on the compiler.
  Wide Next() { return {Word(), Word()}; }

 private:
  std::mt19937_64 engine_;
};

TEST(WideInteger, AddAndSubtractCarryAcrossTheHalves) {
  Operands operands(1);
  for (int i = 0; i < 200000; ++i) {
    const Wide a = operands.Next();
    const Wide b = operands.Next();
    // Both sides wrap modulo 2^128, so operands need no limit. {0, kAllOnes} plus {0, 1} must give
    // {1, 0}.
    ASSERT_TRUE(SameWide(Add(a, b), ToNative(a) + ToNative(b))) << "case " << i;
    ASSERT_TRUE(SameWide(Subtract(a, b), ToNative(a) - ToNative(b))) << "case " << i;
  }
}

// ShiftRight drops the bits below; ShiftRightJam keeps a sticky lowest bit
// for them, at every count on either side of the word boundaries.
TEST(WideInteger, ShiftsDropOrJamTheBitsShiftedOut) {
  Operands operands(2);
  for (int i = 0; i < 2000; ++i) {
    const Wide value = operands.Next();
    const Native native = ToNative(value);
    for (int count = 0; count <= 200; ++count) {
      // A native shift by 128 or more is undefined, so from there on the expected result is
      // written as zero.
      const Native kept = count < 128 ? native >> count : 0;
      // Shifting back restores the value only if no set bit fell off. For 5 by 1, kept is 2 and 2
      // << 1 is 4, so a bit was lost and the jammed result is 2 | 1 = 3.
      const bool lost = count < 128 ? (kept << count) != native : native != 0;
      ASSERT_TRUE(SameWide(ShiftRightJam(value, static_cast<std::uint32_t>(count)),
                           kept | static_cast<Native>(lost)))
          << "jam by " << count << ", case " << i;
      // ShiftRight is compared only for counts 1 to 191; from 128 up it must return zero.
      if (count >= 1 && count <= 191) {
        ASSERT_TRUE(SameWide(ShiftRight(value, count), kept)) << "by " << count << ", case " << i;
      }
    }
    const std::uint64_t word = value.lo;
    for (std::uint32_t count = 0; count <= 70; ++count) {
      const std::uint64_t kept = count < 64 ? word >> count : 0;
      const bool lost = count < 64 ? (kept << count) != word : word != 0;
      ASSERT_EQ(ShiftRightJam64(word, count), kept | static_cast<std::uint64_t>(lost))
          << word << " by " << count;
    }
  }
}

// The top half of the 256-bit product, less than 3 units short of it.
TEST(WideInteger, MultiplyHighIsAtMostTwoUnitsShort) {
  Operands operands(3);
  for (int i = 0; i < 200000; ++i) {
    const Wide a = operands.Next();
    const Wide b = operands.Next();
    // The middle terms and the top of the lowest, each below 2^128, summed
    // with their carries out of 128 bits.
    const Native high_low = Native{a.hi} * b.lo;
    // This sum may wrap; a result smaller than one of its addends reveals that below.
    const Native middle = high_low + Native{a.lo} * b.hi;
    const Native carried = middle + (Native{a.lo} * b.lo >> 64);
    // A carry out of the middle column weighs 2^192 in the full product, which is 2^64 in its top
    // half, hence the shift by 64 in the next statement.
    const Native carries = Native{middle < high_low ? 1U : 0U} + Native{carried < middle ? 1U : 0U};
    const Native exact = Native{a.hi} * b.hi + (carried >> 64) + (carries << 64);
    const Native got = ToNative(MultiplyHigh(a, b));
    // Checked first so that the unsigned difference below cannot wrap.
    ASSERT_LE(got, exact) << "case " << i;
    ASSERT_LT(exact - got, 3U) << "case " << i;
  }
}

TEST(WideInteger, TripleSumsCarryThroughEveryWord) {
  struct Case {
    const char* name;
    Triple a;
    Triple b;
    Triple sum;
  };
  // Words are listed high, middle, low. In the fourth case the low words carry 1, and the middle
  // becomes kAllOnes + 1 + 1, which leaves 1 and carries into high.
  const Case cases[] = {
      {"low into middle", {0, 0, kAllOnes}, {0, 0, 1}, {0, 1, 0}},
      {"low through middle into high", {0, kAllOnes, kAllOnes}, {0, 0, 1}, {1, 0, 0}},
      {"middle into high", {0, kTop, 0}, {0, kTop, 0}, {1, 0, 0}},
      {"middle and its carry-in both carry", {0, kAllOnes, 1}, {0, 1, kAllOnes}, {1, 1, 0}},
      {"wraps at 2^192", {kAllOnes, kAllOnes, kAllOnes}, {0, 0, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Triple sum = Add(c.a, c.b);
    EXPECT_TRUE(sum.high == c.sum.high && sum.middle == c.sum.middle && sum.low == c.sum.low)
        << c.name;
  }
  // Negation is two's complement modulo 2^192, so minus one has every bit set.
  const Triple minus_one = Negate({0, 0, 1});
  EXPECT_TRUE(minus_one.high == kAllOnes && minus_one.middle == kAllOnes &&
              minus_one.low == kAllOnes);
  EXPECT_TRUE(IsNegative(minus_one));
  // The largest non-negative value, 2^191 - 1: the sign is the top bit of the high word alone.
  EXPECT_FALSE(IsNegative({kTop - 1, kAllOnes, kAllOnes}));
}

TEST(WideInteger, TripleOrderAndShiftsAgreeWithNativeHalves) {
  Operands operands(4);
  for (int i = 0; i < 20000; ++i) {
    const Triple a{operands.Word(), operands.Word(), operands.Word()};
    const Triple b{operands.Word(), operands.Word(), operands.Word()};
    // Adding b and then its negation gives back a even when the first sum wraps past 2^192.
    const Triple back = Add(Add(a, b), Negate(b));
    ASSERT_TRUE(back.high == a.high && back.middle == a.middle && back.low == a.low) << i;
    // The order is unsigned: a triple with its top bit set ranks above one without it, although
    // IsNegative holds for it.
    const bool less = a.high != b.high ? a.high < b.high
                                       : ToNative({a.middle, a.low}) < ToNative({b.middle, b.low});
    ASSERT_EQ(Less(a, b), less) << i;
    ASSERT_FALSE(Less(a, a)) << i;
    const std::uint64_t value = operands.Word();
    for (int count = 1; count <= 127; ++count) {
      const Triple shifted = ShiftLeft(value, count);
      // Up to a count of 64 the result stays below 2^128 and high is zero; shifting by 128 - count
      // would also be undefined there. At 65 the shift is by 63, so only the top bit of value
      // reaches high.
      const std::uint64_t high = count > 64 ? value >> (128 - count) : 0;
      ASSERT_EQ(shifted.high, high) << value << " by " << count;
      // The native shift discards what passes bit 127, which leaves exactly the middle and low
      // words.
      ASSERT_EQ(ToNative({shifted.middle, shifted.low}), Native{value} << count)
          << value << " by " << count;
    }
  }
}

#if !defined(DIGIPAT_SOFT_EXTENDED_INT128)
// The 64-bit-halves multiplication and division, checked against the
// compiler's 128-bit integers.
TEST(WideInteger, PortableStepsMatchNativeIntegers) {
  std::mt19937_64 engine(5);
  for (int i = 0; i < 1000000; ++i) {
    // The two periods, 4 and 3, coincide at every twelfth case, which pairs a word near 2^64 with
    // one just above 2^63.
    const std::uint64_t a = i % 4 == 0 ? kAllOnes - (engine() & 0xFF) : engine();
    const std::uint64_t b = i % 3 == 0 ? kTop | (engine() & 0xFFFF) : engine();
    ASSERT_TRUE(SameWide(Multiply64(a, b), Native{a} * b)) << a << " * " << b;
    // The divisor always has its top bit set; DivideWide is exercised only with such divisors.
    const std::uint64_t divisor = b | kTop;
    // The high half is reduced below the divisor so that the quotient fits in 64 bits; otherwise
    // the casts below would cut it off.
    const Wide numerator{a % divisor, engine()};
    const Native wide = ToNative(numerator);
    const Quotient division = DivideWide(numerator, divisor);
    ASSERT_EQ(division.quotient, static_cast<std::uint64_t>(wide / divisor)) << numerator.hi;
    ASSERT_EQ(division.remainder, static_cast<std::uint64_t>(wide % divisor)) << numerator.hi;
  }
}
#endif

#else

// Without a native type there is no reference to compare with, so the suite reports a skip instead
// of silently having no tests.
TEST(WideInteger, AgainstNativeIntegers) {
  GTEST_SKIP() << "this compiler has no 128-bit integers to compare with";
}

#endif

}  // namespace
}  // namespace digipat::extended_detail
