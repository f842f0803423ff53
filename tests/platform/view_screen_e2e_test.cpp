// The screen under --view from outside: every ending composed of the program's cells and the
// view's, the held line, and a paced run that goes on calmly after a hold.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/program_session.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr std::string_view kHeldLine = "Held: . step, any key resumes";

std::vector<std::string> Rows(const VtScreen& vt) {
  std::vector<std::string> rows;
  for (int row = 1; row <= vt.Rows(); ++row) rows.push_back(vt.RowText(row));
  return rows;
}

std::string Picture(const std::vector<std::string>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    text += std::to_string(i + 1) + "|" + rows[i] + "\n";
  }
  return text;
}

// The pass line's character number, or 0 when no pass line is shown.
int ShownCharacter(const VtScreen& vt) {
  const std::string row = vt.RowText(12);
  if (!row.starts_with("Pass number")) return 0;
  const std::size_t at = row.find("Character number");
  return at == std::string::npos ? 0 : std::atoi(row.c_str() + at + 16);
}

// Waits until the display of a presentation after `after` stands whole, with
// the view beside it, and nothing has changed for a while: at 1 a second the
// run then waits most of a second for its next turn.
int AwaitStillDisplay(ProgramSession& session, int after) {
  int character = 0;
  const bool shown = session.WaitFor(
      [&](const VtScreen& vt) {
        character = ShownCharacter(vt);
        return character > after && vt.RowText(10).starts_with("Neuron #  10");
      },
      30s);
  EXPECT_TRUE(shown) << Picture(Rows(session.Screen()));
  EXPECT_TRUE(session.WaitForQuiet(150ms, 5s));
  return character;
}

// One way of ending a run under the view. From a still screen, `end` ends the
// run; the program writes `written` (each text from column 1 of its row) over
// whatever the screen showed there, and every other cell stays as it was.
struct Ending {
  const char* name;
  Launch launch;
  std::function<void(ProgramSession&)> to_still_screen;
  std::function<void(ProgramSession&)> end;
  std::vector<std::pair<int, std::string>> written;
  int status;
  bool signals = false;
};

void TypeAKeyAtTheKeyWait(ProgramSession& session) {
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, kHitAnyKey).has_value();
  })) << Picture(Rows(session.Screen()));
  EXPECT_TRUE(session.WaitForQuiet(300ms, 5s));  // the busy pause drops what comes before it
  session.Type("x");
}

void BreakAtTheStillDisplay(ProgramSession& session) {
  session.Type("\x03");
  TypeAKeyAtTheKeyWait(session);
}

// Stopped at the key wait with the shell writing over the screen, then
// continued: the whole screen is drawn again, the report's text over the view.
void BreakThenCtrlZAndFg(ProgramSession& session) {
  session.Type("\x03");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, kHitAnyKey).has_value();
  })) << Picture(Rows(session.Screen()));
  EXPECT_TRUE(session.WaitForQuiet(300ms, 5s));
  session.Type("\x1a");
  ASSERT_TRUE(session.WaitForStop()) << Picture(Rows(session.Screen()));
  session.ShowOnTerminal("\x1b[2J\x1b[Hshell$ fg\r\n");
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, kHitAnyKey).has_value();
  })) << Picture(Rows(session.Screen()));
  EXPECT_TRUE(session.WaitForQuiet(150ms, 5s));
  session.Type("x");
}

// Seven answers that are no number: the prompt and "Redo from start" take
// the rows down into the view's titles and curve labels, and the report of
// the input's end comes on the row of the label ".01".
constexpr int kRefusedAnswers = 7;

void RefusedAnswersDownToTheView(ProgramSession& session) {
  for (int i = 0; i < kRefusedAnswers; ++i) session.Feed("x\r");
  ASSERT_TRUE(session.WaitFor(
      [](const VtScreen& vt) {
        return Count(vt.ScreenText(), "Redo from start") ==
               static_cast<std::size_t>(kRefusedAnswers);
      },
      20s))
      << Picture(Rows(session.Screen()));
  EXPECT_TRUE(session.WaitForQuiet(150ms, 5s));
}

