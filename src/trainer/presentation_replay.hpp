// ReplayPresentation: one presentation computed again from its snapshot, every stored value kept.
#pragma once

#include <array>

#include "trainer/presentation_snapshot.hpp"

namespace digipat {

template <int kCount>
using UnitValues = std::array<Single, kCount>;  // unit 1 first

// Every value that a presentation stores, in the trainer's own arithmetic:
// the same stores, in the same order, on the weights of the snapshot.
struct PresentationReplay {
  // HiddenSum(j) as stored after each step m of its sum: hidden_sums[j - 1][m - 1].
  std::array<UnitValues<kInputCount>, kHiddenCount> hidden_sums{};
  // HiddenOut(j) as the output layer reads it: unit 21's is 1.
  UnitValues<kHiddenCount> hidden_out{};
  // OutputSum(j) after each step m: output_sums[j - 1][m - 1].
  std::array<UnitValues<kHiddenCount>, kOutputCount> output_sums{};
  UnitValues<kOutputCount> output_out{};
  UnitValues<kOutputCount> output_delta{};
  // BackSum as it stands when HiddenDelta(i) is formed from it.
  UnitValues<kHiddenCount> back_sum{};
  UnitValues<kHiddenCount> hidden_delta{};
  // Every weight after the presentation's changes.
  NetworkWeights weights_after;
};

// The presentation of `snapshot`, bit for bit as the trainer computes it;
// raises "Overflow" where the trainer would.
PresentationReplay ReplayPresentation(const PresentationSnapshot& snapshot);

}  // namespace digipat
