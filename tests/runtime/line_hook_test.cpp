// Tests of the line start: the line it records, a break, a pause and the trace.
#include "runtime/line_hook.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/run_error.hpp"

namespace digipat {
namespace {

class ResumingWaiter final : public EventWaiter {
 public:
  explicit ResumingWaiter(KeyEvents& events) : events_(events) {}
  void WaitForKeyEvent() override {
    ++waits;
    events_.PostOrdinaryKey();
  }
  int waits = 0;

 private:
  KeyEvents& events_;
};

class Recorder final : public LineTraceSink {
 public:
  void TraceLine(std::uint16_t line) override { lines.push_back(line); }
  std::vector<std::uint16_t> lines;
};

// Runs the starts of `lines` in order; returns the error that stopped them.
std::optional<ErrorCode> RunLines(const LineStart& start, const std::vector<std::uint16_t>& lines,
                                  KeyEvents& events, std::uint16_t break_after) {
  try {
    for (std::uint16_t line : lines) {
      start(line);
      if (line == break_after) events.PostBreak();
    }
  } catch (const RunError& error) {
    return error.Code();
  }
  return std::nullopt;
}

TEST(LineStart, RecordsTheLineAndStopsAtTheStartAfterABreak) {
  KeyEvents events;
  ResumingWaiter waiter(events);
  LineHook hook(events, waiter);
  const LineStart start(hook);
  EXPECT_EQ(RunLines(start, {1100, 1125, 1150, 1200}, events, 1125), kInterruption);
  EXPECT_EQ(hook.CurrentLine(), 1150);
}

TEST(LineStart, PausesAtTheNextStart) {
  KeyEvents events;
  ResumingWaiter waiter(events);
  LineHook hook(events, waiter);
  const LineStart start(hook);
  start(1200);
  events.PostPauseKey();
  EXPECT_EQ(waiter.waits, 0);
  start(1300);
  EXPECT_EQ(waiter.waits, 1);
  EXPECT_FALSE(events.Paused());
}

// Tracing is as the hook stood when the start was made; a break still stops
// a traced run.
TEST(LineStart, TracesEveryLineWhenMadeWhileTracing) {
  KeyEvents events;
  ResumingWaiter waiter(events);
  LineHook hook(events, waiter);
  const LineStart before(hook);
  Recorder recorder;
  hook.SetTrace(&recorder);
  const LineStart traced(hook);
  EXPECT_EQ(RunLines(before, {10}, events, 0), std::nullopt);
  EXPECT_EQ(RunLines(traced, {20, 30, 40}, events, 30), kInterruption);
  EXPECT_EQ(recorder.lines, (std::vector<std::uint16_t>{20, 30}));
  EXPECT_EQ(hook.CurrentLine(), 40);
}

}  // namespace
}  // namespace digipat
