// LineHook: the first action of every executable line.
#include "runtime/line_hook.hpp"

namespace digipat {

void LineHook::Attend(std::uint16_t line) {
  events_.Poll(waiter_);
  if (trace_ != nullptr) trace_->TraceLine(line);
}

}  // namespace digipat
