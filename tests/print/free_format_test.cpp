// Tests of the free-format texts of Single and Double values.
#include "print/free_format.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "runtime/bit_cast.hpp"

namespace digipat {
namespace {

// The buffer is static so that the returned view still points at live text after the return. Each
// call assigns it anew, so a result has to be compared before the next call. Widening to double is
// exact, and the kind keeps the value a Single for the formatter.
std::string_view Single(float value) {
  static FreeFormatText text;
  text = FormatFree(double{value}, ValueKind::kSingle);
  return text.View();
}

// Its buffer is separate from the one in Single, so a call here leaves a view from there intact.
std::string_view Double(double value) {
  static FreeFormatText text;
  text = FormatFree(value, ValueKind::kDouble);
  return text.View();
}

// Seven digits are kept, and plain notation lasts while seven positions suffice: 9999999 stays
// plain, 10000000 becomes 1E+07. Below one the limit is seven places: .0000012 just fits, while
// 0.00000015 would need eight and becomes 1.5E-07.
TEST(FormatFree, SingleWorkedExamples) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0F, " 0"},
      {1.0F, " 1"},
      {10.0F, " 10"},
      {1000.0F, " 1000"},
      {-1.0F, "-1"},
      {0.5F, " .5"},
      {-0.5F, "-.5"},
      {0.1F, " .1"},
      {0.05F, " .05"},
      {1.5F, " 1.5"},
      {1.0F / 3.0F, " .3333333"},
      {2.0F / 3.0F, " .6666667"},
      {3.1415926F, " 3.141593"},
      {123456.7F, " 123456.7"},
      {1234567.5F, " 1234568"},
      {9999999.0F, " 9999999"},
      {10000000.0F, " 1E+07"},
      {12345678.0F, " 1.234568E+07"},
      {0.0000001F, " .0000001"},
      {0.0000012F, " .0000012"},
      {0.00000015F, " 1.5E-07"},
      {0.00000001F, " 1E-08"},
      {0.00001F, " .00001"},
      {0.00001234567F, " 1.234567E-05"},
      {1E+38F, " 1E+38"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(Single(c.value), c.text) << c.text;
}

// Negative zero loses its sign, but an infinity keeps it.
TEST(FormatFree, SingleEdgeCases) {
  EXPECT_EQ(Single(-0.0F), " 0");
  EXPECT_EQ(Single(0.0001F), " .0001");  // digits 99999997: the carry runs through all seven
  EXPECT_EQ(Single(8388607.5F), " 8388608");
  EXPECT_EQ(Single(-2.0F), "-2");
  EXPECT_EQ(Single(std::numeric_limits<float>::infinity()), " 1.#INF");
  EXPECT_EQ(Single(-std::numeric_limits<float>::infinity()), "-1.#INF");
  // These two NaNs differ only in the sign bit, which alone decides between the IND and NAN texts.
  EXPECT_EQ(Single(BitCast<float>(0xFFC0'0000U)), "-1.#IND");
  EXPECT_EQ(Single(BitCast<float>(0x7FC0'0000U)), " 1.#NAN");
}

TEST(FormatFree, TheTrainersValues) {
  char expected[16];
  for (int i = 0; i <= 1000; ++i) {
    std::snprintf(expected, sizeof expected, " %d", i);
    ASSERT_EQ(Single(static_cast<float>(i)), expected);
  }
}

// Doubles keep sixteen digits and write D for the exponent. The switch comes at the seventeenth
// position on both sides: 1e15 and 1e-16 are plain, 1e16 and 1e-17 are not.
TEST(FormatFree, DoubleExamples) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.0 / 3.0, " .6666666666666666"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1e100, " 1D+100"},
      {-2.5e-300, "-2.5D-300"},
      {-std::numeric_limits<double>::infinity(), "-1.#INF"},
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(Double(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace digipat
