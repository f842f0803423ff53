// End-to-end tests of the program on a pseudo-terminal with an emulated screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "display_reference.hpp"
#include "memory_host.hpp"
#include "platform/program_session.hpp"
#include "trainer/program.hpp"
#include "waiters.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Allows for a complete run of 1000 passes; waits for a single text use the much shorter default
// of Shows.
constexpr auto kRunDeadline = 120s;
// The blank at the end is part of the match, so the character number has to end after its 10.
constexpr std::string_view kFinalPassLine = "Pass number  1000           Character number  10 ";

// The byte sequences an xterm-style terminal sends for these keys, so Type delivers what a real
// keyboard would.
constexpr char kLeft[] = "\x1b[D";
constexpr char kHome[] = "\x1b[H";
constexpr char kDelete[] = "\x1b[3~";
constexpr char kInsert[] = "\x1b[2~";

// GoogleTest builds a new fixture for each test, so each one starts its own program on its own
// pseudo-terminal and ends that run itself.
class TerminalEndToEnd : public ::testing::Test {
 protected:
  // Holds a test back until the seed prompt is drawn, so its keys meet a program that is already
  // asking. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_SESSION_STARTED(session_);
    ASSERT_TRUE(session_.WaitFor([](const VtScreen& vt) {
      return RowStartsWith(vt, 1, kSeedPrompt);
    })) << session_.Screen().ScreenText();
  }

  // Polls until the row begins with the text; a prefix is enough, so callers add a trailing blank
  // where the end of the text matters.
  bool ShowsRow(int row, std::string_view text) {
    return session_.WaitFor([&](const VtScreen& vt) { return RowStartsWith(vt, row, text); });
  }
  // For texts whose row is not fixed, such as the break message, which lands wherever the display
  // had got to.
  bool Shows(std::string_view text, std::chrono::milliseconds deadline = 20s) {
    return session_.WaitFor([&](const VtScreen& vt) { return FindRow(vt, text).has_value(); },
                            deadline);
  }
  std::string Dump() const { return session_.Screen().ScreenText(); }

  ProgramSession session_{kProgramPath, Launch{}};
};

TEST_F(TerminalEndToEnd, PromptOnTheFirstRowWithTheCursorAfterIt) {
  // Columns count from 1, so a prompt of n characters fills columns 1 to n and leaves the cursor
  // at n + 1.
  EXPECT_TRUE(session_.WaitFor([](const VtScreen& vt) {
    return vt.CursorVisible() && vt.Cursor().row == 1 &&
           vt.Cursor().column == static_cast<int>(kSeedPrompt.size()) + 1;
  })) << Dump();
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(session_.Screen().RowText(row), std::string(80, ' ')) << "row " << row;
  }
}

TEST_F(TerminalEndToEnd, BadAnswerIsAskedForAgain) {
  session_.Type("abc\r");
  ASSERT_TRUE(ShowsRow(3, "Redo from start")) << Dump();
  EXPECT_TRUE(ShowsRow(4, "? ")) << Dump();
  // Read without another wait: the new question on row 4 comes after this line, so row 1 is
  // settled by now.
  EXPECT_TRUE(RowStartsWith(session_.Screen(), 1, std::string(kSeedPrompt) + "abc "));
  EXPECT_EQ(session_.Screen().RowText(2), std::string(80, ' '));
}

TEST_F(TerminalEndToEnd, EditingKeysChangeTheAnswer) {
  // After 345 the cursor is past the 5; two Lefts put it on the 4, and in insert mode the 9 pushes
  // 45 along, giving 3945.
  session_.Type("345");
  session_.Type(kLeft);
  session_.Type(kLeft);
  session_.Type(kInsert);
  session_.Type("9");  // inserted before the 4
  // The blank after the digits shows that the line ends there. Waiting after each edit also ties a
  // failure to the key that caused it.
  ASSERT_TRUE(ShowsRow(1, std::string(kSeedPrompt) + "3945 ")) << Dump();
  // Home goes to the 3 and Delete removes it, leaving 945 with the cursor on the 9.
  session_.Type(kHome);
  session_.Type(kDelete);
  ASSERT_TRUE(ShowsRow(1, std::string(kSeedPrompt) + "945 ")) << Dump();
  session_.Type("x");  // Home ended insert mode: this overwrites the 9
  ASSERT_TRUE(ShowsRow(1, std::string(kSeedPrompt) + "x45 ")) << Dump();
  // The unedited 345 would be a valid seed, so the refusal shows that the edited x45 is what Enter
  // submits.
  session_.Type("\r");
  ASSERT_TRUE(ShowsRow(3, "Redo from start")) << Dump();
}

