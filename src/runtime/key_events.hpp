#pragma once

#include <atomic>
#include <cstdint>

namespace digipat {

// What the program does while the run is paused: wait until a key event may
// have arrived (the platform draws the screen and blocks for a short while).
class EventWaiter {
 public:
  virtual ~EventWaiter() = default;
  virtual void WaitForKeyEvent() = 0;
};

// The break, pause and printer-echo flags. The recogniser side (Post*) may be
// called from any thread or from a signal handler: it only sets pending flags.
// The program side (Poll) acts on them, in the program's own flow.
class KeyEvents {
 public:
  // Ctrl+Break: sets a pending break, or ends a pause instead.
  void PostBreak() noexcept;
  // Ctrl+Num Lock: starts a pause; while paused it does nothing.
  void PostPauseKey() noexcept;
  // Ctrl+PrtSc: toggles printer echo. Returns true when the key is consumed
  // (it ended a pause); otherwise the key also goes on as an ordinary key.
  bool PostPrinterKey() noexcept;
  // Any other key: while paused it ends the pause and is consumed (true).
  bool PostOrdinaryKey() noexcept;

  // Whether anything is pending: the one test the line hook makes.
  bool Attention() const noexcept { return pending_.load(std::memory_order_relaxed) != 0; }

  // Acts on the pending events; waits while paused; on a pending break clears
  // it and stops the run with BreakStop (raises the interruption).
  void Poll(EventWaiter& waiter);

  // Drops every pending event and ends a pause, without acting (the run is
  // ending and waits for its last key).
  void DiscardPending() noexcept;

  bool Paused() const noexcept { return paused_.load(std::memory_order_relaxed); }
  bool PrinterEcho() const noexcept { return printer_echo_; }

 private:
  static constexpr std::uint8_t kBreakEvent = 1;
  static constexpr std::uint8_t kPauseEvent = 2;
  static constexpr std::uint8_t kResumeEvent = 4;
  static constexpr std::uint8_t kPrinterEvent = 8;

  bool PausedOrPausing() const noexcept;
  void TakeEvents() noexcept;

  std::atomic<std::uint8_t> pending_{0};
  std::atomic<bool> paused_{false};
  bool break_pending_ = false;
  bool printer_echo_ = false;
};

static_assert(std::atomic<std::uint8_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Stops the run with the interruption: the top level writes "*Break*" and runs
// the exit sequence.
[[noreturn]] void BreakStop();

}  // namespace digipat
