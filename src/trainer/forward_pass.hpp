// ForwardPass: the network's outputs for one glyph, in the arithmetic of training.
#pragma once

#include <array>

#include "trainer/trainer_state.hpp"

namespace digipat {

// The 21 inputs of a glyph: its 20 pixels, row by row, then the bias input 1.
using GlyphInputs = std::array<Single, kInputCount>;
// The ten output units, unit 1 first (unit 10 stands for the digit 0).
using NetworkOutputs = std::array<Single, kOutputCount>;

// The hidden and the output layer of a presentation, with the weights of
// `state` as they stand: the same sums in the same order, each stored as a
// Single, the same logistic function and the bias unit 21 set to 1, so that
// it gives bit for bit the outputs a presentation of these inputs would show.
// Raises "Overflow" where the presentation would.
NetworkOutputs ForwardPass(const TrainerState& state, const GlyphInputs& inputs);

// The inputs of training glyph `character` (1 to 10) as loaded.
GlyphInputs TrainingInputs(const TrainerState& state, int character);

}  // namespace digipat
