// The pass tally: seed 0's scores against the reference, and each pass summed on its own.
#include "trainer/pass_tally.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/bit_cast.hpp"
#include "trainer_fixture.hpp"
// The scores' reference is built with MPFR, which is not built for WebAssembly.
#if !defined(__EMSCRIPTEN__)
#include "error_sum_reference.hpp"
#include "reference_data.hpp"
#endif

namespace digipat {
namespace {

using testing::EveryPresentation;
using testing::Presented;

#if !defined(__EMSCRIPTEN__)
using testing::ReferenceErrorStep;
using testing::ReferenceSumStep;

// Each pass's error summed with MPFR from the reference activations, every
// step rounded to 64 bits and then stored as a Single, and its count of
// glyphs whose target alone is highest.
std::vector<PassScore> ReferencePassScores() {
  std::vector<PassScore> scores;
  float sum = 0;
  int recognised = 0;
  for (const std::string& line : testing::ReferenceDataLines("seed0-activations.txt")) {
    std::istringstream in(line);
    int pass = 0;
    int character = 0;
    in >> pass >> character;
    std::array<float, 10> outputs{};
    for (float& out : outputs) {
      std::string hex;
      in >> hex;
      out = BitCast<float>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
    }
    float error = 0;
    int higher = 0;
    for (int j = 1; j <= 10; ++j) {
      const float out = outputs[static_cast<std::size_t>(j - 1)];
      error = ReferenceErrorStep(j == character ? 1.0F : 0.0F, out, error);
      if (j != character && !(out < outputs[static_cast<std::size_t>(character - 1)])) ++higher;
    }
    sum = character == 1 ? error : ReferenceSumStep(error, sum);
    recognised = (character == 1 ? 0 : recognised) + (higher == 0 ? 1 : 0);
    if (character == 10) scores.push_back({.pass = pass, .error = sum, .recognised = recognised});
  }
  return scores;
}

TEST(PassTally, SeedZeroScoresAreTheReference) {
  testing::TrainerFixture f(0);
  PassTally tally;
  std::vector<PassScore> scores;
  EveryPresentation(f, [&](const PresentationRecord& record) {
    if (const auto score = tally.Add(record)) scores.push_back(*score);
  });
  const std::vector<PassScore> expected = ReferencePassScores();
  ASSERT_EQ(expected.size(), 1000U);
  ASSERT_EQ(scores.size(), expected.size());
  for (std::size_t i = 0; i < scores.size(); ++i) {
    ASSERT_EQ(scores[i].pass, static_cast<int>(i) + 1);
    ASSERT_EQ(BitCast<std::uint32_t>(scores[i].error), BitCast<std::uint32_t>(expected[i].error))
        << "pass " << i + 1;
    ASSERT_EQ(scores[i].recognised, expected[i].recognised) << "pass " << i + 1;
  }
  EXPECT_LT(scores.front().recognised, 10);
  EXPECT_EQ(scores.back().recognised, 10);
}
#endif

TEST(PassTally, ScoresEachCompletePassOnItsOwnWithEveryStepStored) {
  // 1 + 2^-24 is a tie that a Single rounds back to 1, step by step; summed
  // in one go, nine of them would give 1 + 2^-21.
  const Single tiny = 1.0F / 16777216;
  PassTally tally;
  for (int character = 1; character <= 9; ++character) {
    EXPECT_FALSE(tally.Add(Presented(1, character, character == 1 ? 1.0F : tiny, true)))
        << "no score before the pass's last glyph: " << character;
  }
  const auto first = tally.Add(Presented(1, 10, tiny, false));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pass, 1);
  EXPECT_EQ(first->error, 1.0F);
  EXPECT_EQ(first->recognised, 9);
  // The next pass starts from nothing: its sum and count are its own.
  for (int character = 1; character <= 9; ++character) {
    EXPECT_FALSE(tally.Add(Presented(2, character, 0.25F, character == 4)));
  }
  const auto second = tally.Add(Presented(2, 10, 0.25F, true));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->pass, 2);
  EXPECT_EQ(second->error, 2.5F);
  EXPECT_EQ(second->recognised, 2);
}

}  // namespace
}  // namespace digipat
