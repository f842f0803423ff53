// RunError, the one error type, and RaiseRunError.
#include "runtime/run_error.hpp"

#include "runtime/message_table.hpp"

namespace digipat {

const char* RunError::what() const noexcept {
  // Every table text is a literal, so its view is terminated.
  return MessageText(code_).data();
}

void RaiseRunError(ErrorCode code) { throw RunError(code); }

}  // namespace digipat
