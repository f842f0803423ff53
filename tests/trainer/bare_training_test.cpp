// The bare loop nest against the trainer, bit for bit.
//
// The bare loop nest that the benchmarks use as their yardstick computes what
// the trainer computes, presentation by presentation and weight by weight.

#include "bare_training.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "runtime/bit_cast.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

using Outputs = std::vector<std::uint32_t>;

// Every presentation's ten outputs, as the display sees them.
class OutputRecorder final : public DisplayPoints {
 public:
  void ClearForPresentation() override {}
  void SaveCursorRow() override {}
  void ShowNeuronLine(const TrainerState& state) override {
    outputs.push_back(BitCast<std::uint32_t>(state.OutputOut.Get(static_cast<int>(state.J))));
  }
  void ShowPassLine(const TrainerState& /*state*/) override {}
  Outputs outputs;
};

void ExpectSameWeights(const TrainerState& state, const testing::BareTraining<Extended>& bare) {
  for (int i = 1; i <= kInputCount; ++i) {
    for (int j = 1; j <= kHiddenCount; ++j) {
      ASSERT_EQ(BitCast<std::uint32_t>(state.InputWeights.Get(i, j)),
                BitCast<std::uint32_t>(bare.InputWeight(i, j)))
          << "input weight " << i << "," << j;
    }
  }
  for (int i = 1; i <= kHiddenCount; ++i) {
    for (int j = 1; j <= kOutputCount; ++j) {
      ASSERT_EQ(BitCast<std::uint32_t>(state.OutputWeights.Get(i, j)),
                BitCast<std::uint32_t>(bare.OutputWeight(i, j)))
          << "output weight " << i << "," << j;
    }
  }
}

TEST(BareTraining, GivesTheTrainersOutputsAndWeights) {
  for (const std::int16_t seed :
       std::initializer_list<std::int16_t>{0, 1, -1, -32768, 32767, 4711}) {
    SCOPED_TRACE(seed);
    testing::TrainerFixture fixture(seed);
    fixture.Prepare();
    testing::BareTraining<Extended> bare(fixture.state);
    OutputRecorder recorder;
    fixture.trainer.TrainNetwork(recorder);

    Outputs bare_outputs;
    bare.Train([&](int, int, const auto& out) {
      for (int j = 1; j <= kOutputCount; ++j) {
        bare_outputs.push_back(BitCast<std::uint32_t>(out[j]));
      }
    });
    ASSERT_EQ(bare_outputs.size(), recorder.outputs.size());
    const auto mismatch =
        std::mismatch(bare_outputs.begin(), bare_outputs.end(), recorder.outputs.begin());
    EXPECT_TRUE(mismatch.first == bare_outputs.end())
        << "first different output at " << mismatch.first - bare_outputs.begin();
    ExpectSameWeights(fixture.state, bare);
  }
}

}  // namespace
}  // namespace digipat
