// KeyEvents: the break, pause and printer-echo flags and the poll that acts on them.
#include "runtime/key_events.hpp"

#include "runtime/run_error.hpp"

namespace digipat {

// A failed exchange reloads `state`, so the choice between the two events is made afresh on the
// byte that is actually replaced. Posting 0 leaves the byte as it was and only reports whether the
// run was held.
bool KeyEvents::PostDependingOnPause(std::uint8_t event, std::uint8_t while_pausing) noexcept {
  std::uint8_t state = state_.load(std::memory_order_relaxed);
  for (;;) {
    const bool pausing = (state & kHolding) != 0;
    const std::uint8_t posted = pausing ? while_pausing : event;
    if (state_.compare_exchange_weak(state, static_cast<std::uint8_t>(state | posted),
                                     std::memory_order_relaxed)) {
      return pausing;
    }
  }
}

// A pause still waiting for its poll counts as held: with state 2 the key adds kResumeEvent,
// giving 6, and TakeEvents then ends without a pause.
bool KeyEvents::PostBreak() noexcept { return !PostDependingOnPause(kBreakEvent, kResumeEvent); }

void KeyEvents::PostPauseKey() noexcept { PostDependingOnPause(kPauseEvent, 0); }

bool KeyEvents::PostPrinterKey() noexcept {
  std::uint8_t state = state_.load(std::memory_order_relaxed);
  for (;;) {
    const bool pausing = (state & kHolding) != 0;
    // The exclusive or makes two presses between polls cancel out, so the echo stays as it was.
    const auto next =
        static_cast<std::uint8_t>(pausing ? state | kResumeEvent : state ^ kPrinterEvent);
    if (state_.compare_exchange_weak(state, next, std::memory_order_relaxed)) return pausing;
  }
}

bool KeyEvents::PostOrdinaryKey() noexcept { return PostDependingOnPause(0, kResumeEvent); }

bool KeyEvents::PostStepKey() noexcept {
  std::uint8_t state = state_.load(std::memory_order_relaxed);
  for (;;) {
    if ((state & kHolding) == 0) return false;
    // One step at a time: the key is spent while a step goes on.
    if ((state & (kPaused | kPauseEvent)) == 0) return true;
    if (state_.compare_exchange_weak(state, static_cast<std::uint8_t>(state | kStepEvent),
                                     std::memory_order_relaxed)) {
      return true;
    }
  }
}

void KeyEvents::SetSteps(bool on) noexcept {
  steps_on_.store(on, std::memory_order_relaxed);
  if (!on) state_.fetch_and(static_cast<std::uint8_t>(~kStepping), std::memory_order_relaxed);
}

void KeyEvents::EndStep() noexcept {
  std::uint8_t state = state_.load(std::memory_order_relaxed);
  while ((state & kStepping) != 0) {
    // Both bits change in one exchange, so a key posted meanwhile finds the run held throughout. A
    // resume already posted during the step still wins over the new pause request.
    const auto next = static_cast<std::uint8_t>((state & ~kStepping) | kPauseEvent);
    if (state_.compare_exchange_weak(state, next, std::memory_order_relaxed)) return;
  }
}

void KeyEvents::PostStop(ErrorCode reason) noexcept {
  ErrorCode none = 0;
  // Succeeds only from 0, which keeps the first reason. It must precede the stop bit: the release
  // there pairs with the acquire in TakeEvents, so a poll that sees the bit also sees a reason.
  stop_reason_.compare_exchange_strong(none, reason, std::memory_order_release);
  state_.fetch_or(kStopEvent, std::memory_order_release);
}

void KeyEvents::TakeEvents() noexcept {
  // The events are taken and the paused state is set in one step.
  // A step taken while steps are off ends the pause as any key does.
  std::uint8_t events = state_.load(std::memory_order_relaxed);
  for (;;) {
    bool paused = (events & kPaused) != 0;
    bool stepping = (events & kStepping) != 0;
    // The order sets the precedence: pause, then step, then anything that ends the hold. With
    // steps on, 128 + 32 becomes 64 (stepping); with kResumeEvent added it becomes 0.
    if ((events & kPauseEvent) != 0) paused = true;
    if ((events & kStepEvent) != 0) {
      stepping = paused && StepsOn();
      paused = false;
    }
    if ((events & (kResumeEvent | kBreakEvent | kStopEvent)) != 0) paused = stepping = false;
    const auto next =
        static_cast<std::uint8_t>((paused ? kPaused : 0) | (stepping ? kStepping : 0));
    if (state_.compare_exchange_weak(events, next, std::memory_order_acquire)) break;
  }
  if ((events & kPrinterEvent) != 0) printer_echo_ = !printer_echo_;
  if ((events & kBreakEvent) != 0) break_pending_ = true;
  if ((events & kStopEvent) != 0) stop_pending_ = true;
}

void KeyEvents::TellHold(EventWaiter& waiter, bool held) {
  if (held == told_held_) return;
  told_held_ = held;
  if (hold_observer_ != nullptr) hold_observer_->OnHold(held);
  waiter.OnHold(held);
}

void KeyEvents::Poll(EventWaiter& waiter) {
  TakeEvents();
  if (Paused()) {
    TellHold(waiter, true);
    while (Paused()) {
      waiter.WaitForKeyEvent();
      TakeEvents();
    }
  }
  // While a step runs, the observers still count the run as held, so they are told nothing until
  // the hold really ends.
  if (!Stepping()) TellHold(waiter, false);
  // `stop_pending_` is never cleared, so every later poll raises the reason again.
  if (stop_pending_) RaiseRunError(stop_reason_.load(std::memory_order_relaxed));
  if (break_pending_) {
    // Cleared first because BreakStop does not return.
    break_pending_ = false;
    BreakStop();
  }
}

void KeyEvents::DiscardPending() noexcept {
  std::uint8_t state = state_.load(std::memory_order_relaxed);
  // The mask also drops kPaused and kStepping: 128 + 16 + 1 becomes 16.
  while (!state_.compare_exchange_weak(state, static_cast<std::uint8_t>(state & kStopEvent),
                                       std::memory_order_relaxed)) {
  }
  break_pending_ = false;
}

void BreakStop() { RaiseRunError(kInterruption); }

}  // namespace digipat
