// ReplayPresentation against the trainer itself, and TakeSnapshot.
#include "trainer/presentation_replay.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "error_of.hpp"
#include "runtime/bit_cast.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

std::uint32_t Bits(Single value) { return BitCast<std::uint32_t>(value); }

// The weights that `replay` gives after its presentation against the
// trainer's, and the hidden error terms, which the next presentation has not
// formed yet at its display point 3.
void ExpectChangesStored(const PresentationReplay& replay, const TrainerState& state, int pass,
                         int character) {
  const NetworkWeights stored = WeightsOf(state);
  for (std::size_t k = 0; k < stored.values.size(); ++k) {
    ASSERT_EQ(Bits(replay.weights_after.values[k]), Bits(stored.values[k]))
        << "weight " << k << " after pass " << pass << " glyph " << character;
  }
  for (int j = 1; j <= kHiddenCount; ++j) {
    ASSERT_EQ(Bits(replay.hidden_delta[j - 1]), Bits(state.HiddenDelta.Get(j)))
        << "HiddenDelta(" << j << ") of pass " << pass << " glyph " << character;
  }
  ASSERT_EQ(Bits(replay.back_sum[kHiddenCount - 1]), Bits(state.BackSum));
}

// The sums, outputs and error terms that the trainer holds at display point 3.
void ExpectForwardStored(const PresentationReplay& replay, const TrainerState& state, int pass,
                         int character) {
  for (int j = 1; j <= kHiddenCount; ++j) {
    ASSERT_EQ(Bits(replay.hidden_sums[j - 1][kInputCount - 1]), Bits(state.HiddenSum.Get(j)))
        << "HiddenSum(" << j << ") of pass " << pass << " glyph " << character;
    ASSERT_EQ(Bits(replay.hidden_out[j - 1]), Bits(state.HiddenOut.Get(j))) << j;
  }
  for (int j = 1; j <= kOutputCount; ++j) {
    ASSERT_EQ(Bits(replay.output_sums[j - 1][kHiddenCount - 1]), Bits(state.OutputSum.Get(j)))
        << "OutputSum(" << j << ") of pass " << pass << " glyph " << character;
    ASSERT_EQ(Bits(replay.output_out[j - 1]), Bits(state.OutputOut.Get(j))) << j;
    ASSERT_EQ(Bits(replay.output_delta[j - 1]), Bits(state.OutputDelta.Get(j))) << j;
  }
}

// Every presentation of seed 0, replayed from its snapshot at display point
// 3: what the trainer stores then, and at the next display point 3 (or at the
// end) the weights it changed and its hidden error terms.
TEST(PresentationReplay, EveryPresentationOfSeedZeroIsTheTrainers) {
  testing::TrainerFixture f;
  std::optional<PresentationReplay> last;
  PresentationSnapshot snapshot;
  int count = 0;
  testing::EveryPresentation(f, [&](const PresentationRecord& record) {
    ASSERT_NE(record.state, nullptr);
    if (last) ExpectChangesStored(*last, *record.state, snapshot.pass, snapshot.character);
    TakeSnapshot(*record.state, snapshot);
    ASSERT_EQ(snapshot.pass, record.pass);
    ASSERT_EQ(snapshot.character, record.character);
    last = ReplayPresentation(snapshot);
    ExpectForwardStored(*last, *record.state, record.pass, record.character);
    ++count;
  });
  ASSERT_TRUE(last.has_value());
  ExpectChangesStored(*last, f.state, snapshot.pass, snapshot.character);
  EXPECT_EQ(count, kPassCount * kGlyphCount);
}

// What a snapshot copies: the weights in the block's order, the glyph's
// inputs with the bias input and its targets.
TEST(PresentationReplay, SnapshotHoldsTheGlyphAndTheWeightsInTheirOrder) {
  testing::TrainerFixture f;
  f.Prepare();
  f.state.PassNumber = 7;
  f.state.CharacterNumber = 10;
  PresentationSnapshot snapshot;
  TakeSnapshot(f.state, snapshot);
  const NetworkWeights weights = WeightsOf(snapshot);
  EXPECT_EQ(snapshot.pass, 7);
  EXPECT_EQ(snapshot.character, 10);
  EXPECT_EQ(weights.values[0], f.state.InputWeights.Get(1, 1));
  EXPECT_EQ(weights.values[1], f.state.InputWeights.Get(1, 2));
  EXPECT_EQ(weights.values[21], f.state.InputWeights.Get(2, 1));
  EXPECT_EQ(weights.values[440], f.state.InputWeights.Get(21, 21));
  EXPECT_EQ(weights.values[441], f.state.OutputWeights.Get(1, 1));
  EXPECT_EQ(weights.values[451], f.state.OutputWeights.Get(2, 1));
  EXPECT_EQ(weights.values[650], f.state.OutputWeights.Get(21, 10));
  for (int m = 1; m <= kInputCount; ++m) {
    EXPECT_EQ(snapshot.inputs[m - 1], f.state.Patterns.Get(10, m)) << m;
  }
  EXPECT_EQ(snapshot.inputs[kInputCount - 1], 1.0F);  // the bias input
  for (int j = 1; j <= kOutputCount; ++j) {
    EXPECT_EQ(snapshot.targets[j - 1], j == 10 ? 1.0F : 0.0F) << j;  // glyph 10 is the digit 0
  }
}

// A change that overflows the Single range fails in the replay as in the
// trainer. With every input 0 the hidden outputs are all .5, so that these
// output weights cancel in each output sum; every output is then .5 with the
// error term -.125 (all targets 0), and hidden unit 1's BackSum reaches
// 10 x -.125 x 3E+38, beyond the range.
TEST(PresentationReplay, AnOverflowingChangeRaisesOverflow) {
  PresentationSnapshot snapshot;
  snapshot.pass = 1;
  snapshot.character = 1;
  for (int j = 1; j <= kOutputCount; ++j) {
    snapshot.output_weights(1, j) = 3e38F;
    snapshot.output_weights(2, j) = -3e38F;
  }
  EXPECT_EQ(testing::ErrorOf([&] { ReplayPresentation(snapshot); }), kOverflow);
}

}  // namespace
}  // namespace digipat