std::vector<Ending> Endings() {
  const Launch paced{.args = {"--seed", "3", "--view", "--rate", "1"}};
  Launch paced_job = paced;
  paced_job.terminal = Terminal::kJob;
  const std::vector<std::pair<int, std::string>> break_texts = {{13, "*Break*"},
                                                                {14, std::string(kHitAnyKey)}};
  return {
      {"Break", paced, [](ProgramSession& s) { AwaitStillDisplay(s, 1); }, BreakAtTheStillDisplay,
       break_texts, kInterruptedStatus},
      {"BreakThenCtrlZAndFg", paced_job, [](ProgramSession& s) { AwaitStillDisplay(s, 1); },
       BreakThenCtrlZAndFg, break_texts, kInterruptedStatus, true},
      // The error report of the line input, with standard input a pipe that
      // ends: no key wait.
      {"ErrorReport",
       Launch{.in = Stream::kPipe, .args = {"--view"}},
       RefusedAnswersDownToTheView,
       [](ProgramSession& s) { s.EndInput(); },
       {{3 * kRefusedAnswers + 2,
         "Input past end of file in line 350 of module DIGIPAT  at address 1000:00AB"}},
       kRunErrorStatus},
      // After the whole run and the editor: nothing is written at the end.
      {"NormalEnd",
       Launch{.args = {"--seed", "0", "--view"}},
       [](ProgramSession& s) {
         ASSERT_TRUE(s.WaitFor(
             [](const VtScreen& vt) { return RowStartsWith(vt, 14, "Your glyph"); }, 120s));
         EXPECT_TRUE(s.WaitForQuiet(150ms, 5s));
       },
       [](ProgramSession& s) { s.Type("\r"); },
       {},
       0},
  };
}

class ViewEndings : public ::testing::TestWithParam<Ending> {};

