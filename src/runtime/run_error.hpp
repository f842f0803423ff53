// RunError, the one error type, and RaiseRunError.
#pragma once

#include <exception>

#include "runtime/error_code.hpp"

namespace digipat {

// The one error type of the system: a numbered run-time error, or the
// interruption (kInterruption). Only the line input's trap and the top levels
// catch it: the program's, and in the page that of a glyph tried from the
// panel (page_panel.cpp), where no exception may pass into JavaScript.
class RunError : public std::exception {
 public:
  explicit RunError(ErrorCode code) noexcept : code_(code) {}
  ErrorCode Code() const noexcept { return code_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
};

// Raises the numbered run-time error; never returns to its caller.
[[noreturn]] void RaiseRunError(ErrorCode code);

}  // namespace digipat
