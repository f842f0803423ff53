// SquaredError and AddToPassError: a presentation's error and a pass's sum of them.
#pragma once

#include "trainer/forward_pass.hpp"

namespace digipat {

// The squared error of a presentation: E = (T(J) - O(J)) * (T(J) - O(J)) + E
// for J = 1 to 10 from E = 0, each step evaluated in extended precision and
// stored as a Single, as a statement of the trainer would be.
Single SquaredError(const NetworkOutputs& outputs, const NetworkOutputs& targets);

// The pass error: the same kind of sum over the presentations' squared
// errors, `error` added to the sum so far.
Single AddToPassError(Single pass_error, Single error);

}  // namespace digipat
