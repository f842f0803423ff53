#include "runtime/line_hook.hpp"

namespace digipat {

void LineHook::Attend(std::uint16_t line) {
  events_.Poll(waiter_);
  if (trace_ != nullptr) trace_->TraceLine(line);
}

const KeyEvents& LineStart::AlwaysPending() {
  // A pause key that nothing ever takes.
  static KeyEvents pending;
  static const bool posted = (pending.PostPauseKey(), true);
  static_cast<void>(posted);
  return pending;
}

}  // namespace digipat
