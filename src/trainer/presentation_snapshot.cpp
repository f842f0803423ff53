// PresentationSnapshot: the weights and the glyph of one presentation, before its changes.
#include "trainer/presentation_snapshot.hpp"

namespace digipat {
namespace {

// Copies what a presentation computes with out of the trainer's state, and lays weights out in one
// block. The two public WeightsOf overloads both pass their matrices to this one, so a state and a
// snapshot give the same order.
NetworkWeights WeightsOf(const SingleArray<kInputCount, kHiddenCount>& input_weights,
                         const SingleArray<kHiddenCount, kOutputCount>& output_weights) {
  NetworkWeights weights;
  for (int i = 1; i <= kInputCount; ++i) {
    for (int j = 1; j <= kHiddenCount; ++j) weights.Input(i, j) = input_weights.Get(i, j);
  }
  for (int i = 1; i <= kHiddenCount; ++i) {
    for (int j = 1; j <= kOutputCount; ++j) weights.Output(i, j) = output_weights.Get(i, j);
  }
  return weights;
}

}  // namespace

void TakeSnapshot(const TrainerState& state, PresentationSnapshot& snapshot) {
  snapshot.pass = static_cast<int>(state.PassNumber);
  snapshot.character = static_cast<int>(state.CharacterNumber);
  snapshot.input_weights = state.InputWeights;
  snapshot.output_weights = state.OutputWeights;
  // The character stored above selects both the glyph here and the row of targets below, so it has
  // to be set first.
  snapshot.inputs = TrainingInputs(state, snapshot.character);
  for (int j = 1; j <= kOutputCount; ++j) {
    snapshot.targets[static_cast<std::size_t>(j - 1)] = state.Targets.Get(snapshot.character, j);
  }
}

NetworkWeights WeightsOf(const TrainerState& state) {
  return WeightsOf(state.InputWeights, state.OutputWeights);
}

NetworkWeights WeightsOf(const PresentationSnapshot& snapshot) {
  return WeightsOf(snapshot.input_weights, snapshot.output_weights);
}

}  // namespace digipat
