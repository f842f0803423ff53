// Tests of the random-number generator: sequences, reseeds and extremes.
#include "random/random_generator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace digipat {
namespace {

// Holds the generator's 24-bit state and its results to expected values: a draw moves the state to
// a new k and returns k / 2^24. A float has 24 significant bits, so Draw is exact for k below 2^24
// and results can be compared for equality. The reseeding tests check which bits of the state a
// seed replaces.
constexpr float Draw(std::uint32_t k) { return static_cast<float>(k) / 16'777'216.0F; }

struct SeedCase {
  std::int16_t seed;
  std::uint32_t state;
  std::vector<std::uint32_t> draws;
};

TEST(RandomGenerator, SequencesAfterReseed) {
  const SeedCase cases[] = {
      {1, 256, {498'627, 12'818'298, 4'669'525, 356'804}},
      {0, 0, {12'820'163, 6'000'250, 1'792'853}},
      {-1, 16'776'960, {8'364'483, 15'959'418}},
      {12'345, 3'160'320, {5'698'499, 3'510'138}},
      {32'767, 8'388'352, {16'753'091}},
      {-32'768, 8'388'608, {4'431'555}},
  };
  for (const auto& c : cases) {
    RandomGenerator generator;
    // The seed's 16 bits go above the low byte, which is zero in a new generator: 1 gives 256, and
    // -1, as 0xFFFF, gives 0xFFFF00 = 16776960.
    generator.ReseedFromInteger(c.seed);
    EXPECT_EQ(generator.RandomState(), c.state) << "seed " << c.seed;
    for (std::uint32_t k : c.draws) {
      EXPECT_EQ(generator.NextRandom(), Draw(k)) << "seed " << c.seed;
      EXPECT_EQ(generator.RandomState(), k) << "seed " << c.seed;
    }
  }
}

TEST(RandomGenerator, StartsFromTheInitialState) {
  RandomGenerator generator;
  EXPECT_EQ(generator.RandomState(), 327'680U);
  for (std::uint32_t k : {11'837'123U, 8'949'370U, 9'722'709U}) {
    EXPECT_EQ(generator.NextRandom(), Draw(k));
  }
}

TEST(RandomGenerator, ExtremeResults) {
  RandomGenerator generator;
  generator.SetRandomState(13'497'921);
  EXPECT_EQ(generator.NextRandom(), 0.0F);
  generator.SetRandomState(12'895'468);
  EXPECT_EQ(generator.NextRandom(), Draw(16'777'215));
  EXPECT_LT(Draw(16'777'215), 1.0F);
}

TEST(RandomGenerator, ReseedKeepsTheLowByte) {
  RandomGenerator generator;
  generator.SetRandomState(0x1234AB);
  generator.ReseedFromInteger(1);
  EXPECT_EQ(generator.RandomState(), 0x0001ABU);
}

TEST(RandomGenerator, FullPeriodVisitsEveryState) {
  RandomGenerator generator;
  generator.SetRandomState(0);
  std::vector<bool> seen(1U << 24, false);
  for (std::uint32_t i = 0; i < (1U << 24); ++i) {
    generator.NextRandom();
    const std::uint32_t state = generator.RandomState();
    // A state is marked after the step that reaches it, so the starting 0 stays unmarked until the
    // sequence returns to it. 2^24 steps without a repeat thus visit each state once, 0 last.
    ASSERT_FALSE(seen[state]) << "state " << state << " repeats after " << i << " steps";
    seen[state] = true;
  }
  EXPECT_EQ(generator.RandomState(), 0U);
}

TEST(RandomGenerator, RandomWithArgument) {
  RandomGenerator generator;
  generator.SetRandomState(777);
  EXPECT_EQ(generator.RandomWithArgument(-1.0F), Draw(3'758'214));
  EXPECT_EQ(generator.RandomState(), 3'758'214U);
  // Another earlier state must lead to the same draw, since a negative argument alone decides the
  // new state.
  generator.SetRandomState(99);
  EXPECT_EQ(generator.RandomWithArgument(-1.0F), Draw(3'758'214));

  const float last = generator.NextRandom();
  const std::uint32_t state = generator.RandomState();
  // A zero argument repeats the last draw without advancing the state.
  EXPECT_EQ(generator.RandomWithArgument(0.0F), last);
  EXPECT_EQ(generator.RandomWithArgument(1e-41F), last);  // upper 16 bits zero
  EXPECT_EQ(generator.RandomState(), state);

  RandomGenerator stepped;
  stepped.SetRandomState(state);
  EXPECT_EQ(generator.RandomWithArgument(0.5F), stepped.NextRandom());
}

TEST(RandomGenerator, ReseedFromNumber) {
  RandomGenerator generator;
  generator.SetRandomState(0xAB);
  generator.ReseedFromNumber(1.0);
  EXPECT_EQ(generator.RandomState(), (0x3FF0U << 8) | 0xAB);
  generator.ReseedFromNumber(12'345.0);
  // The double 12345.0 starts with the 16-bit words 0x40C8 and 0x1C80, whose exclusive or is
  // 0x5C48; for 1.0 they are 0x3FF0 and 0.
  EXPECT_EQ(generator.RandomState() >> 8, 0x5C48U);
}

}  // namespace
}  // namespace digipat
