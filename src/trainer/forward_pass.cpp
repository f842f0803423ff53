// ForwardPass: the network's outputs for one glyph, in the arithmetic of training.
#include "trainer/forward_pass.hpp"

#include "number/fast_stores.hpp"

namespace digipat {
namespace {

// The logistic of unit j's weighted sum over `in`, as lines 1350 and 1750 store it.
template <std::size_t kCount, class Weights>
Single UnitOutput(const std::array<Single, kCount>& in, const Weights& weights, int j) {
  return StoreLogistic(StoreUnitSum(in, weights, j));
}

}  // namespace

NetworkOutputs ForwardPass(const TrainerState& state, const GlyphInputs& inputs) {
  std::array<Single, kHiddenCount> hidden{};
  for (int j = 1; j <= kHiddenCount; ++j) {
    hidden[static_cast<std::size_t>(j - 1)] = UnitOutput(inputs, state.InputWeights, j);
  }
  hidden[kHiddenCount - 1] = 1;  // the bias unit
  NetworkOutputs outputs{};
  for (int j = 1; j <= kOutputCount; ++j) {
    outputs[static_cast<std::size_t>(j - 1)] = UnitOutput(hidden, state.OutputWeights, j);
  }
  return outputs;
}

GlyphInputs TrainingInputs(const TrainerState& state, int character) {
  GlyphInputs inputs{};
  for (int m = 1; m <= kInputCount; ++m) {
    inputs[static_cast<std::size_t>(m - 1)] = state.Patterns.Get(character, m);
  }
  return inputs;
}

}  // namespace digipat
