// ForwardPass: the network's outputs for one glyph, in the arithmetic of training.
#include "trainer/forward_pass.hpp"

namespace digipat {
namespace {

// 1 / (exp(sum * -1) + 1), as lines 1350 and 1750 compute it.
Single LogisticOf(Single sum) {
  const Extended x = Extended{sum} * -1;
  const Extended e = FarFromExpLimits(sum) ? Exp(x) : ExpWithinLimits(x);
  return StoreSingle(Extended{1} / (e + 1));
}

}  // namespace

NetworkOutputs ForwardPass(const TrainerState& state, const GlyphInputs& inputs) {
  std::array<Single, kHiddenCount> hidden{};
  for (int j = 1; j <= kHiddenCount; ++j) {
    Single sum = 0;
    for (int m = 1; m <= kInputCount; ++m) {
      const Extended pixel = inputs[static_cast<std::size_t>(m - 1)];
      const Extended weight = state.InputWeights.Get(m, j);
      sum = StoreSingle(pixel * weight + sum);
    }
    hidden[static_cast<std::size_t>(j - 1)] = LogisticOf(sum);
  }
  hidden[kHiddenCount - 1] = 1;  // the bias unit
  NetworkOutputs outputs{};
  for (int j = 1; j <= kOutputCount; ++j) {
    Single sum = 0;
    for (int m = 1; m <= kHiddenCount; ++m) {
      const Extended out = hidden[static_cast<std::size_t>(m - 1)];
      const Extended weight = state.OutputWeights.Get(m, j);
      sum = StoreSingle(out * weight + sum);
    }
    outputs[static_cast<std::size_t>(j - 1)] = LogisticOf(sum);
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
