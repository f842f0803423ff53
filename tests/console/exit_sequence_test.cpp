// Tests of the end of a run: the report rows, the key wait and the type-ahead.
#include "console/exit_sequence.hpp"

#include <gtest/gtest.h>

#include <string>

#include "memory_host.hpp"

namespace digipat {
namespace {

// Runs ExitSequence against a host in memory, then reads back the screen rows, the cursor, the
// keys left and the standard error text. Each Ending starts with its cursor on an empty row 5,
// gets its keys and stream settings, and serves one call. A key still queued afterwards shows that
// no key wait took it. Padded fills an expected text to the full 80 columns for comparison with a
// screen row.
std::string Padded(std::string row) {
  row.resize(80, ' ');
  return row;
}

const ReportLocation kLine1200{1200, "DIGIPAT ", 0x1000, 0x03AB};
// The line number is decimal and the address four-digit hex with its leading zero. The name's
// trailing blank is kept, hence two blanks before "at".
const std::string kReport =
    "Subscript out of range in line 1200 of module DIGIPAT  at address 1000:03AB";

struct Ending {
  MemoryHost host;
  KeyEvents events;
  // Built from host, so host must stay declared above it: members are initialized in the order of
  // declaration.
  Screen screen{host};

  // Puts the cursor at column 1 of row 5, an empty row, as after a display.
  Ending() {
    screen.ClearScreen();
    screen.PutString("text");
    for (int n = 0; n < 4; ++n) screen.NewLine();
  }
};

TEST(ExitSequence, ReportRowsAroundTheKeyWait) {
  Ending e;
  e.host.PushText("k");
  ExitSequence(kSubscriptOutOfRange, kLine1200, e.screen, e.host, e.events);
  // At 75 characters the report fits one row of 80; a longer one would wrap and move the rows
  // expected below.
  EXPECT_EQ(kReport.size(), 75U);
  EXPECT_EQ(e.host.RowText(5), Padded(""));
  EXPECT_EQ(e.host.RowText(6), Padded(kReport));
  EXPECT_EQ(e.host.RowText(7), Padded(""));
  EXPECT_EQ(e.host.RowText(8), Padded("Hit any key to return to system"));
  EXPECT_EQ(e.host.KeysLeft(), 0U);  // the key was read
  // One more line break after the key.
  EXPECT_EQ(e.host.CursorPlace().row, 9);
  EXPECT_EQ(e.host.CursorPlace().column, 1);
}

TEST(ExitSequence, KeyWaitOnlyWhenBothStreamsAreTheConsole) {
  const struct {
    bool stdin_console;
    bool stdout_console;
    bool waits;
  } cases[] = {
      {true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  for (const auto& c : cases) {
    Ending e;
    e.host.SetStdinIsConsole(c.stdin_console);
    e.host.SetStdoutIsConsole(c.stdout_console);
    e.host.PushText("k");
    ExitSequence(kOverflow, kLine1200, e.screen, e.host, e.events);
    // The key count shows whether a wait took place, and the prompt on row 8 must appear in the
    // same case only.
    EXPECT_EQ(e.host.KeysLeft(), c.waits ? 0U : 1U) << c.stdin_console << c.stdout_console;
    EXPECT_EQ(e.host.RowText(8).substr(0, 3) == "Hit", c.waits);
  }
}

TEST(ExitSequence, TypeAheadIsDiscardedBeforeTheWait) {
  Ending e;
  e.host.PushText("typed ahead");
  e.host.PushDiscardMark();
  e.host.PushText("k");
  ExitSequence(kOverflow, kLine1200, e.screen, e.host, e.events);
  // Zero needs both steps: a wait without the discard would take one typed character and leave the
  // rest.
  EXPECT_EQ(e.host.KeysLeft(), 0U);
  EXPECT_GE(e.host.DiscardCount(), 1);
}

TEST(ExitSequence, NormalEndWritesNothingAndDoesNotWait) {
  Ending e;
  e.host.PushText("k");
  ExitSequence(0, std::nullopt, e.screen, e.host, e.events);
  EXPECT_EQ(e.host.KeysLeft(), 1U);
  // Row 5 is included, so not even a line break's worth of text may follow the display.
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(e.host.RowText(row), Padded("")) << row;
  EXPECT_EQ(e.host.RowText(1), Padded("text"));
}

TEST(ExitSequence, BreakIsWrittenAtTheCursorWithoutLineBreaks) {
  Ending e;
  e.screen.PutString("abc");
  e.host.PushText("k");
  ExitSequence(kInterruption, std::nullopt, e.screen, e.host, e.events);
  // The text joins "abc" on the same row, so the prompt comes on row 6, not on row 8 as after an
  // error report.
  EXPECT_EQ(e.host.RowText(5), Padded("abc*Break*"));
  EXPECT_EQ(e.host.RowText(6), Padded("Hit any key to return to system"));
}

TEST(ExitSequence, WithoutAConsoleTheReportGoesToStandardError) {
  Ending e;
  e.host.SetHasConsole(false);
  e.host.SetStdinIsConsole(false);
  e.host.SetStdoutIsConsole(false);
  ExitSequence(kSubscriptOutOfRange, kLine1200, e.screen, e.host, e.events);
  EXPECT_EQ(e.host.StderrText(), kReport + "\n");
  EXPECT_EQ(e.host.RowText(6), Padded(""));

  // Here only the console is taken away and the two stream settings stay as they were, yet the
  // text must still go to standard error.
  Ending b;
  b.host.SetHasConsole(false);
  ExitSequence(kInterruption, std::nullopt, b.screen, b.host, b.events);
  EXPECT_EQ(b.host.StderrText(), "*Break*\n");
}

// The terminal goes away while the key wait waits: the wait ends without a key.
TEST(ExitSequence, AStopFromOutsideEndsTheKeyWait) {
  Ending e;
  e.host.PushDiscardMark();
  e.host.PushKey(Key{});  // woken by the stop
  e.host.PushText("k");
  e.events.PostStop(kHangUp);
  ExitSequence(kSubscriptOutOfRange, kLine1200, e.screen, e.host, e.events);
  EXPECT_EQ(e.host.RowText(8), Padded("Hit any key to return to system"));
  // Two keys were queued and one is left: the wait ended on the empty key and did not go on to
  // read the "k".
  EXPECT_EQ(e.host.KeysLeft(), 1U);
}

TEST(ExitSequence, LostOutputIsReportedWithoutAKeyWait) {
  Ending e;
  e.host.FailStdout({true, false, "No space left on device"});
  e.host.PushText("k");
  ExitSequence(kOutputFailure, kLine1200, e.screen, e.host, e.events);
  // Only the failure's text is reported: the line and address passed in do not appear. It goes
  // both to standard error and to the screen.
  const std::string text = "digipat: standard output: No space left on device";
  EXPECT_EQ(e.host.StderrText(), text + "\n");
  EXPECT_EQ(e.host.RowText(5), Padded(""));
  EXPECT_EQ(e.host.RowText(6), Padded(text));
  EXPECT_EQ(e.host.CursorPlace().row, 7);
  EXPECT_EQ(e.host.KeysLeft(), 1U);

  // A reader that went away: nothing is said.
  Ending closed;
  // The second flag and the code kOutputClosed mark this case; the failure text is given but must
  // not be shown anywhere.
  closed.host.FailStdout({true, true, "Broken pipe"});
  closed.host.PushText("k");
  ExitSequence(kOutputClosed, kLine1200, closed.screen, closed.host, closed.events);
  EXPECT_EQ(closed.host.StderrText(), "");
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(closed.host.RowText(row), Padded("")) << row;
  EXPECT_EQ(closed.host.KeysLeft(), 1U);
}

}  // namespace
}  // namespace digipat
