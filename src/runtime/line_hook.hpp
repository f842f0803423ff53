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
  std::uint16_t CurrentLine() const { return current_line_; }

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
  void Attend(std::uint16_t line);

  KeyEvents& events_;
  EventWaiter& waiter_;
  LineTraceSink* trace_ = nullptr;
  std::uint16_t paced_line_ = 0;
  bool watching_ = false;  // a trace or a paced line: every line is attended
  std::uint16_t current_line_ = 0;
};

}  // namespace digipat
