// ReplayPresentation: one presentation computed again from its snapshot, every stored value kept.
#include "trainer/presentation_replay.hpp"

#include <cstddef>

#include "number/fast_stores.hpp"
#include "trainer/forward_pass.hpp"

namespace digipat {
namespace {

// Computes one presentation again in four steps that hand their results on through the replay:
// hidden outputs, then outputs and their deltas, then new output weights together with hidden
// deltas, then new input weights. Each later step reads what an earlier one stored, so their order
// is fixed. The snapshot is only read; changed weights go to weights_after.
constexpr std::size_t At(int unit) { return static_cast<std::size_t>(unit - 1); }

// Lines 1100 to 1450.
void HiddenLayer(const PresentationSnapshot& s, PresentationReplay& r) {
  for (int j = 1; j <= kHiddenCount; ++j) {
    r.hidden_out[At(j)] =
        StoreLogistic(StoreUnitSum(s.inputs, s.input_weights, j, &r.hidden_sums[At(j)]));
  }
  // The loop treats this unit like the others and keeps its sums, but its output has to be
  // replaced before the output layer reads it.
  r.hidden_out[At(kHiddenCount)] = 1;  // the bias unit
}

// Lines 1500 to 1800.
void OutputLayer(const PresentationSnapshot& s, PresentationReplay& r) {
  for (int j = 1; j <= kOutputCount; ++j) {
    r.output_out[At(j)] =
        StoreLogistic(StoreUnitSum(r.hidden_out, s.output_weights, j, &r.output_sums[At(j)]));
    r.output_delta[At(j)] = StoreTargetErrorTerm(r.output_out[At(j)], s.targets[At(j)]);
  }
}

// Lines 2110 to 3000: BackSum reads each output weight before line 2800 changes it.
void OutputWeightsAndHiddenDeltas(const PresentationSnapshot& s, PresentationReplay& r) {
  for (int i = 1; i <= kHiddenCount; ++i) {
    Single back_sum = 0;
    for (int j = 1; j <= kOutputCount; ++j) {
      // The weight comes from the snapshot, so the back sum and the new weight both start from the
      // value before the change.
      const Single weight = s.output_weights.Get(i, j);
      back_sum = StoreMultiplyAdd(r.output_delta[At(j)], weight, back_sum);
      r.weights_after.Output(i, j) =
          StoreMultiplyAdd(r.output_delta[At(j)], r.hidden_out[At(i)], weight);
    }
    r.back_sum[At(i)] = back_sum;
    r.hidden_delta[At(i)] = StoreErrorTerm(r.hidden_out[At(i)], back_sum);
  }
}

// Lines 3100 to 3500.
void InputWeights(const PresentationSnapshot& s, PresentationReplay& r) {
  for (int j = 1; j <= kHiddenCount; ++j) {
    for (int i = 1; i <= kInputCount; ++i) {
      // The hidden deltas are complete by now, each formed from the old output weights.
      r.weights_after.Input(i, j) =
          StoreMultiplyAdd(r.hidden_delta[At(j)], s.inputs[At(i)], s.input_weights.Get(i, j));
    }
  }
}

}  // namespace

PresentationReplay ReplayPresentation(const PresentationSnapshot& snapshot) {
  PresentationReplay replay;
  HiddenLayer(snapshot, replay);
  OutputLayer(snapshot, replay);
  OutputWeightsAndHiddenDeltas(snapshot, replay);
  InputWeights(snapshot, replay);
  return replay;
}

}  // namespace digipat
