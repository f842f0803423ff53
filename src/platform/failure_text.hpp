// The text of a failed call: what failed, and the system's words for why.
#pragma once

#include <string>
#include <string_view>

namespace digipat {

// "what: the system's text for `error`" (as strerror gives it), the control
// characters of `what` (a file name, say) escaped as \xHH.
std::string DescribeFailure(std::string_view what, int error);

}  // namespace digipat
