// UnitDetail: where one unit's numbers of a presentation come from, step by step.
#pragma once

#include <array>
#include <optional>

#include "trainer/presentation_replay.hpp"

namespace digipat {

enum class UnitLayer { kHidden, kOutput };

// One step m of the unit's sum: sum = input × weight + sum, stored after the
// step. The product itself is never stored: two Singles multiply exactly in
// extended precision (48 significant bits at most) and only the sum that it
// joins is rounded, so the step holds the factors and the stored sum.
struct SumStep {
  Single weight = 0;        // the incoming weight from input (or hidden unit) m, before the change
  Single input = 0;         // Patterns(c, m) of the glyph, or HiddenOut(m)
  Single sum = 0;           // the unit's sum as stored after this step
  Single weight_after = 0;  // the same weight after the presentation's change
};

// Hidden units 1 to 20 (unit 21 is the output layer's bias, its output
// always 1) and output units 1 to 10, each with 21 incoming weights.
struct UnitDetail {
  UnitLayer layer = UnitLayer::kOutput;
  int unit = 0;
  int pass = 0;
  int character = 0;
  std::array<SumStep, kInputCount> steps{};  // m = 1 to 21
  // HiddenOut(J) or OutputOut(J): the logistic of the last step's sum.
  Single out = 0;
  // OutputDelta(J) = (1 - out) × out × (target - out), or
  // HiddenDelta(J) = (1 - out) × out × BackSum, the first product first.
  Single delta = 0;
  // Of an output unit: Targets(c, J). Of a hidden unit: BackSum, the sum of
  // OutputDelta(k) × OutputWeights(J, k) over the output units k, with the
  // output weights as they stood before the change.
  Single factor = 0;
};

// Whether a unit has a detail: hidden 1 to 20, output 1 to 10.
bool HasDetail(UnitLayer layer, int unit);

// The detail of a unit that has one, from a presentation and its replay;
// nothing for any other unit.
std::optional<UnitDetail> DetailOf(const PresentationSnapshot& snapshot,
                                   const PresentationReplay& replay, UnitLayer layer, int unit);

}  // namespace digipat
