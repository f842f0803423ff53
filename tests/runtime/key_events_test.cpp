// Tests of the key events and of the line hook's poll.
#include "runtime/key_events.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "error_of.hpp"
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
  const ErrorCode code = testing::ErrorOf([&] { events.Poll(waiter); });
  if (code == testing::kNoError) return false;
  EXPECT_EQ(code, kInterruption);
  return true;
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
  EXPECT_TRUE(events.PostBreak());  // a break was set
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

TEST(KeyEvents, InsWhilePausedIsConsumedAndThePauseGoesOn) {
  KeyEvents events;
  ScriptedWaiter waiter;
  std::vector<bool> consumed;
  waiter.actions = {[&] { consumed.push_back(events.PostPauseNeutralKey()); },
                    [&] { consumed.push_back(events.PostOrdinaryKey()); }};
  EXPECT_FALSE(events.PostPauseNeutralKey());  // not paused: it passes on
  events.PostPauseKey();
  EXPECT_TRUE(events.PostPauseNeutralKey());  // about to pause
  EXPECT_FALSE(PollStops(events, waiter));
  EXPECT_EQ(waiter.waits, 2U);
  EXPECT_EQ(consumed, (std::vector<bool>{true, true}));
  EXPECT_FALSE(events.Paused());
}

TEST(KeyEvents, BreakWhilePausedOnlyResumes) {
  KeyEvents events;
  ScriptedWaiter waiter;
  bool set_a_break = true;
  waiter.actions = {[&] {
    events.PostPauseKey();  // a second pause key while paused does nothing
    set_a_break = events.PostBreak();
  }};
  events.PostPauseKey();
  EXPECT_FALSE(PollStops(events, waiter));
  EXPECT_FALSE(set_a_break);
  EXPECT_FALSE(events.Paused());
  EXPECT_FALSE(events.Attention());
}

// Who was told of a hold, and when: "view" and "waiter" entries in order,
// and "wait" for each wait while held.
class HoldLog final : public EventWaiter {
 public:
  struct Observer final : HoldObserver {
    explicit Observer(std::vector<std::string>& log) : entries(log) {}
    void OnHold(bool held) override { entries.emplace_back(held ? "view held" : "view goes on"); }
    std::vector<std::string>& entries;
  };

  void WaitForKeyEvent() override {
    entries.emplace_back("wait");
    ASSERT_LT(waits, actions.size()) << "the pause never ends";
    actions[waits++]();
  }
  void OnHold(bool held) override { entries.emplace_back(held ? "waiter held" : "waiter goes on"); }

  std::vector<std::string> entries;
  Observer view{entries};
  std::vector<std::function<void()>> actions;
  std::size_t waits = 0;
};

// A pause is told as it begins, before the first wait, and as it ends, before
// the poll returns or stops the run, whatever ends it; first to the view,
// then to the waiter.
TEST(KeyEvents, AHoldIsToldAsItBeginsAndAsItEnds) {
  const std::vector<std::string> held_once = {"view held", "waiter held", "wait", "view goes on",
                                              "waiter goes on"};
  struct Case {
    const char* name;
    std::function<void(KeyEvents&)> while_held;
    ErrorCode stop;
  };
  const Case cases[] = {
      {"an ordinary key", [](KeyEvents& e) { e.PostOrdinaryKey(); }, testing::kNoError},
      {"a break", [](KeyEvents& e) { e.PostBreak(); }, testing::kNoError},
      {"the printer key", [](KeyEvents& e) { e.PostPrinterKey(); }, testing::kNoError},
      {"a stop", [](KeyEvents& e) { e.PostStop(kHangUp); }, kHangUp},
  };
  for (const Case& c : cases) {
    KeyEvents events;
    HoldLog log;
    events.SetHoldObserver(&log.view);
    log.actions = {[&] { c.while_held(events); }};
    events.PostPauseKey();
    EXPECT_EQ(testing::ErrorOf([&] { events.Poll(log); }), c.stop) << c.name;
    EXPECT_EQ(log.entries, held_once) << c.name;
  }

  // Nothing held, nothing told: no pause, or one ended before the poll.
  KeyEvents events;
  HoldLog log;
  events.SetHoldObserver(&log.view);
  events.Poll(log);
  events.PostPauseKey();
  events.PostOrdinaryKey();
  events.Poll(log);
  EXPECT_TRUE(log.entries.empty());
  // Without an observer the waiter alone is told.
  events.SetHoldObserver(nullptr);
  log.actions = {[&] { events.PostOrdinaryKey(); }};
  events.PostPauseKey();
  events.Poll(log);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"waiter held", "wait", "waiter goes on"}));
}