TEST_F(TerminalEndToEnd, CtrlCAtThePromptBreaksAndAKeyEnds) {
  // Byte 3 is Ctrl-C. It follows two typed digits, so the break is tested in the middle of an
  // unfinished answer.
  session_.Type("12\x03");
  ASSERT_TRUE(Shows("*Break*")) << Dump();
  ASSERT_TRUE(Shows("Hit any key to return to system")) << Dump();
  // Here the absence of an exit is the expected result: the program must still be waiting for its
  // key after 300 ms.
  EXPECT_FALSE(session_.WaitForExit(300ms).has_value()) << "ended without a key";
  session_.Type("x");
  EXPECT_EQ(session_.WaitForExit(), kInterruptedStatus);
  EXPECT_TRUE(session_.TermiosAsBefore());
  EXPECT_TRUE(session_.Screen().CursorVisible());
}

TEST_F(TerminalEndToEnd, SeedZeroRunsToTheFinalScreen) {
  // Taken before Enter is sent, so the measured time covers the whole run and the frame limit
  // below is not set too low.
  const auto start = ProgramSession::Clock::now();
  session_.Type("0\r");
  ASSERT_EQ(session_.WaitForExit(kRunDeadline), 0) << Dump();
  // 10,000 displays, but frames at most about 60 a second.
  const double seconds =
      std::chrono::duration<double>(ProgramSession::Clock::now() - start).count();
  // This sequence begins a synchronized update, so counting it counts frames.
  const std::size_t frames = Count(session_.Output(), "\x1b[?2026h");
  // Half as much again as 60 a second, plus 30 for short runs: a run of 2 s may use 2 * 60 * 1.5 +
  // 30 = 210 frames.
  EXPECT_LE(static_cast<double>(frames), seconds * 60 * 1.5 + 30) << seconds << " s";
  // Mode 1049 switches to the alternate screen, whose contents vanish on leaving it; the final
  // display could not stay visible then.
  EXPECT_EQ(session_.Output().find("\x1b[?1049"), std::string::npos);
  const VtScreen& vt = session_.Screen();
  EXPECT_TRUE(RowStartsWith(vt, 1, "Neuron #  1  actual = ")) << Dump();
  const auto pass_row = FindRow(vt, kFinalPassLine);
  ASSERT_TRUE(pass_row.has_value()) << Dump();
  EXPECT_TRUE(session_.TermiosAsBefore());
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.Cursor().row, *pass_row + 1);  // the last screen stays, cursor below it
  EXPECT_EQ(vt.Cursor().column, 1);
}

// The terminal ends showing exactly the screen the program drew.
TEST_F(TerminalEndToEnd, FinalScreenMatchesTheProgramsOwnGrid) {
  // Runs the same program inside the test with the same answer, to get the expected grid. The
  // answer is queued beforehand because nothing types during this call.
  MemoryHost memory;
  memory.PushText("0\r");
  KeyEvents events;
  testing::NoWait waiter;
  ASSERT_EQ(RunProgram(memory, events, waiter, nullptr), 0);

  session_.Type("0\r");
  ASSERT_EQ(session_.WaitForExit(kRunDeadline), 0) << Dump();
  // Compares the text of the rows only, one at a time, so a failure names the row that differs.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(session_.Screen().RowText(row), memory.RowText(row)) << "row " << row;
  }
}

