// KeyEvents: the break, pause and printer-echo flags and the poll that acts on them.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/error_code.hpp"

namespace digipat {

// Told by the poll when a pause begins to hold the run (true), before its
// first wait, and when the run goes on (false), before the poll returns or
// stops the run.
class HoldObserver {
 public:
  virtual void OnHold(bool held) = 0;

 protected:
  ~HoldObserver() = default;
};

// What the program does while the run is paused: wait until a key event may
// have arrived (the platform draws the screen and blocks for a short while).
// The waiter is told of every hold too: a paced run goes on at its rate from
// the moment the hold ends, without making up the time held.
class EventWaiter : public HoldObserver {
 public:
  virtual ~EventWaiter() = default;
  virtual void WaitForKeyEvent() = 0;
  void OnHold(bool /*held*/) override {}
  // Whether the run is paced: it then waits for its turn before each
  // presentation.
  virtual bool Paced() const { return false; }
  // Waits until the next turn or until a key event may have arrived; true
  // when the turn has come.
  virtual bool WaitForTurn() { return true; }
};

// The break, pause and printer-echo flags. The recogniser side (Post*) may be
// called from any thread or from a signal handler: it only sets pending flags.
// The program side (Poll) acts on them, in the program's own flow.
//
// The pending events and the paused state share one atomic byte, so that a
// key posted while the poll takes a pause sees either the pause request or
// the pause itself, never neither.
class KeyEvents {
 public:
  // Ctrl+Break: sets a pending break, or ends a pause instead. Returns true
  // when it set a break.
  bool PostBreak() noexcept;
  // Ctrl+Num Lock: starts a pause; while paused it does nothing.
  void PostPauseKey() noexcept;
  // Ctrl+PrtSc: toggles printer echo. Returns true when the key is consumed
  // (it ended a pause); otherwise the key also goes on as an ordinary key.
  bool PostPrinterKey() noexcept;
  // Any other key: while paused it ends the pause and is consumed (true).
  bool PostOrdinaryKey() noexcept;
  // Ins and the lock and shift keys: while paused (or about to pause, or
  // stepping) they are consumed (true) and the pause goes on; otherwise they
  // pass on.
  bool PostPauseNeutralKey() const noexcept {
    return (state_.load(std::memory_order_relaxed) & kHolding) != 0;
  }
  // The view's step key, for the recogniser while StepsOn: while paused (or
  // about to pause) it lets the run go on for one presentation and is
  // consumed (true); during a step it is consumed and does nothing more;
  // otherwise it passes on (false). A step that the poll takes once steps
  // are off ends the pause as any key does.
  bool PostStepKey() noexcept;
  // Whether the step key steps: on while the view follows the presentations.
  // For the program's thread, between polls; turning steps off ends a step.
  void SetSteps(bool on) noexcept;
  bool StepsOn() const noexcept { return steps_on_.load(std::memory_order_relaxed); }
  // A presentation's display is whole: a step ends with it, and the next
  // poll holds the run again. For the program's thread.
  void EndStep() noexcept;
  // Whether a step lets the run go on for one presentation, held for the
  // user meanwhile.
  bool Stepping() const noexcept {
    return (state_.load(std::memory_order_relaxed) & kStepping) != 0;
  }
  // The platform ends the run from outside (its output is lost, its terminal
  // gone): the next poll raises `reason`, paused or not. The first reason
  // posted stays.
  void PostStop(ErrorCode reason) noexcept;
  // The reason of the stop posted, 0 when none was.
  ErrorCode StopReason() const noexcept { return stop_reason_.load(std::memory_order_acquire); }

  // Whether anything is pending: the one test the line hook makes.
  bool Attention() const noexcept {
    return (state_.load(std::memory_order_relaxed) & kEventMask) != 0;
  }
  // Whether the next poll ends the run (a break or a stop is pending), so
  // that output which blocks meanwhile may be given up.
  bool Stopping() const noexcept {
    return (state_.load(std::memory_order_relaxed) & (kBreakEvent | kStopEvent)) != 0;
  }

  // Acts on the pending events; waits while paused; on a pending stop raises
  // its reason; on a pending break clears it and stops the run with BreakStop
  // (raises the interruption). A pause is told to the hold observer, then
  // to the waiter, as it begins and as it ends; a step in between is no end
  // of it for them.
  void Poll(EventWaiter& waiter);
  // Who else is told of each pause (the program's view); null: nobody. For
  // the program's thread, between polls.
  void SetHoldObserver(HoldObserver* observer) noexcept { hold_observer_ = observer; }

  // Drops every pending event except a stop and ends a pause, without acting
  // (the run is ending and waits for its last key).
  void DiscardPending() noexcept;

  bool Paused() const noexcept { return (state_.load(std::memory_order_relaxed) & kPaused) != 0; }
  bool PrinterEcho() const noexcept { return printer_echo_; }

 private:
  static constexpr std::uint8_t kBreakEvent = 1;
  static constexpr std::uint8_t kPauseEvent = 2;
  static constexpr std::uint8_t kResumeEvent = 4;
  static constexpr std::uint8_t kPrinterEvent = 8;
  static constexpr std::uint8_t kStopEvent = 16;
  static constexpr std::uint8_t kStepEvent = 32;
  static constexpr std::uint8_t kEventMask = 63;
  static constexpr std::uint8_t kStepping = 64;
  static constexpr std::uint8_t kPaused = 128;
  // Paused, about to pause, or stepping: the keys act on the hold.
  static constexpr std::uint8_t kHolding = kPaused | kPauseEvent | kStepping;

  // Sets `event`, or `while_pausing` instead when holding; returns true when
  // it was holding.
  bool PostDependingOnPause(std::uint8_t event, std::uint8_t while_pausing) noexcept;
  void TakeEvents() noexcept;
  void TellHold(EventWaiter& waiter, bool held);

  std::atomic<std::uint8_t> state_{0};
  std::atomic<ErrorCode> stop_reason_{0};
  std::atomic<bool> steps_on_{false};
  bool break_pending_ = false;
  bool told_held_ = false;  // what the observers were last told
  bool stop_pending_ = false;
  bool printer_echo_ = false;
  HoldObserver* hold_observer_ = nullptr;
};

static_assert(std::atomic<std::uint8_t>::is_always_lock_free);
static_assert(std::atomic<ErrorCode>::is_always_lock_free);

// Stops the run with the interruption: the top level writes "*Break*" and runs
// the exit sequence.
[[noreturn]] void BreakStop();

}  // namespace digipat
