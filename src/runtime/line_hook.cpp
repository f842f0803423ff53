// LineHook: the first action of every executable line.
#include "runtime/line_hook.hpp"

namespace digipat {

void LineHook::Attend(std::uint16_t line) {
  events_.Poll(waiter_);
  if (line == paced_line_) {
    while (!waiter_.WaitForTurn()) events_.Poll(waiter_);
  }
  if (trace_ != nullptr) trace_->TraceLine(line);
}

namespace {

// A pause key that nothing ever takes.
struct PendingEvents {
  PendingEvents() { events.PostPauseKey(); }
  KeyEvents events;
};

}  // namespace

const KeyEvents& LineStart::AlwaysPending() {
  static const PendingEvents kPending;
  return kPending.events;
}

}  // namespace digipat