TEST_F(TerminalEndToEnd, TerminationSignalRestoresTheTerminal) {
  // A lost signal would leave the program at its prompt and the wait for its exit would fail for
  // no fault of the program.
  if (testing::kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  session_.Signal(SIGTERM);
  // No key is typed after the signal, so this exit, unlike the one after Ctrl-C, must not wait for
  // one. The status is 128 + 15 = 143.
  EXPECT_EQ(session_.WaitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(session_.TermiosAsBefore());
  EXPECT_TRUE(session_.Screen().CursorVisible());
}

TEST_F(TerminalEndToEnd, StopSignalLeavesTheProgramWorking) {
  if (testing::kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  session_.Signal(SIGTSTP);  // the session is an orphaned group: it is not stopped
  session_.Signal(SIGCONT);
  session_.Signal(SIGWINCH);
  // A refused answer exercises both directions after the signals: keys still reach the program and
  // its drawing still reaches the screen.
  session_.Type("abc\r");
  ASSERT_TRUE(ShowsRow(3, "Redo from start")) << Dump();
  EXPECT_TRUE(RowStartsWith(session_.Screen(), 1, std::string(kSeedPrompt) + "abc"));
  EXPECT_FALSE(session_.TermiosAsBefore());  // raw again
  session_.Type("\x03");
  ASSERT_TRUE(Shows("Hit any key to return to system")) << Dump();
  session_.Type("x");
  EXPECT_EQ(session_.WaitForExit(), kInterruptedStatus);
  EXPECT_TRUE(session_.TermiosAsBefore());
}

TEST_F(TerminalEndToEnd, CtrlCDuringTraining) {
  session_.Type("0\r");
  // Waits for the first pass line, so that Ctrl-C interrupts the training and not the prompt.
  ASSERT_TRUE(Shows("Pass number")) << Dump();
  session_.Type("\x03");
  ASSERT_TRUE(Shows("*Break*")) << Dump();
  ASSERT_TRUE(Shows("Hit any key to return to system")) << Dump();
  // Had the last pass been shown, the break would have come too late to prove that it cuts a run
  // short.
  EXPECT_FALSE(FindRow(session_.Screen(), "Pass number  1000 ").has_value());
  session_.Type(" ");
  EXPECT_EQ(session_.WaitForExit(), kInterruptedStatus);
  EXPECT_TRUE(session_.TermiosAsBefore());
}

TEST_F(TerminalEndToEnd, CtrlSHoldsTheDisplayAndAKeyResumes) {
  session_.Type("0\r");
  ASSERT_TRUE(Shows("Pass number")) << Dump();
  // Byte 19 is Ctrl-S.
  session_.Type("\x13");
  ASSERT_TRUE(session_.WaitForQuiet(500ms, 10s)) << "the display did not stop";
  const std::string held = Dump();
  // A finished run is quiet too, so the silence counts as a hold only if the last pass has not
  // been reached.
  ASSERT_EQ(held.find("Pass number  1000 "), std::string::npos) << "already finished";
  // Looks for a second, longer silence and then compares screens, so a display that was merely
  // slow is not taken for a held one.
  EXPECT_TRUE(session_.WaitForQuiet(1s, 5s));
  EXPECT_EQ(Dump(), held);
  session_.Type("r");
  ASSERT_TRUE(session_.WaitFor([&](const VtScreen& vt) { return vt.ScreenText() != held; }))
      << "did not resume";
  // Breaks off the resumed run instead of sitting through the remaining passes.
  session_.Type("\x03");
  ASSERT_TRUE(Shows("Hit any key to return to system")) << Dump();
  session_.Type("q");
  EXPECT_EQ(session_.WaitForExit(), kInterruptedStatus);
  EXPECT_TRUE(session_.TermiosAsBefore());
}

}  // namespace
}  // namespace digipat

namespace digipat {
namespace {

TEST(TerminalRedirection, StandardInputFromAPipe) {
  ProgramSession session(kProgramPath, Launch{.in = Stream::kPipe});
  ASSERT_SESSION_STARTED(session);
  session.Feed("abc\r");
  // Closes the input after one refused answer, so the repeated question meets the end of the file
  // and the run ends with an error.
  session.EndInput();
  EXPECT_EQ(session.WaitForExit(), kRunErrorStatus) << session.Screen().ScreenText();
  const VtScreen& vt = session.Screen();
  EXPECT_TRUE(RowStartsWith(vt, 1, std::string(kSeedPrompt) + "abc")) << vt.ScreenText();
  EXPECT_TRUE(RowStartsWith(vt, 3, "Redo from start")) << vt.ScreenText();
  EXPECT_TRUE(FindRow(vt, "Input past end of file").has_value()) << vt.ScreenText();
  EXPECT_FALSE(FindRow(vt, "Hit any key").has_value()) << "waited for a key";
  EXPECT_TRUE(session.TermiosAsBefore());
}

TEST(TerminalRedirection, StandardOutputToAPipeKeysFromTheTerminal) {
  ProgramSession session(kProgramPath, Launch{.out = Stream::kPipe});
  ASSERT_SESSION_STARTED(session);
  // Ready when the line editor shows its cursor (keys typed before raw mode would echo).
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    // The prompt goes to the pipe here, so the screen cannot show it; the underline cursor serves
    // as the sign of readiness instead.
    return vt.CursorShapeValue() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
  }));
  // The typed line is edited on the screen; the text goes to standard output.
  session.Type("abc\r");
  // The condition ignores the screen it is handed and looks at the text collected from the pipe.
  ASSERT_TRUE(session.WaitFor([&](const VtScreen&) {
    return session.StdoutText().find("Redo from start") != std::string::npos;
  })) << session.StdoutText()
      << ::testing::PrintToString(session.Output());
  // The answer starts at column 1 because the prompt before it went to the pipe.
  EXPECT_TRUE(RowStartsWith(session.Screen(), 1, "abc ")) << session.Screen().ScreenText();
  session.Type("\x03");
  // With the output in a pipe, Ctrl-C alone ends the run; no further key is sent.
  EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
  EXPECT_NE(session.StdoutText().find(kSeedPrompt), std::string::npos) << session.StdoutText();
  EXPECT_NE(session.StdoutText().find("abc\r\n"), std::string::npos) << session.StdoutText();
  EXPECT_NE(session.StdoutText().find("Redo from start\r\n"), std::string::npos);
  // Editing the line takes escape sequences, which must go to the terminal and stay out of the
  // piped text.
  EXPECT_EQ(session.StdoutText().find('\x1b'), std::string::npos);
  EXPECT_TRUE(session.TermiosAsBefore());
}

