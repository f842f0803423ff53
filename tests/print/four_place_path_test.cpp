// Tests of the integer path of ".####": the same text as the general way, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "print/formatted_field.hpp"
#include "runtime/bit_cast.hpp"

namespace digipat {
namespace {

std::string Text(float value, NumericField field = kFourPlaceField) {
  return std::string(FormatField(value, ValueKind::kSingle, field).View());
}

std::string GeneralText(float value) {
  return std::string(FormatFieldByDigits(value, ValueKind::kSingle, kFourPlaceField).View());
}

float Step(float value, int units) {
  const float toward =
      units < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  for (int i = 0; i < std::abs(units); ++i) value = std::nextafter(value, toward);
  return value;
}

// Every Single from `units` below to `units` above `centre` gives the general
// way's text.
void ExpectSameAround(float centre, int units) {
  for (int offset = -units; offset <= units; ++offset) {
    const float value = Step(centre, offset);
    ASSERT_EQ(Text(value), GeneralText(value)) << std::hexfloat << value;
  }
}

TEST(FourPlacePath, TakenFromZeroToOneOnly) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    bool fast;
    const char* text;
  } cases[] = {
      {0.0F, true, ".0000"},
      {-0.0F, true, ".0000"},
      {std::numeric_limits<float>::denorm_min(), true, ".0000"},
      {Step(std::numeric_limits<float>::min(), -1), true, ".0000"},  // largest subnormal
      {std::numeric_limits<float>::min(), true, ".0000"},
      {Step(1.0F, -1), true, "%1.0000"},
      {1.0F, true, "%1.0000"},
      {Step(1.0F, 1), false, "%1.0000"},
      {-std::numeric_limits<float>::denorm_min(), false, "%-.0000"},
      {-0.25F, false, "%-.2500"},
      {kInfinity, false, nullptr},
      {std::numeric_limits<float>::quiet_NaN(), false, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TakesFourPlacePath(c.value, ValueKind::kSingle, kFourPlaceField), c.fast)
        << std::hexfloat << c.value;
    EXPECT_EQ(Text(c.value), GeneralText(c.value)) << std::hexfloat << c.value;
    if (c.text != nullptr) {
      EXPECT_EQ(Text(c.value), c.text) << std::hexfloat << c.value;
    }
  }
}

TEST(FourPlacePath, OtherKindsAndFieldsGoTheGeneralWay) {
  EXPECT_FALSE(TakesFourPlacePath(0.5, ValueKind::kDouble, kFourPlaceField));
  EXPECT_FALSE(TakesFourPlacePath(0.0, ValueKind::kInt16, kFourPlaceField));
  NumericField plus = kFourPlaceField;
  plus.plusSign = true;
  ++plus.before;
  NumericField three_places = kFourPlaceField;
  --three_places.after;
  NumericField exponent = kFourPlaceField;
  exponent.exponent = true;
  NumericField trailing = kFourPlaceField;
  trailing.trailingSign = true;
  const struct {
    NumericField field;
    const char* text;
  } cases[] = {
      {plus, "+.5000"}, {three_places, ".500"}, {exponent, ".5000E+00"}, {trailing, ".5000 "}};
  for (const auto& c : cases) {
    EXPECT_FALSE(TakesFourPlacePath(0.5, ValueKind::kSingle, c.field)) << c.text;
    EXPECT_EQ(Text(0.5F, c.field), c.text);
  }
}

// The Singles that are exact halves of a ten-thousandth are the odd
// thirty-seconds; each rounds up, and its neighbours round as their side.
TEST(FourPlacePath, ExactTiesRoundUp) {
  for (int odd = 1; odd < 32; odd += 2) {
    const float tie = static_cast<float>(odd) / 32.0F;
    const int below = odd * 10'000 / 32;  // the ten-thousandths under the tie
    char expected[16];
    std::snprintf(expected, sizeof expected, ".%04d", below + 1);
    EXPECT_EQ(Text(tie), expected) << odd << "/32";
    std::snprintf(expected, sizeof expected, ".%04d", below);
    EXPECT_EQ(Text(Step(tie, -1)), expected) << odd << "/32, one unit below";
    ExpectSameAround(tie, 3);
  }
}

// The Singles nearest every half of a ten-thousandth, and their neighbours.
TEST(FourPlacePath, NearEveryHalfAsTheGeneralWay) {
  for (int j = 0; j < 10'000; ++j) {
    ExpectSameAround(static_cast<float>((j + 0.5) / 10'000.0), 4);
  }
}

// From the last ".9999" to "%1.0000": every Single of the top of the range.
TEST(FourPlacePath, RoundingUpToOne) {
  const float half = 0.99995F;  // 0.999949992..., just below the half
  EXPECT_EQ(Text(half), ".9999");
  EXPECT_EQ(Text(Step(half, 1)), "%1.0000");  // 0.99995005...
  for (float value = Step(half, -8); value <= 1.0F; value = Step(value, 1)) {
    ASSERT_EQ(Text(value), GeneralText(value)) << std::hexfloat << value;
  }
}

// A sample of the whole domain, every exponent included: each 4093rd Single
// from zero to one.
TEST(FourPlacePath, SampleOfTheDomainAsTheGeneralWay) {
  const auto one = BitCast<std::uint32_t>(1.0F);
  for (std::uint32_t bits = 0; bits <= one; bits += 4093) {
    const auto value = BitCast<float>(bits);
    ASSERT_EQ(Text(value), GeneralText(value)) << std::hexfloat << value;
  }
}

}  // namespace
}  // namespace digipat