// After the ending, every cell shows the program's text where it wrote some,
// the blanks between its words included, and the view's cell otherwise.
TEST_P(ViewEndings, ScreenIsTheProgramsTextOverTheView) {
  const Ending& ending = GetParam();
  if (ending.signals && kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  ProgramSession session(kProgramPath, ending.launch);
  ASSERT_SESSION_STARTED(session);
  ending.to_still_screen(session);
  std::vector<std::string> expected = Rows(session.Screen());
  for (const auto& [row, text] : ending.written) {
    std::string& shown = expected[static_cast<std::size_t>(row - 1)];
    shown.replace(0, text.size(), text);
  }
  ending.end(session);
  EXPECT_EQ(session.WaitForExit(), ending.status);
  EXPECT_EQ(Picture(Rows(session.Screen())), Picture(expected));
  EXPECT_TRUE(session.TermiosAsBefore());
}

INSTANTIATE_TEST_SUITE_P(Terminal, ViewEndings, ::testing::ValuesIn(Endings()),
                         [](const ::testing::TestParamInfo<Ending>& row) {
                           return std::string(row.param.name);
                         });

// The presentation shown, counted from 1 for character 1 of pass 1; 0 when
// no pass line is shown.
int ShownPresentation(const VtScreen& vt) {
  const std::string row = vt.RowText(12);
  if (!row.starts_with("Pass number")) return 0;
  return (std::atoi(row.c_str() + 11) - 1) * 10 + ShownCharacter(vt);
}

// Ctrl+S holds the display the terminal shows: under the view the held line
// comes beside it, and every other cell stays; without the view the screen
// stays exactly. Any key lets the run go on, and the line goes.
TEST(ViewHold, ShowsTheHeldLineBesideTheDisplayItHolds) {
  for (const bool view : {true, false}) {
    Launch launch{.args = {"--seed", "3", "--rate", "1"}};
    if (view) launch.args.emplace_back("--view");
    ProgramSession session(kProgramPath, launch);
    ASSERT_SESSION_STARTED(session);
    const int character = AwaitStillDisplay(session, 1);
    std::vector<std::string> expected = Rows(session.Screen());
    if (view) expected[10].replace(51, kHeldLine.size(), kHeldLine);
    session.Type("\x13");
    if (view) {
      EXPECT_TRUE(session.WaitFor(
          [](const VtScreen& vt) { return vt.RowText(11).find(kHeldLine) != std::string::npos; },
          5s));
    }
    // Longer than the turns at 1 a second: the hold holds.
    EXPECT_TRUE(session.WaitForQuiet(1500ms, 10s));
    EXPECT_EQ(Picture(Rows(session.Screen())), Picture(expected)) << "view " << view;
    session.Type("r");
    EXPECT_TRUE(session.WaitFor(
        [&](const VtScreen& vt) {
          return ShownCharacter(vt) > character &&
                 vt.RowText(11).find(kHeldLine) == std::string::npos;
        },
        10s))
        << Picture(Rows(session.Screen()));
    session.Type("\x03");
    TypeAKeyAtTheKeyWait(session);
    EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
  }
}

bool HeldLineShown(const VtScreen& vt) {
  return vt.RowText(11).find(kHeldLine) != std::string::npos;
}

// Under the view, while Ctrl+S holds the run, '.' shows the next
// presentation's display whole and holds the run again, longer than its turns
// at 1 a second; any other key lets it go on. Without the view '.' is a key
// like any other: it ends the hold.
TEST(ViewHold, TheStepKeyShowsOnePresentationAtATimeUnderTheViewOnly) {
  for (const bool view : {true, false}) {
    Launch launch{.args = {"--seed", "3", "--rate", "1"}};
    if (view) launch.args.emplace_back("--view");
    ProgramSession session(kProgramPath, launch);
    ASSERT_SESSION_STARTED(session);
    AwaitStillDisplay(session, 1);
    const int first = ShownPresentation(session.Screen());
    session.Type("\x13");
    if (view) {
      EXPECT_TRUE(session.WaitFor(HeldLineShown, 5s));
    }
    EXPECT_TRUE(session.WaitForQuiet(1500ms, 10s));
    ASSERT_EQ(ShownPresentation(session.Screen()), first);
    const int steps = view ? 2 : 0;
    for (int step = 1; step <= steps; ++step) {
      session.Type(".");
      EXPECT_TRUE(session.WaitFor(
          [&](const VtScreen& vt) {
            return ShownPresentation(vt) == first + step &&
                   vt.RowText(10).starts_with("Neuron #  10") && HeldLineShown(vt);
          },
          10s))
          << Picture(Rows(session.Screen()));
      EXPECT_TRUE(session.WaitForQuiet(1500ms, 10s)) << "held again after step " << step;
      EXPECT_EQ(ShownPresentation(session.Screen()), first + step);
      EXPECT_TRUE(HeldLineShown(session.Screen()));
    }
    session.Type(view ? "r" : ".");
    EXPECT_TRUE(session.WaitFor(
        [&](const VtScreen& vt) {
          return ShownPresentation(vt) > first + steps + 1 && !HeldLineShown(vt);
        },
        10s))
        << "view " << view << "\n"
        << Picture(Rows(session.Screen()));
    session.Type("\x03");
    TypeAKeyAtTheKeyWait(session);
    EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
  }
}

// After a hold or a stop of two seconds at 20 a second, the run goes on at
// its rate from the moment it goes on: about 10 presentations in the next
// half second, never the burst that makes up the time lost.
struct Pause {
  const char* name;
  std::function<void(ProgramSession&)> begin;
  std::function<void(ProgramSession&)> end;
  bool signals;
};

class CalmAfterAPause : public ::testing::TestWithParam<Pause> {};

TEST_P(CalmAfterAPause, RunGoesOnAtItsRate) {
  const Pause& pause = GetParam();
  if (pause.signals && kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  ProgramSession session(kProgramPath, Launch{.terminal = Terminal::kJob,
                                              .args = {"--seed", "3", "--view", "--rate", "20"}});
  ASSERT_SESSION_STARTED(session);
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) { return ShownPresentation(vt) >= 5; }, 20s))
      << Picture(Rows(session.Screen()));
  pause.begin(session);
  const auto paused = ProgramSession::Clock::now();
  while (ProgramSession::Clock::now() - paused < 2s) session.Pump(20);
  const int before = ShownPresentation(session.Screen());
  pause.end(session);
  const auto resumed = ProgramSession::Clock::now();
  while (ProgramSession::Clock::now() - resumed < 500ms) session.Pump(10);
  const int after = ShownPresentation(session.Screen());
  EXPECT_GE(after, before + 1) << "the run did not go on";
  EXPECT_LT(after, before + 20) << "a burst after the pause";
  session.Type("\x03");
  TypeAKeyAtTheKeyWait(session);
  EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, CalmAfterAPause,
    ::testing::Values(Pause{"CtrlSThenAKey", [](ProgramSession& s) { s.Type("\x13"); },
                            [](ProgramSession& s) { s.Type("r"); }, false},
                      Pause{"CtrlZThenFg",
                            [](ProgramSession& s) {
                              s.Type("\x1a");
                              ASSERT_TRUE(s.WaitForStop());
                            },
                            [](ProgramSession& s) { s.Signal(SIGCONT); }, true}),
    [](const ::testing::TestParamInfo<Pause>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace digipat
