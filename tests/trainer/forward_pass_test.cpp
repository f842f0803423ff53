// The forward pass against every presentation of a run.
#include "trainer/forward_pass.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/bit_cast.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

using testing::EveryPresentation;

// Runs the pass from the trainer's state inside the callback, while that state still holds the
// weights that gave record.outputs.
TEST(ForwardPass, GivesEveryPresentationsOutputsBitForBit) {
  testing::TrainerFixture f(0);
  int presentations = 0;
  int differences = 0;
  EveryPresentation(f, [&](const PresentationRecord& record) {
    ++presentations;
    const NetworkOutputs outputs = ForwardPass(f.state, TrainingInputs(f.state, record.character));
    for (std::size_t j = 0; j < outputs.size(); ++j) {
      // Bit patterns are compared because == would accept 0 for -0.
      if (BitCast<std::uint32_t>(outputs[j]) != BitCast<std::uint32_t>(record.outputs[j])) {
        ++differences;
      }
    }
  });
  // 1000 passes of 10 glyphs; without this count, zero differences could mean that nothing ran.
  EXPECT_EQ(presentations, 10000);
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace digipat
