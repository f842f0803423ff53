// Which neuron has the highest output, and whether the target alone has it.
#include "trainer/recognition.hpp"

#include <gtest/gtest.h>

namespace digipat {
namespace {

TEST(Recognition, TheTargetAloneHighestAndTiesWithIt) {
  NetworkOutputs targets{};
  targets[2] = 1;  // neuron 3
  NetworkOutputs outputs{};
  outputs.fill(0.5F);
  EXPECT_FALSE(IsRecognised(outputs, 3)) << "a tie of all ten";
  EXPECT_TRUE(IsHighest(outputs, 1) && IsHighest(outputs, 10));
  outputs[2] = 0.75F;
  EXPECT_TRUE(IsRecognised(outputs, 3));
  EXPECT_FALSE(IsHighest(outputs, 1));
  outputs[9] = 0.75F;
  EXPECT_FALSE(IsRecognised(outputs, 3)) << "a tie with neuron 10";
  EXPECT_TRUE(IsHighest(outputs, 3) && IsHighest(outputs, 10));
  EXPECT_FALSE(IsRecognised(outputs, 0));
  EXPECT_EQ(TargetNeuron(targets), 3);
  EXPECT_EQ(TargetNeuron(NetworkOutputs{}), 0);
}

}  // namespace
}  // namespace digipat