TEST(TerminalRedirection, StandardOutputToAPipeGetsTheWholeByteStream) {
  ProgramSession session(kProgramPath, Launch{.out = Stream::kPipe});
  ASSERT_SESSION_STARTED(session);
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return vt.CursorShapeValue() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
  }));
  session.Type("0\r");
  EXPECT_EQ(session.WaitForExit(kRunDeadline), 0);

  const std::string expected = testing::SeedZeroStream();
  const std::string& actual = session.StdoutText();
  // Compared separately because the next check prints neither stream; on a mismatch the two sizes
  // give a first hint.
  EXPECT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected) << "the streams differ";
  EXPECT_TRUE(session.TermiosAsBefore());
}

TEST(TerminalRedirection, HeadlessRunWithoutAnyTerminal) {
  const auto run = testing::RunHeadless(kProgramPath, "0\r");
  EXPECT_EQ(run.status, 0) << run.err;
  // Searches from the end, where the last pass is.
  EXPECT_NE(run.out.rfind(kFinalPassLine), std::string::npos);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "escape sequences in a byte stream";

  // Empty input ends at the very first question, before a seed is read.
  const auto ended = testing::RunHeadless(kProgramPath, "");
  EXPECT_EQ(ended.status, kRunErrorStatus);
  // Accepts the message on either stream, since this test does not fix which one carries it.
  EXPECT_NE((ended.out + ended.err).find("Input past end of file"), std::string::npos)
      << ended.out << ended.err;
}

}  // namespace
}  // namespace digipat
