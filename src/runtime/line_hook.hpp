// LineHook: the first action of every executable line.
#pragma once

#include <cstdint>

#include "runtime/key_events.hpp"

namespace digipat {

// Receives the numbers of the lines the hook runs while tracing is on.
class LineTraceSink {
 public:
  virtual ~LineTraceSink() = default;
  virtual void TraceLine(std::uint16_t line) = 0;
};

// The first action of every executable source line of the trainer. When
// nothing is pending it records the line and makes one test of the flags.
class LineHook {
 public:
  LineHook(KeyEvents& events, EventWaiter& waiter) : events_(events), waiter_(waiter) {}

  void operator()(std::uint16_t line) {
    current_line_ = line;
    if (events_.Attention() || watching_) [[unlikely]] {
      Attend(line);
    }
  }

  // The line whose hook ran last; 0 before the first line.
  std::uint16_t CurrentLine() const { return static_cast<std::uint16_t>(current_line_); }

  // Tracing is off unless a sink is set (nothing in the program sets one).
  void SetTrace(LineTraceSink* sink) {
    trace_ = sink;
    watching_ = trace_ != nullptr || paced_line_ != 0;
  }
  // Each start of `line` waits for the waiter's turn, key events acting
  // meanwhile (0: no line waits).
  void PaceAt(std::uint16_t line) {
    paced_line_ = line;
    watching_ = trace_ != nullptr || paced_line_ != 0;
  }

 private:
  friend class LineStart;

  void Attend(std::uint16_t line);

  KeyEvents& events_;
  EventWaiter& waiter_;
  LineTraceSink* trace_ = nullptr;
  std::uint16_t paced_line_ = 0;
  bool watching_ = false;  // a trace or a paced line: every line is attended
  // Held in a full word, which one instruction stores with the line's number.
  std::uint32_t current_line_ = 0;
};

// The line hook as a loop nest holds it: a value whose parts stay in
// registers, where the hook's own members would be read again after every
// test of the flags. While tracing (as the hook stands when the start is
// made) it watches a set of events that always has one pending, so that every
// line attends and the common case keeps its single test.
class LineStart {
 public:
  explicit LineStart(LineHook& hook)
      : hook_(&hook), watched_(hook.watching_ ? &AlwaysPending() : &hook.events_) {}

  void operator()(std::uint16_t line) const {
    hook_->current_line_ = line;
    if (watched_->Attention()) [[unlikely]] {
      hook_->Attend(line);
    }
  }

 private:
  static const KeyEvents& AlwaysPending();

  LineHook* hook_;
  const KeyEvents* watched_;
};

}  // namespace digipat