// With steps on, the step key lets a held run go on until the presentation's
// display ends, and the next poll holds it again. For the observers the
// hold goes on throughout: they hear of it once as it begins and once as a
// key ends it.
TEST(KeyEvents, AStepGoesOnUntilTheDisplayEndsAndHoldsAgain) {
  KeyEvents events;
  HoldLog log;
  events.SetHoldObserver(&log.view);
  events.SetSteps(true);
  bool stepped = false;
  bool resumed = false;
  log.actions = {[&] { stepped = events.PostStepKey(); },
                 [&] { resumed = events.PostOrdinaryKey(); }};
  events.PostPauseKey();
  events.Poll(log);
  EXPECT_TRUE(stepped);
  EXPECT_TRUE(events.Stepping());
  EXPECT_FALSE(events.Paused());
  EXPECT_EQ(log.entries, (std::vector<std::string>{"view held", "waiter held", "wait"}));

  // During the step the step key is spent and posts nothing; Ins is consumed.
  EXPECT_TRUE(events.PostStepKey());
  EXPECT_TRUE(events.PostPauseNeutralKey());
  EXPECT_FALSE(events.Attention());

  events.EndStep();
  EXPECT_FALSE(events.Stepping());
  EXPECT_TRUE(events.Attention());
  events.Poll(log);
  EXPECT_TRUE(resumed);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"view held", "waiter held", "wait", "wait",
                                                   "view goes on", "waiter goes on"}));
  // Not held: the step key passes on, and a display's end holds nothing.
  EXPECT_FALSE(events.PostStepKey());
  events.EndStep();
  EXPECT_FALSE(events.Attention());
}

// What ends a hold also ends it during a step, before or after the step's
// display has ended: the run goes on (or stops) and is not held again.
TEST(KeyEvents, AKeyDuringAStepEndsTheHold) {
  struct Case {
    const char* name;
    std::function<void(KeyEvents&)> during_step;
    bool display_ends_first;
    ErrorCode stop;
  };
  const Case cases[] = {
      {"an ordinary key", [](KeyEvents& e) { EXPECT_TRUE(e.PostOrdinaryKey()); }, false,
       testing::kNoError},
      {"an ordinary key, then the display's end",
       [](KeyEvents& e) { EXPECT_TRUE(e.PostOrdinaryKey()); }, true, testing::kNoError},
      {"a break", [](KeyEvents& e) { EXPECT_FALSE(e.PostBreak()); }, true, testing::kNoError},
      {"the printer key", [](KeyEvents& e) { EXPECT_TRUE(e.PostPrinterKey()); }, false,
       testing::kNoError},
      {"a stop", [](KeyEvents& e) { e.PostStop(kHangUp); }, false, kHangUp},
  };
  for (const Case& c : cases) {
    KeyEvents events;
    HoldLog log;
    events.SetHoldObserver(&log.view);
    events.SetSteps(true);
    log.actions = {[&] { events.PostStepKey(); }};
    events.PostPauseKey();
    events.Poll(log);
    ASSERT_TRUE(events.Stepping()) << c.name;
    c.during_step(events);
    if (c.display_ends_first) events.EndStep();
    EXPECT_EQ(testing::ErrorOf([&] { events.Poll(log); }), c.stop) << c.name;
    events.EndStep();
    if (c.stop == testing::kNoError) events.Poll(log);
    EXPECT_FALSE(events.Paused()) << c.name;
    EXPECT_FALSE(events.Stepping()) << c.name;
    EXPECT_FALSE(events.PrinterEcho()) << c.name;
    EXPECT_EQ(log.entries, (std::vector<std::string>{"view held", "waiter held", "wait",
                                                     "view goes on", "waiter goes on"}))
        << c.name;
  }
}

// A step key posted while steps were on, taken by the poll once they are off
// (no presentation follows to end it): it ends the pause as any key does.
TEST(KeyEvents, AStepTakenWithStepsOffEndsThePause) {
  KeyEvents events;
  ScriptedWaiter waiter;
  events.SetSteps(true);
  waiter.actions = {[&] {
    EXPECT_TRUE(events.PostStepKey());
    events.SetSteps(false);
  }};
  events.PostPauseKey();
  events.Poll(waiter);
  EXPECT_FALSE(events.Paused());
  EXPECT_FALSE(events.Stepping());
  events.EndStep();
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

  // Each press toggles, also when two come before one poll.
  events.PostPrinterKey();
  events.PostPrinterKey();
  events.Poll(waiter);
  EXPECT_FALSE(events.PrinterEcho());
  for (int press = 0; press < 3; ++press) events.PostPrinterKey();
  events.Poll(waiter);
  EXPECT_TRUE(events.PrinterEcho());
  events.PostPrinterKey();
  events.Poll(waiter);

  bool consumed = false;
  waiter.actions = {[&] { consumed = events.PostPrinterKey(); }};
  events.PostPauseKey();
  events.Poll(waiter);
  EXPECT_TRUE(consumed);
  EXPECT_FALSE(events.PrinterEcho());
}

