#include "runtime/key_events.hpp"

#include "runtime/run_error.hpp"

namespace digipat {

bool KeyEvents::PausedOrPausing() const noexcept {
  return paused_.load(std::memory_order_relaxed) ||
         (pending_.load(std::memory_order_relaxed) & kPauseEvent) != 0;
}

void KeyEvents::PostBreak() noexcept {
  pending_.fetch_or(PausedOrPausing() ? kResumeEvent : kBreakEvent, std::memory_order_relaxed);
}

void KeyEvents::PostPauseKey() noexcept {
  if (!PausedOrPausing()) pending_.fetch_or(kPauseEvent, std::memory_order_relaxed);
}

bool KeyEvents::PostPrinterKey() noexcept {
  if (PausedOrPausing()) {
    pending_.fetch_or(kResumeEvent, std::memory_order_relaxed);
    return true;
  }
  pending_.fetch_xor(kPrinterEvent, std::memory_order_relaxed);
  return false;
}

bool KeyEvents::PostOrdinaryKey() noexcept {
  if (!PausedOrPausing()) return false;
  pending_.fetch_or(kResumeEvent, std::memory_order_relaxed);
  return true;
}

void KeyEvents::TakeEvents() noexcept {
  const std::uint8_t events = pending_.exchange(0, std::memory_order_relaxed);
  if ((events & kPrinterEvent) != 0) printer_echo_ = !printer_echo_;
  if ((events & kPauseEvent) != 0) paused_.store(true, std::memory_order_relaxed);
  if ((events & kResumeEvent) != 0) paused_.store(false, std::memory_order_relaxed);
  if ((events & kBreakEvent) != 0) {
    break_pending_ = true;
    paused_.store(false, std::memory_order_relaxed);
  }
}

void KeyEvents::Poll(EventWaiter& waiter) {
  TakeEvents();
  while (Paused()) {
    waiter.WaitForKeyEvent();
    TakeEvents();
  }
  if (break_pending_) {
    break_pending_ = false;
    BreakStop();
  }
}

void KeyEvents::DiscardPending() noexcept {
  pending_.store(0, std::memory_order_relaxed);
  paused_.store(false, std::memory_order_relaxed);
  break_pending_ = false;
}

void BreakStop() { RaiseRunError(kInterruption); }

}  // namespace digipat
