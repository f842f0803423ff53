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
    if (events_.Attention() || trace_ != nullptr) [[unlikely]] {
      Attend(line);
    }
  }

  // The line whose hook ran last; 0 before the first line.
  std::uint16_t CurrentLine() const { return current_line_; }

  // Tracing is off unless a sink is set (nothing in the program sets one).
  void SetTrace(LineTraceSink* sink) { trace_ = sink; }

 private:
  void Attend(std::uint16_t line);

  KeyEvents& events_;
  EventWaiter& waiter_;
  LineTraceSink* trace_ = nullptr;
  std::uint16_t current_line_ = 0;
};

}  // namespace digipat