TEST(KeyEvents, StopRaisesItsReasonEvenWhilePaused) {
  constexpr ErrorCode kFirst = kDeviceIoError;
  KeyEvents events;
  ScriptedWaiter waiter;
  waiter.actions = {[&] {
    events.PostStop(kFirst);
    events.PostStop(kOverflow);  // the first reason stays
  }};
  events.PostPauseKey();
  EXPECT_FALSE(events.Stopping());
  EXPECT_EQ(testing::ErrorOf([&] { events.Poll(waiter); }), kFirst)
      << "the stop did not end the run";
  EXPECT_FALSE(events.Paused());
}

TEST(KeyEvents, DiscardingKeepsAStopAndBothEndTheRunAtThePoll) {
  KeyEvents events;
  ScriptedWaiter waiter;
  events.PostBreak();
  EXPECT_TRUE(events.Stopping());
  events.DiscardPending();
  EXPECT_FALSE(events.Stopping());
  EXPECT_FALSE(PollStops(events, waiter));

  events.PostStop(kDeviceIoError);
  events.PostBreak();
  events.DiscardPending();
  EXPECT_TRUE(events.Stopping());
  EXPECT_THROW(events.Poll(waiter), RunError);
}

// The program polls on one thread while another posts a pause key and then,
// at once, a key that must end that pause: an ordinary key (consumed) or
// Ctrl+C (only a resume while a pause is due). Whenever the poll takes the
// pause, the second key must still see it.
TEST(KeyEvents, AKeyRightAfterThePauseKeyEndsItWhileThePollRuns) {
  // Under qemu-user the two threads' compare-and-swap loops make no progress
  // here, so the stress runs only where the tests run natively.
  if (std::getenv("DIGIPAT_EMULATED") != nullptr) GTEST_SKIP() << "under an emulator";
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the WebAssembly build has no threads";
#endif
  constexpr int kRounds = 100000;
  struct YieldingWaiter final : EventWaiter {
    void WaitForKeyEvent() override { std::this_thread::yield(); }
  } waiter;
  KeyEvents events;
  std::atomic<bool> done{false};
  std::atomic<int> breaks{0};
  std::thread program([&] {
    while (!done.load()) {
      if (testing::ErrorOf([&] { events.Poll(waiter); }) != testing::kNoError) {
        breaks.fetch_add(1);
      }
    }
  });
  int passed_on = 0;  // ordinary keys not consumed
  int stuck = 0;      // pauses that the second key did not end
  for (int round = 0; round < kRounds; ++round) {
    events.PostPauseKey();
    if (round % 2 == 0) {
      if (!events.PostOrdinaryKey()) ++passed_on;
    } else {
      events.PostBreak();
    }
    while (events.Paused() || events.Attention()) {
      // Paused with nothing pending, and still so when looked at again.
      if (events.Paused() && !events.Attention() && events.Paused()) {
        ++stuck;
        events.PostOrdinaryKey();
      }
      std::this_thread::yield();
    }
  }
  done.store(true);
  program.join();
  EXPECT_EQ(passed_on, 0);
  EXPECT_EQ(stuck, 0);
  EXPECT_EQ(breaks.load(), 0);
}

TEST(LineHook, BreakTakesEffectAtTheNextLineStart) {
  KeyEvents events;
  ScriptedWaiter waiter;
  LineHook hook(events, waiter);
  std::vector<int> done;
  const ErrorCode code = testing::ErrorOf([&] {
    hook(100);
    events.PostBreak();   // pressed while line 100 runs
    done.push_back(100);  // the rest of line 100 still runs
    hook(125);
    done.push_back(125);
  });
  EXPECT_EQ(code, kInterruption) << "the break did not stop the run";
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

// A paced waiter: each turn comes after `waits_per_turn` waits, each of
// which runs the next scripted action.
class PacedWaiter final : public EventWaiter {
 public:
  void WaitForKeyEvent() override {}
  bool Paced() const override { return true; }
  bool WaitForTurn() override {
    if (waited == waits_per_turn) {
      waited = 0;
      ++turns;
      return true;
    }
    if (waited < actions.size()) actions[waited]();
    ++waited;
    return false;
  }
  std::size_t waits_per_turn = 2;
  std::size_t waited = 0;
  int turns = 0;
  std::vector<std::function<void()>> actions;
};

TEST(LineHook, PacedLineWaitsForItsTurnAndOtherLinesDoNot) {
  KeyEvents events;
  PacedWaiter waiter;
  LineHook hook(events, waiter);
  hook.PaceAt(1480);
  hook(1450);
  EXPECT_EQ(waiter.turns, 0);
  hook(1480);
  hook(1500);
  hook(1480);
  EXPECT_EQ(waiter.turns, 2);
}

TEST(LineHook, BreakDuringThePacedWaitStopsThere) {
  KeyEvents events;
  PacedWaiter waiter;
  waiter.actions = {[&] { events.PostBreak(); }};
  LineHook hook(events, waiter);
  hook.PaceAt(1480);
  EXPECT_THROW(hook(1480), RunError);
  EXPECT_EQ(waiter.turns, 0);
}

}  // namespace
}  // namespace digipat
