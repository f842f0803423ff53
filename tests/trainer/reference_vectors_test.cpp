// Tests of the seed-0 run against its reference activations and weights.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "reference_data.hpp"
#include "runtime/bit_cast.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 are equal as floats but differ
// here.
std::uint32_t Bits(float value) { return BitCast<std::uint32_t>(value); }

// Keeps the ten activations at display point 2 of every presentation.
class ActivationRecorder final : public DisplayPoints {
 public:
  void ClearForPresentation() override {}
  void SaveCursorRow() override {}
  // Adds one output per call, so the row's order is the order of the calls; ShowPassLine then
  // closes the row.
  void ShowNeuronLine(const TrainerState& state) override {
    row_.push_back(Bits(state.OutputOut.Get(static_cast<int>(state.J))));
  }
  void ShowPassLine(const TrainerState& state) override {
    std::ostringstream line;
    // std::hex comes after the pass and character, so only the bit patterns print in hexadecimal,
    // without prefix or padding: 0.5 gives 3f000000.
    line << state.PassNumber << ' ' << state.CharacterNumber << std::hex;
    for (std::uint32_t bits : row_) line << ' ' << bits;
    lines.push_back(line.str());
    // Without this, each line would repeat the outputs of the presentations before it.
    row_.clear();
  }
  std::vector<std::string> lines;

 private:
  std::vector<std::uint32_t> row_;
};

using testing::WeightKey;

void ExpectWeights(const TrainerState& state, const std::map<WeightKey, std::uint32_t>& expected,
                   const std::string& tag) {
  int checked = 0;
  for (int i = 1; i <= kInputCount; ++i) {
    for (int j = 1; j <= kHiddenCount; ++j, ++checked) {
      // at() throws on a missing key, so a gap in the reference data fails the test instead of
      // reading as zero.
      EXPECT_EQ(Bits(state.InputWeights.Get(i, j)), expected.at({tag, "InputWeights", i, j}))
          << tag << " InputWeights " << i << " " << j;
    }
  }
  for (int i = 1; i <= kHiddenCount; ++i) {
    for (int j = 1; j <= kOutputCount; ++j, ++checked) {
      EXPECT_EQ(Bits(state.OutputWeights.Get(i, j)), expected.at({tag, "OutputWeights", i, j}))
          << tag << " OutputWeights " << i << " " << j;
    }
  }
  // One count runs through both tables, so a changed layer size can't quietly shrink the check.
  EXPECT_EQ(checked, 651);
}

TEST(ReferenceVectors, SeedZeroRunMatchesEveryActivationAndWeight) {
  testing::TrainerFixture f(0);
  f.Prepare();
  const auto weights = testing::SeedZeroWeightBits();
  // Checked before training, so wrong starting weights show up apart from wrong arithmetic.
  ExpectWeights(f.state, weights, "start");

  ActivationRecorder recorder;
  f.trainer.TrainNetwork(recorder);

  const std::vector<std::string> expected = testing::ReferenceDataLines("seed0-activations.txt");
  // Both sizes are asserted first because the loop indexes both lists by the same n.
  ASSERT_EQ(recorder.lines.size(), 10'000U);
  ASSERT_EQ(expected.size(), 10'000U);
  int mismatches = 0;
  // Stops after five mismatches, since one wrong weight update can spoil every later presentation.
  for (std::size_t n = 0; n < expected.size() && mismatches < 5; ++n) {
    if (recorder.lines[n] != expected[n]) {
      ++mismatches;
      ADD_FAILURE() << "presentation " << n + 1 << "\n got " << recorder.lines[n] << "\nwant "
                    << expected[n];
    }
  }
  ExpectWeights(f.state, weights, "end");
  EXPECT_EQ(f.state.PassNumber, 1001.0F);
}

}  // namespace
}  // namespace digipat
