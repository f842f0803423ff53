// ErrorOf: the code of the run-time error an action raises.
#pragma once

#include "runtime/error_code.hpp"
#include "runtime/run_error.hpp"

namespace digipat::testing {

// What ErrorOf answers when the action ends normally.
constexpr ErrorCode kNoError = 0;

// Runs the action and answers the code of the run-time error it raised.
template <typename Action>
ErrorCode ErrorOf(Action&& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.Code();
  }
  return kNoError;
}

}  // namespace digipat::testing
