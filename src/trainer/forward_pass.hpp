// ForwardPass: the network's outputs for one glyph, in the arithmetic of training.
#pragma once

#include <array>
#include <cstddef>

#include "number/fast_stores.hpp"
#include "trainer/trainer_state.hpp"

namespace digipat {

// The 21 inputs of a glyph: its 20 pixels, row by row, then the bias input 1.
using GlyphInputs = std::array<Single, kInputCount>;
// The ten output units, unit 1 first (unit 10 stands for the digit 0).
using NetworkOutputs = std::array<Single, kOutputCount>;

// Unit j's weighted sum over `in` as lines 1200 to 1300 and 1600 to 1700
// store it: each step through the trainer's own store, in the written order.
// Each running sum also goes to `steps` when it is given.
template <std::size_t kCount, class Weights>
Single StoreUnitSum(const std::array<Single, kCount>& in, const Weights& weights, int j,
                    std::array<Single, kCount>* steps = nullptr) {
  Single sum = 0;
  for (int m = 1; m <= static_cast<int>(kCount); ++m) {
    const auto at = static_cast<std::size_t>(m - 1);
    sum = StoreMultiplyAdd(in[at], weights.Get(m, j), sum);
    if (steps != nullptr) (*steps)[at] = sum;
  }
  return sum;
}

// The hidden and the output layer of a presentation, with the weights of
// `state` as they stand: the same sums in the same order, each stored as a
// Single, the same logistic function and the bias unit 21 set to 1, so that
// it gives bit for bit the outputs a presentation of these inputs would show.
// Raises "Overflow" where the presentation would.
NetworkOutputs ForwardPass(const TrainerState& state, const GlyphInputs& inputs);

// The inputs of training glyph `character` (1 to 10) as loaded.
GlyphInputs TrainingInputs(const TrainerState& state, int character);

}  // namespace digipat
