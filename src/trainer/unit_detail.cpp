// UnitDetail: where one unit's numbers of a presentation come from, step by step.
#include "trainer/unit_detail.hpp"

#include <cstddef>

namespace digipat {
namespace {

// Collects the numbers behind one unit's sum, output and error term from a presentation's snapshot
// and its replay, computing nothing itself. DetailOf turns down a unit without a detail, then has
// FillHidden or FillOutput copy the values; both read the unit number from the detail, so it is
// set before they run. Units and steps count from 1: At shifts them for the arrays that start at
// 0, while the weights' accessors take them unshifted.
constexpr std::size_t At(int unit) { return static_cast<std::size_t>(unit - 1); }

void FillHidden(const PresentationSnapshot& s, const PresentationReplay& r, UnitDetail& d) {
  const int j = d.unit;
  for (int m = 1; m <= kInputCount; ++m) {
    d.steps[At(m)] = {.weight = s.input_weights.Get(m, j),
                      .input = s.inputs[At(m)],
                      .sum = r.hidden_sums[At(j)][At(m)],
                      .weight_after = r.weights_after.Input(m, j)};
  }
  d.out = r.hidden_out[At(j)];
  d.delta = r.hidden_delta[At(j)];
  // For a hidden unit the factor is the back sum; FillOutput puts the unit's target in the same
  // field.
  d.factor = r.back_sum[At(j)];
}

void FillOutput(const PresentationSnapshot& s, const PresentationReplay& r, UnitDetail& d) {
  const int j = d.unit;
  for (int m = 1; m <= kHiddenCount; ++m) {
    d.steps[At(m)] = {.weight = s.output_weights.Get(m, j),
                      .input = r.hidden_out[At(m)],
                      .sum = r.output_sums[At(j)][At(m)],
                      .weight_after = r.weights_after.Output(m, j)};
  }
  d.out = r.output_out[At(j)];
  d.delta = r.output_delta[At(j)];
  d.factor = s.targets[At(j)];
}

}  // namespace

bool HasDetail(UnitLayer layer, int unit) {
  // The last hidden unit is 20: unit 21's sum is also computed, but its output is then overwritten
  // with 1, so its steps would not explain that output.
  const int last = layer == UnitLayer::kHidden ? kHiddenCount - 1 : kOutputCount;
  return unit >= 1 && unit <= last;
}

std::optional<UnitDetail> DetailOf(const PresentationSnapshot& snapshot,
                                   const PresentationReplay& replay, UnitLayer layer, int unit) {
  // Must come before the fill: unit 0 would make At wrap round to a huge index.
  if (!HasDetail(layer, unit)) return std::nullopt;
  UnitDetail detail;
  detail.layer = layer;
  detail.unit = unit;
  detail.pass = snapshot.pass;
  detail.character = snapshot.character;
  if (layer == UnitLayer::kHidden) {
    FillHidden(snapshot, replay, detail);
  } else {
    FillOutput(snapshot, replay, detail);
  }
  return detail;
}

}  // namespace digipat
