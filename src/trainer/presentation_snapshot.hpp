// PresentationSnapshot: the weights and the glyph of one presentation, before its changes.
#pragma once

#include <array>
#include <cstddef>

#include "trainer/forward_pass.hpp"
#include "trainer/trainer_state.hpp"

namespace digipat {

constexpr int kInputWeightCount = kInputCount * kHiddenCount;    // 441
constexpr int kOutputWeightCount = kHiddenCount * kOutputCount;  // 210
constexpr int kWeightCount = kInputWeightCount + kOutputWeightCount;

// The 651 weights in one block: InputWeights(i, j) at (i - 1) * 21 + j - 1,
// then OutputWeights(i, j) at 441 + (i - 1) * 10 + j - 1, so that the block is
// the two matrices row by row, each row one input (or hidden unit) to every
// unit it feeds.
struct NetworkWeights {
  static constexpr std::size_t InputIndex(int i, int j) {
    return static_cast<std::size_t>(i - 1) * std::size_t{kHiddenCount} +
           static_cast<std::size_t>(j - 1);
  }
  static constexpr std::size_t OutputIndex(int i, int j) {
    return std::size_t{kInputWeightCount} +
           static_cast<std::size_t>(i - 1) * std::size_t{kOutputCount} +
           static_cast<std::size_t>(j - 1);
  }
  Single Input(int i, int j) const { return values[InputIndex(i, j)]; }
  Single Output(int i, int j) const { return values[OutputIndex(i, j)]; }
  Single& Input(int i, int j) { return values[InputIndex(i, j)]; }
  Single& Output(int i, int j) { return values[OutputIndex(i, j)]; }

  std::array<Single, kWeightCount> values{};
};

// What a presentation computes with: the weights as they stand at display
// point 3 (before any change of this presentation), the glyph's inputs and
// its targets. Everything else of the presentation follows from these.
// The weights are the trainer's own arrays, copied whole: one block copy of
// a few thousand bytes, cheap enough for every presentation of a run.
struct PresentationSnapshot {
  int pass = 0;       // 1 to 1000
  int character = 0;  // 1 to 10
  SingleArray<kInputCount, kHiddenCount> input_weights;
  SingleArray<kHiddenCount, kOutputCount> output_weights;
  GlyphInputs inputs{};
  NetworkOutputs targets{};
};

// Copies from `state` at display point 3 of a presentation; no allocation.
void TakeSnapshot(const TrainerState& state, PresentationSnapshot& snapshot);

// The weights that `state` holds now, or those of a snapshot, in the block's order.
NetworkWeights WeightsOf(const TrainerState& state);
NetworkWeights WeightsOf(const PresentationSnapshot& snapshot);

}  // namespace digipat
