#include "runtime/line_hook.hpp"

namespace digipat {

void LineHook::Attend(std::uint16_t line) {
  events_.Poll(waiter_);
  if (line == paced_line_) {
    while (!waiter_.WaitForTurn()) events_.Poll(waiter_);
  }
  if (trace_ != nullptr) trace_->TraceLine(line);
}

}  // namespace digipat
