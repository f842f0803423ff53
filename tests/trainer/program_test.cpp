// Tests of whole runs of the program: on the in-memory console, redirected, broken off.
#include "trainer/program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "display_reference.hpp"
#include "line_sequence.hpp"
#include "memory_host.hpp"
#include "trainer/presentation_observer.hpp"
#include "trainer_fixture.hpp"

namespace digipat {
namespace {

using testing::LoadDisplayReference;
using testing::Padded;

struct ProgramRun {
  MemoryHost host;
  KeyEvents events;
  testing::NoWait waiter;
  int Run(LineTraceSink* trace = nullptr) {
    return RunProgram(host, events, waiter, nullptr, trace);
  }
};

// Records each line the first time the hook runs it.
class FirstStarts final : public LineTraceSink {
 public:
  void TraceLine(std::uint16_t line) override {
    if (seen_[line]) return;
    seen_[line] = true;
    lines.push_back(line);
  }
  std::vector<std::uint16_t> lines;

 private:
  std::vector<bool> seen_ = std::vector<bool>(0x10000);
};

// The lines of `a` that are not in `b`.
std::vector<std::uint16_t> Without(const std::set<std::uint16_t>& a,
                                   const std::set<std::uint16_t>& b) {
  std::vector<std::uint16_t> rest;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(rest));
  return rest;
}

TEST(Program, SeedZeroOnTheConsoleEndsWithTheLastScreen) {
  ProgramRun run;
  run.host.PushText("0\r");
  EXPECT_EQ(run.Run(), kExitNormal);

  const auto reference = LoadDisplayReference();
  ASSERT_EQ(reference.size(), 10'000U);
  const auto& last = reference.back();
  for (int unit = 1; unit <= 10; ++unit) {
    EXPECT_EQ(run.host.RowText(unit),
              Padded(testing::NeuronRow(unit, last.fields[unit - 1], unit == 10)))
        << "row " << unit;
  }
  EXPECT_EQ(run.host.RowText(11), Padded(""));
  EXPECT_EQ(run.host.RowText(12), Padded("Pass number  1000           Character number  10 "));
  for (int row = 13; row <= 25; ++row) EXPECT_EQ(run.host.RowText(row), Padded("")) << row;
  // A normal end writes nothing and waits for no key.
  EXPECT_TRUE(run.host.StderrText().empty());
  EXPECT_EQ(run.host.CursorPlace().row, 13);
  EXPECT_EQ(run.host.CursorPlace().column, 1);
}

// A whole run passes every executable line of the table and no other line,
// and each first in the table's order: a line that no hook runs, a hook for a
// line the table does not have as executable, and two hooks exchanged
// anywhere in the program all show here.
TEST(Program, AWholeRunPassesEveryExecutableLineFirstInTheTableOrder) {
  ProgramRun run;
  run.host.PushText("0\r");
  FirstStarts starts;
  EXPECT_EQ(run.Run(&starts), kExitNormal);

  const std::vector<std::uint16_t> executable = testing::ExecutableLines();
  const std::set<std::uint16_t> table(executable.begin(), executable.end());
  const std::set<std::uint16_t> ran(starts.lines.begin(), starts.lines.end());
  EXPECT_EQ(Without(table, ran), std::vector<std::uint16_t>{}) << "executable lines that never ran";
  EXPECT_EQ(Without(ran, table), std::vector<std::uint16_t>{}) << "lines that ran, not executable";
  EXPECT_EQ(testing::FirstDifference(starts.lines, executable), "");
}

TEST(Program, RedirectedRunWritesTheWholeByteStream) {
  ProgramRun run;
  run.host.SetStdinIsConsole(false);
  run.host.SetStdoutIsConsole(false);
  run.host.SetHasConsole(false);
  run.host.PushText("0\n");
  EXPECT_EQ(run.Run(), kExitNormal);

  const std::string expected = testing::SeedZeroStream();
  const std::string actual = run.host.StdoutText();
  ASSERT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected)
      << "the streams differ at byte "
      << std::mismatch(actual.begin(), actual.end(), expected.begin()).first - actual.begin();
  EXPECT_EQ(actual.substr(41, 41), "Neuron #  1  actual = .9157target =  1 \r\n");
  EXPECT_TRUE(run.host.StderrText().empty());
}

TEST(Program, RedirectedAnswersAreAskedAgain) {
  ProgramRun run;
  run.host.SetStdinIsConsole(false);
  run.host.SetStdoutIsConsole(false);
  run.host.SetHasConsole(false);
  run.host.PushText("abc\n40000\n7\n");
  EXPECT_EQ(run.Run(), kExitNormal);
  const std::string prompt =
      "Random-number seed (-32768 to 32767)? abc\r\n\r\nRedo from start\r\n"
      "? 40000\r\n\r\nOverflow\r\nRedo from start\r\n? 7\r\n";
  EXPECT_EQ(run.host.StdoutText().substr(0, prompt.size()), prompt);
}

TEST(Program, EndOfRedirectedInputIsReportedForLine350) {
  ProgramRun run;
  run.host.SetStdinIsConsole(false);
  run.host.SetStdoutIsConsole(false);
  run.host.SetHasConsole(false);
  EXPECT_EQ(run.Run(), kExitRunError);
  const std::string& report = run.host.StderrText();
  EXPECT_EQ(
      report.rfind("Input past end of file in line 350 of module DIGIPAT  at address 1000:", 0), 0U)
      << report;
  EXPECT_EQ(report.back(), '\n');
  EXPECT_EQ(run.host.StdoutText(), "Random-number seed (-32768 to 32767)? ");
}

TEST(Program, CtrlCAtThePromptBreaksAndWaitsForAKey) {
  ProgramRun run;
  run.host.PushText("12");
  run.host.PushKey(Key::Character(3));
  run.host.PushDiscardMark();
  run.host.PushText("x");
  EXPECT_EQ(run.Run(), kExitInterrupted);
  EXPECT_EQ(run.host.RowText(1), Padded("Random-number seed (-32768 to 32767)? 12*Break*"));
  EXPECT_EQ(run.host.RowText(2), Padded("Hit any key to return to system"));
  EXPECT_EQ(run.host.KeysLeft(), 0U);
  EXPECT_EQ(run.host.CursorPlace().row, 3);
}

TEST(Program, BreakWithRedirectedOutputDoesNotWait) {
  ProgramRun run;
  run.host.SetStdoutIsConsole(false);
  run.host.PushKey(Key::Character(3));
  run.host.PushDiscardMark();
  run.host.PushText("x");
  EXPECT_EQ(run.Run(), kExitInterrupted);
  EXPECT_EQ(run.host.KeysLeft(), 1U);
  EXPECT_EQ(run.host.RowText(1).substr(0, 7), "*Break*");
}

// Output that never reached standard output makes a run that ran to its end
// a failure.
TEST(Program, LostOutputFailsARunThatRanToItsEnd) {
  const struct {
    StdoutState stdout_state;
    int status;
    std::string stderr_text;
  } cases[] = {
      {{true, false, "No space left on device"},
       kExitRunError,
       "digipat: standard output: No space left on device\n"},
      {{true, true, "Broken pipe"}, kExitOutputClosed, ""},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    run.host.SetStdinIsConsole(false);
    run.host.SetStdoutIsConsole(false);
    run.host.SetHasConsole(false);
    run.host.FailStdout(c.stdout_state);
    run.host.PushText("0\n");
    EXPECT_EQ(run.Run(), c.status) << c.stdout_state.reason;
    EXPECT_EQ(run.host.StderrText(), c.stderr_text);
    EXPECT_EQ(run.host.StdoutText(), "");
  }
}

// An observer beside the console sees the seed, every presentation and,
// after a normal end only, the trained network: the weights the last
// presentation left; then the reason the run ended.
class CountingObserver final : public PresentationObserver {
 public:
  void OnSeed(std::int16_t seed) override { seeds.push_back(seed); }
  void OnEnded(ErrorCode reason) override { endings.push_back(reason); }
  void OnPresentation(const PresentationRecord& record) override {
    ++presentations;
    last = record;
  }
  void OnTrained(const TrainerState& trained) override {
    ++trained_calls;
    last_glyph_now = ForwardPass(trained, TrainingInputs(trained, 10));
  }
  int presentations = 0;
  int trained_calls = 0;
  std::vector<std::int16_t> seeds;
  std::vector<ErrorCode> endings;
  PresentationRecord last;
  NetworkOutputs last_glyph_now{};
};

TEST(Program, AnObserverIsToldOfEveryPresentationAndOfTheTrainedNetwork) {
  ProgramRun run;
  CountingObserver observer;
  run.host.PushText("0\r");
  RunOptions options;
  options.observer = &observer;
  EXPECT_EQ(RunProgram(run.host, run.events, run.waiter, nullptr, options), kExitNormal);
  EXPECT_EQ(observer.presentations, 10'000);
  EXPECT_EQ(observer.last.pass, 1000);
  EXPECT_EQ(observer.trained_calls, 1);
  EXPECT_EQ(observer.seeds, std::vector<std::int16_t>{0});
  EXPECT_EQ(observer.endings, std::vector<ErrorCode>{0});
  // The last presentation's outputs came before its weight change, so the
  // trained network gives glyph 10 outputs of its own, close to them.
  for (std::size_t j = 0; j < observer.last.outputs.size(); ++j) {
    EXPECT_NEAR(observer.last_glyph_now[j], observer.last.outputs[j], 0.01) << j;
  }

  ProgramRun broken;
  CountingObserver after_break;
  broken.host.PushText("12");
  broken.host.PushKey(Key::Character(3));
  broken.host.PushDiscardMark();
  broken.host.PushText("x");
  options.observer = &after_break;
  EXPECT_EQ(RunProgram(broken.host, broken.events, broken.waiter, nullptr, options),
            kExitInterrupted);
  EXPECT_EQ(after_break.presentations, 0);
  EXPECT_EQ(after_break.trained_calls, 0) << "a broken run has no trained network";
  EXPECT_TRUE(after_break.seeds.empty()) << "broken at the prompt, before any seed";
  EXPECT_EQ(after_break.endings, std::vector<ErrorCode>{kInterruption});
}

// The seed the observer is told is the one the run uses: given beforehand,
// or the first answer the prompt accepts.
TEST(Program, AnObserverIsToldTheSeedTheRunTakes) {
  struct Case {
    std::optional<std::int16_t> given;
    std::string typed;
    std::int16_t seed;
  };
  for (const Case& c : {Case{-5, "", -5}, Case{std::nullopt, "99999\r-7\r", -7}}) {
    ProgramRun run;
    run.host.PushText(c.typed);
    CountingObserver observer;
    RunOptions options;
    options.seed = c.given;
    options.observer = &observer;
    EXPECT_EQ(RunProgram(run.host, run.events, run.waiter, nullptr, options), kExitNormal);
    EXPECT_EQ(observer.seeds, std::vector<std::int16_t>{c.seed}) << c.typed;
    EXPECT_EQ(observer.presentations, 10'000);
  }
}

}  // namespace
}  // namespace digipat
