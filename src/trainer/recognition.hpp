// IsRecognised, IsHighest and TargetNeuron: which neuron a glyph is taken for, and which it is.
#pragma once

#include "trainer/forward_pass.hpp"

namespace digipat {

// Whether neuron j (1 to 10) has the highest output, ties included.
bool IsHighest(const NetworkOutputs& outputs, int j);

// Whether `target` (1 to 10) alone has the highest output: a tie with another
// neuron is no recognition.
bool IsRecognised(const NetworkOutputs& outputs, int target);

// The first neuron whose target is 1, 0 when none is.
int TargetNeuron(const NetworkOutputs& targets);

}  // namespace digipat
