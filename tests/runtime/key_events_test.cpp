#include "runtime/key_events.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/line_hook.hpp"
#include "runtime/run_error.hpp"

namespace digipat {
namespace {

// While paused, each wait runs the next scripted action (the keys the user
// presses meanwhile).
class ScriptedWaiter final : public EventWaiter {
 public:
  void WaitForKeyEvent() override {
    ASSERT_LT(waits, actions.size()) << "the pause never ends";
    actions[waits++]();
  }
  std::vector<std::function<void()>> actions;
  std::size_t waits = 0;
};

bool PollStops(KeyEvents& events, EventWaiter& waiter) {
  try {
    events.Poll(waiter);
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), kInterruption);
    return true;
  }
  return false;
}

TEST(KeyEvents, NothingPendingCostsNothing) {
  KeyEvents events;
  ScriptedWaiter waiter;
  EXPECT_FALSE(events.Attention());
  EXPECT_FALSE(PollStops(events, waiter));
  EXPECT_EQ(waiter.waits, 0U);
}

TEST(KeyEvents, BreakStopsAtThePollAndIsCleared) {
  KeyEvents events;
  ScriptedWaiter waiter;
  events.PostBreak();
  EXPECT_TRUE(events.Attention());
  EXPECT_TRUE(PollStops(events, waiter));
  EXPECT_FALSE(events.Attention());
  EXPECT_FALSE(PollStops(events, waiter));
}

TEST(KeyEvents, PauseWaitsUntilAnOrdinaryKeyWhichIsConsumed) {
  KeyEvents events;
  ScriptedWaiter waiter;
  bool consumed = false;
  waiter.actions = {[] {}, [&] { consumed = events.PostOrdinaryKey(); }};
  events.PostPauseKey();
  EXPECT_FALSE(PollStops(events, waiter));
  EXPECT_EQ(waiter.waits, 2U);
  EXPECT_TRUE(consumed);
  EXPECT_FALSE(events.Paused());
  // Not paused: an ordinary key goes on as a key.
  EXPECT_FALSE(events.PostOrdinaryKey());
}

TEST(KeyEvents, BreakWhilePausedOnlyResumes) {
  KeyEvents events;
  ScriptedWaiter waiter;
  waiter.actions = {[&] {
    events.PostPauseKey();  // a second pause key while paused does nothing
    events.PostBreak();
  }};
  events.PostPauseKey();
  EXPECT_FALSE(PollStops(events, waiter));
  EXPECT_FALSE(events.Paused());
  EXPECT_FALSE(events.Attention());
}

TEST(KeyEvents, PrinterKeyTogglesEchoAndEndsAPause) {
  KeyEvents events;
  ScriptedWaiter waiter;
  EXPECT_FALSE(events.PostPrinterKey());  // passed on as an ordinary key too
  events.Poll(waiter);
  EXPECT_TRUE(events.PrinterEcho());
  events.PostPrinterKey();
  events.Poll(waiter);
  EXPECT_FALSE(events.PrinterEcho());

  bool consumed = false;
  waiter.actions = {[&] { consumed = events.PostPrinterKey(); }};
  events.PostPauseKey();
  events.Poll(waiter);
  EXPECT_TRUE(consumed);
  EXPECT_FALSE(events.PrinterEcho());
}

TEST(LineHook, BreakTakesEffectAtTheNextLineStart) {
  KeyEvents events;
  ScriptedWaiter waiter;
  LineHook hook(events, waiter);
  std::vector<int> done;
  try {
    hook(100);
    events.PostBreak();   // pressed while line 100 runs
    done.push_back(100);  // the rest of line 100 still runs
    hook(125);
    done.push_back(125);
    FAIL() << "the break did not stop the run";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), kInterruption);
  }
  EXPECT_EQ(done, std::vector<int>{100});
  EXPECT_EQ(hook.CurrentLine(), 125);
}

TEST(LineHook, TraceSeesEveryLine) {
  struct Recorder : LineTraceSink {
    void TraceLine(std::uint16_t line) override { lines.push_back(line); }
    std::vector<std::uint16_t> lines;
  } recorder;
  KeyEvents events;
  ScriptedWaiter waiter;
  LineHook hook(events, waiter);
  hook.SetTrace(&recorder);
  hook(10);
  hook(20);
  EXPECT_EQ(recorder.lines, (std::vector<std::uint16_t>{10, 20}));
}

}  // namespace
}  // namespace digipat
