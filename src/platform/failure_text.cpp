// The text of a failed call: what failed, and the system's words for why.
#include "platform/failure_text.hpp"

#include <cstring>

#include "terminal/message_text.hpp"

namespace digipat {

std::string DescribeFailure(std::string_view what, int error) {
  std::string text = EscapeControls(what);
  text += ": ";
  text += std::strerror(error);
  return text;
}

}  // namespace digipat
