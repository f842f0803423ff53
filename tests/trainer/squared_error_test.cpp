// The squared error of a presentation's ten outputs.
#include "trainer/squared_error.hpp"

#include <gtest/gtest.h>

namespace digipat {
namespace {

TEST(SquaredError, SumsTheTenSquaredDifferences) {
  NetworkOutputs targets{};
  targets[2] = 1;  // neuron 3
  NetworkOutputs outputs{};
  EXPECT_EQ(SquaredError(outputs, targets), 1.0F);
  outputs.fill(0.5F);
  EXPECT_EQ(SquaredError(outputs, targets), 2.5F);
}

}  // namespace
}  // namespace digipat
