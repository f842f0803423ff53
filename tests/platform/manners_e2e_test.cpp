// The table of terminal manners, each run on the built program.
//
// How the program behaves as a terminal program, one row per case: its
// options, a dumb terminal, pasted keys, Ctrl+Z, keys during a pause, small
// terminals, a paced run and the printer file. Each row runs the real
// program and checks what it showed and how it ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/program_session.hpp"
#include "support/sgr_parameters.hpp"
#include "support/terminfo_entries.hpp"
#include "terminal/cp437.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

std::string Dump(const ProgramSession& session) { return session.Screen().ScreenText(); }

// The line editor waits for the seed (keys typed before raw mode would echo).
void AwaitPrompt(ProgramSession& session) {
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return vt.CursorShapeValue() == VTERM_PROP_CURSORSHAPE_UNDERLINE && vt.CursorVisible();
  })) << Dump(session);
}

void AwaitTraining(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type("0\r");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Neuron #  1 ").has_value();
  })) << Dump(session);
}

bool ShowsAnswer(ProgramSession& session, std::string_view answer) {
  return session.WaitFor([&](const VtScreen& vt) {
    return vt.RowText(1) == std::string(kSeedPrompt) + std::string(answer) +
                                std::string(80 - kSeedPrompt.size() - answer.size(), ' ');
  });
}

// Lets the program take what it was sent, showing what it does meanwhile.
void Settle(ProgramSession& session, std::chrono::milliseconds time = 500ms) {
  session.WaitFor([](const VtScreen&) { return false; }, time);
}

// Ctrl+C, then a key for the key wait: the run ends as interrupted, the
// terminal put back.
void BreakAndEnd(ProgramSession& session) {
  session.Type("\x03");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Hit any key to return to system").has_value();
  })) << Dump(session);
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
  EXPECT_TRUE(session.TermiosAsBefore());
  EXPECT_TRUE(session.Screen().CursorVisible());
}

struct Case {
  const char* name;
  Launch launch;
  std::function<void(ProgramSession&)> script;  // acts and checks
  bool signals = false;                  // the run is ended or stopped by a signal from outside
  std::function<void()> before = [] {};  // sets up files before the run
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

void PastedEscErasesTheLine(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type(
      "12\x1b"
      "7");
  EXPECT_TRUE(ShowsAnswer(session, "7")) << Dump(session);
  BreakAndEnd(session);
}

void AltKeyIsRefusedWithTheBell(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type("5");
  ASSERT_TRUE(ShowsAnswer(session, "5")) << Dump(session);
  const int bells = session.Screen().Bells();
  session.Type(
      "\x1b"
      "7");
  EXPECT_TRUE(session.WaitFor([&](const VtScreen& vt) { return vt.Bells() > bells; }));
  EXPECT_TRUE(ShowsAnswer(session, "5")) << Dump(session);
  BreakAndEnd(session);
}

// Row `row` holds `count` digits from column 1 and blanks after them.
bool RowOfDigits(const VtScreen& vt, int row, std::size_t count) {
  const std::string text = vt.RowText(row);
  return std::min(text.find_first_not_of("0123456789"), text.size()) == count &&
         text.find_first_not_of(' ', count) == std::string::npos;
}

std::string Digits(std::size_t count) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) digits.push_back(static_cast<char>('0' + i % 10));
  return digits;
}

void PasteOfAHundredDigitsIsEnteredWhole(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type(Digits(100));
  // 42 digits after the question on row 1, the other 58 on row 2.
  EXPECT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return vt.RowText(1).ends_with(Digits(42)) && RowOfDigits(vt, 2, 58);
  })) << Dump(session);
  EXPECT_TRUE(session.WaitForQuiet(200ms, 5s));
  EXPECT_EQ(session.Screen().Bells(), 0);
  BreakAndEnd(session);
}

void PastePastTheLineLimitIsCutAt255(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type(Digits(300));
  // 38 + 255 characters: rows 1 to 3 full, 53 digits on row 4.
  EXPECT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return RowOfDigits(vt, 2, 80) && RowOfDigits(vt, 4, 53) && RowOfDigits(vt, 5, 0);
  })) << Dump(session);
  EXPECT_GE(session.Screen().Bells(), 1);
  BreakAndEnd(session);
}

// Keys typed in chunks that the terminal's input buffer holds.
void TypeInChunks(ProgramSession& session, std::size_t count) {
  constexpr std::size_t kChunk = 512;
  for (std::size_t typed = 0; typed < count; typed += kChunk) {
    session.Type(std::string(std::min(kChunk, count - typed), 'k'));
    session.Pump(20);
  }
}

void KeysTypedDuringTrainingAreKeptUpTo4096(ProgramSession& session) {
  AwaitTraining(session);
  TypeInChunks(session, 4096);
  Settle(session);
  EXPECT_EQ(session.Screen().Bells(), 0);
  TypeInChunks(session, 1000);  // past the limit: dropped, with one bell
  EXPECT_TRUE(session.WaitFor([](const VtScreen& vt) { return vt.Bells() > 0; }));
  Settle(session);
  EXPECT_EQ(session.Screen().Bells(), 1);
  BreakAndEnd(session);
}

void InsDoesNotEndAPause(ProgramSession& session) {
  AwaitTraining(session);
  session.Type("\x13");
  ASSERT_TRUE(session.WaitForQuiet(500ms, 10s)) << "the display did not stop";
  const std::string held = Dump(session);
  session.Type("\x1b[2~");
  EXPECT_TRUE(session.WaitForQuiet(1s, 5s));
  EXPECT_EQ(Dump(session), held) << "Ins ended the pause";
  session.Type("r");
  EXPECT_TRUE(session.WaitFor([&](const VtScreen& vt) { return vt.ScreenText() != held; }))
      << "did not resume";
  BreakAndEnd(session);
}

Launch WithArgs(std::vector<std::string> args, Stream out = Stream::kTerminal) {
  return Launch{.out = out, .err = Stream::kPipe, .args = std::move(args)};
}

// Answered and ended before the terminal is touched: its modes and screen
// stay as they were.
void LeavesTheTerminalAlone(ProgramSession& session) {
  EXPECT_TRUE(session.TermiosAsBefore());
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos)
      << ::testing::PrintToString(session.Output());
}

void HelpIsAUsageTextOnStandardOutput(ProgramSession& session) {
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.StdoutText().starts_with("Usage: digipat [OPTION]...\n"))
      << session.StdoutText();
  EXPECT_NE(session.StdoutText().find("--rate N"), std::string::npos);
  EXPECT_NE(session.StdoutText().find("-h, --help"), std::string::npos);
  EXPECT_EQ(session.StderrText(), "");
  LeavesTheTerminalAlone(session);
}

void VersionIsTheProjectsVersion(ProgramSession& session) {
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.StdoutText(), "digipat " DIGIPAT_VERSION
                                  "\n"
                                  "Copyright (C) 2026 the digipat developers\n"
                                  "License MIT: <https://opensource.org/license/mit>\n");
  EXPECT_EQ(session.StderrText(), "");
  LeavesTheTerminalAlone(session);
}

// --help to a full disk: the failed write is told, and the status says so.
void HelpThatCannotBeWrittenIsAWriteError(ProgramSession& session) {
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_EQ(session.StderrText(), "digipat: write error: No space left on device\n");
  LeavesTheTerminalAlone(session);
}

// The option as typed, shown with its control bytes spelled out.
void RefusalOnTheTerminalSendsNoControlBytes(ProgramSession& session) {
  EXPECT_EQ(session.WaitForExit(), 2);
  EXPECT_NE(session.Output().find("digipat: unrecognized option '--\\x1b[2J'"), std::string::npos)
      << ::testing::PrintToString(session.Output());
  LeavesTheTerminalAlone(session);
}

std::function<void(ProgramSession&)> RefusedWith(const std::string& line) {
  return [line](ProgramSession& session) {
    EXPECT_EQ(session.WaitForExit(), 2);
    EXPECT_EQ(session.StderrText(), line + "\nTry 'digipat --help' for more information.\n");
    EXPECT_EQ(session.StdoutText(), "");
    EXPECT_EQ(session.Output(), "");
    LeavesTheTerminalAlone(session);
  };
}

// 20 presentations a second: about 20 in the second after the first.
void RateOfTwentyPacesARedirectedRun(ProgramSession& session) {
  session.Feed("0\r");
  ASSERT_TRUE(session.WaitForStdout("Pass number")) << session.StdoutText();
  const auto start = ProgramSession::Clock::now();
  Settle(session, 1s);
  const std::size_t shown = Count(session.StdoutText(), "Pass number");
  const double seconds =
      std::chrono::duration<double>(ProgramSession::Clock::now() - start).count();
  EXPECT_GE(static_cast<double>(shown), 1 + 10 * seconds) << seconds << " s";
  EXPECT_LE(static_cast<double>(shown), 2 + 20 * seconds) << seconds << " s";
  session.Signal(SIGINT);
  EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
}

// At 5 a second every display is drawn; Ctrl+S and Ctrl+C act in the waits.
void RateOfFiveShowsEachDisplayAndKeysAct(ProgramSession& session) {
  AwaitTraining(session);
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    const auto row = FindRow(vt, "Pass number  1 ");
    return row && vt.RowText(*row).find("Character number  2 ") != std::string::npos;
  })) << Dump(session);
  session.Type("\x13");
  ASSERT_TRUE(session.WaitForQuiet(600ms, 5s));
  const std::string held = Dump(session);
  EXPECT_TRUE(session.WaitForQuiet(1s, 5s));
  // The pause may land at any line start, also between a clear and the
  // pass line, so what it holds need not be a whole display.
  EXPECT_EQ(Dump(session), held) << "the pause did not hold";
  session.Type("r");
  EXPECT_TRUE(session.WaitFor([&](const VtScreen& vt) { return vt.ScreenText() != held; }));
  BreakAndEnd(session);
}

// The terminal in its own line mode: it echoes and edits the typed line and
// sends Ctrl+C as SIGINT; the program writes plain bytes.
void DumbTerminalGetsTheByteStream(ProgramSession& session) {
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) { return RowStartsWith(vt, 1, kSeedPrompt); }))
      << Dump(session);
  EXPECT_TRUE(session.TermiosAsBefore());
  session.Type(
      "abx\x7f"
      "c\r");  // the terminal's own erase key
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Redo from start").has_value();
  })) << Dump(session);
  EXPECT_TRUE(RowStartsWith(session.Screen(), 1, std::string(kSeedPrompt) + "abc "))
      << Dump(session);
  session.Type("\x03");
  EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
  EXPECT_NE(session.Output().find("*Break*"), std::string::npos);
  EXPECT_EQ(session.Output().find("Hit any key"), std::string::npos);
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos)
      << ::testing::PrintToString(session.Output());
  EXPECT_TRUE(session.TermiosAsBefore());
}

Launch WithTerm(std::optional<std::string> term) {
  Launch launch;
  launch.term = std::move(term);
  return launch;
}

// Stopped with the terminal put back; on continuing, the whole screen is
// drawn again over what the shell wrote meanwhile, and typing goes on.
void SuspendsAndTheScreenComesBack(ProgramSession& session,
                                   const std::function<void(ProgramSession&)>& stop) {
  AwaitPrompt(session);
  session.Type("12");
  ASSERT_TRUE(ShowsAnswer(session, "12")) << Dump(session);
  stop(session);
  ASSERT_TRUE(session.WaitForStop()) << Dump(session);
  EXPECT_TRUE(session.TermiosAsBefore());
  EXPECT_TRUE(session.Screen().CursorVisible());
  session.ShowOnTerminal("\x1b[2J\x1b[Hshell$ fg\r\n");
  session.Signal(SIGCONT);
  EXPECT_TRUE(ShowsAnswer(session, "12")) << Dump(session);
  EXPECT_FALSE(FindRow(session.Screen(), "shell$").has_value()) << Dump(session);
  EXPECT_FALSE(session.TermiosAsBefore());  // raw again
  session.Type("3");
  EXPECT_TRUE(ShowsAnswer(session, "123")) << Dump(session);
  BreakAndEnd(session);
}

void CtrlZSuspendsAndTheScreenComesBack(ProgramSession& session) {
  SuspendsAndTheScreenComesBack(session, [](ProgramSession& s) { s.Type("\x1a"); });
}

// A stop signal from outside is taken as Ctrl+Z is.
std::function<void(ProgramSession&)> StopSignalSuspends(int signal_number) {
  return [signal_number](ProgramSession& session) {
    SuspendsAndTheScreenComesBack(session,
                                  [signal_number](ProgramSession& s) { s.Signal(signal_number); });
  };
}

std::string PrinterPath() {
  return ::testing::TempDir() + "digipat_printer_" + std::to_string(getpid()) + ".txt";
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Ctrl+P switches echo on at the prompt: the accepted line and what the
// line input writes after it are appended to the file; a second Ctrl+P
// switches it off; the break report is never echoed.
void CtrlPEchoesToThePrinterFile(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type("\x10");
  session.Type("abc\r");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) { return RowStartsWith(vt, 4, "? "); }))
      << Dump(session);
  EXPECT_TRUE(RowStartsWith(session.Screen(), 1, std::string(kSeedPrompt) + "abc "))
      << Dump(session);
  session.Type("\x10");
  session.Type("x");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) { return RowStartsWith(vt, 4, "? x "); }))
      << Dump(session);
  BreakAndEnd(session);
  EXPECT_EQ(FileText(PrinterPath()), "kept\nabc\r\n\r\nRedo from start\r\n? ");
  std::remove(PrinterPath().c_str());
}

void WritePrinterFile() { std::ofstream(PrinterPath(), std::ios::binary) << "kept\n"; }

void FailedPrinterWriteIsADeviceError(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type("\x10");
  session.Type("1\r");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Device I/O error in line 350 of module DIGIPAT  at address ").has_value() &&
           FindRow(vt, "Hit any key to return to system").has_value();
  })) << Dump(session);
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_TRUE(session.TermiosAsBefore());
}

void PrinterFileThatCannotBeOpenedStopsTheStart(ProgramSession& session) {
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_EQ(session.StderrText(),
            "digipat: printer file /nonexistent/printer.txt: No such file or directory\n");
  LeavesTheTerminalAlone(session);
}

void CtrlPWithoutAPrinterIsAnOrdinaryKey(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type(
      "1\x10"
      "2");
  EXPECT_TRUE(ShowsAnswer(session,
                          "1\x10"
                          "2"))
      << Dump(session);
  BreakAndEnd(session);
}

Launch Small(int columns, int rows, std::vector<std::string> args = {}) {
  return Launch{.err = Stream::kPipe, .rows = rows, .columns = columns, .args = std::move(args)};
}

// After the ending the cursor stands at column 1 of a row below all text,
// and standard error tells how much of the screen was shown.
void EndsOnAFreshRowWithTheNotice(ProgramSession& session, int status, std::string_view shown) {
  EXPECT_EQ(session.WaitForExit(), status);
  const VtScreen& vt = session.Screen();
  EXPECT_EQ(vt.Cursor().column, 1) << Dump(session);
  EXPECT_GT(vt.Cursor().row, testing::LowestTextRow(vt)) << Dump(session);
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_TRUE(session.TermiosAsBefore());
  EXPECT_EQ(session.StderrText(),
            "digipat: the screen needs 80 x 25; only " + std::string(shown) + " of it was shown\n");
}

void SmallTerminalNormalEnd(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type("0\r");
  EndsOnAFreshRowWithTheNotice(session, 0, "50 x 8");
}

void SmallTerminalBreakDuringTraining(ProgramSession& session) {
  AwaitTraining(session);
  session.Type("\x03");
  Settle(session);  // the key wait's message is below the part shown
  session.Type("q");
  EndsOnAFreshRowWithTheNotice(session, kInterruptedStatus, "50 x 8");
}

void SmallTerminalBreakAtThePrompt(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type("\x03");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Hit any key").has_value();
  })) << Dump(session);
  session.Type("q");
  EndsOnAFreshRowWithTheNotice(session, kInterruptedStatus, "60 x 20");
}

// The typed line runs out of the terminal's columns and comes back on the
// next row: the cursor shows wherever its cell is on the terminal.
void SmallTerminalCursorShowsWhereItsCellIs(ProgramSession& session) {
  AwaitPrompt(session);
  session.Type(Digits(21));  // up to column 59
  EXPECT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return vt.CursorVisible() && vt.Cursor().row == 1 && vt.Cursor().column == 60;
  })) << Dump(session);
  session.Type(Digits(10));  // past the terminal's last column
  EXPECT_TRUE(session.WaitFor([](const VtScreen& vt) { return !vt.CursorVisible(); }));
  session.Type(Digits(14));  // 45 typed: the line goes on at row 2, column 4
  EXPECT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return vt.CursorVisible() && vt.Cursor().row == 2 && vt.Cursor().column == 4;
  })) << Dump(session);
  session.Type("\x1b[H");  // Home: back to row 1, column 39
  EXPECT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return vt.CursorVisible() && vt.Cursor().row == 1 && vt.Cursor().column == 39;
  })) << Dump(session);
  session.Type("\x03");
  Settle(session);
  session.Type("q");
  EndsOnAFreshRowWithTheNotice(session, kInterruptedStatus, "60 x 20");
}

// What reaches a terminal: only the sequences its description has, and the
// normal text in its own colours.

void AwaitPromptText(ProgramSession& session) {
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) { return RowStartsWith(vt, 1, kSeedPrompt); }))
      << Dump(session);
  ASSERT_TRUE(session.WaitForQuiet(300ms, 10s));
}

void ExpectNoCursorSequences(const std::string& output) {
  for (const char* sequence : {"\x1b[0 q", "\x1b[2 q", "\x1b[4 q", "\x1b[?25l", "\x1b[?25h"}) {
    EXPECT_EQ(output.find(sequence), std::string::npos) << ::testing::PrintToString(sequence);
  }
}

// A vt100 has neither cursor shapes nor cursor hiding nor colours.
void Vt100GetsNoCursorShapesHidingOrColours(ProgramSession& session) {
  AwaitPromptText(session);
  session.Type("0\r");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Neuron #  1 ").has_value();
  })) << Dump(session);
  BreakAndEnd(session);
  ExpectNoCursorSequences(session.Output());
  EXPECT_EQ(ColourParameters(session.Output()), std::vector<int>{});
}

// Every cell of the screen in the terminal's own colours.
void ExpectOwnColours(const VtScreen& vt) {
  for (int row = 1; row <= vt.Rows(); ++row) {
    for (int column = 1; column <= vt.Columns(); ++column) {
      ASSERT_EQ(vt.ForegroundAt(row, column), -1) << row << "," << column;
      ASSERT_EQ(vt.BackgroundAt(row, column), -1) << row << "," << column;
    }
  }
}

// The program's text is light grey on black, the normal attribute: drawn in
// the terminal's own colours, nothing of a colour left for the shell's text.
void NormalTextIsInTheTerminalsOwnColours(ProgramSession& session) {
  AwaitTraining(session);
  ExpectOwnColours(session.Screen());
  BreakAndEnd(session);
  EXPECT_EQ(session.Output().find("37;40"), std::string::npos);
  EXPECT_EQ(ColourParameters(session.Output()), std::vector<int>{});
  session.ShowOnTerminal("shell$ ls\r\n");
  ExpectOwnColours(session.Screen());
}

void NoColorGetsNoColourSequences(ProgramSession& session) {
  AwaitTraining(session);
  BreakAndEnd(session);
  EXPECT_EQ(ColourParameters(session.Output()), std::vector<int>{});
}

// TERM names no terminfo entry: the ANSI sequences, cursor shapes included,
// but no synchronized output, which a terminal of unknown kind may not take.
void TermWithoutAnEntryGetsTheAnsiSequences(ProgramSession& session) {
  AwaitPrompt(session);
  BreakAndEnd(session);
  EXPECT_NE(session.Output().find("\x1b[4 q"), std::string::npos);
  EXPECT_NE(session.Output().find("\x1b[0 q"), std::string::npos);  // shape reset at the end
  EXPECT_EQ(session.Output().find("\x1b[?2026"), std::string::npos);
}

// One of the tests' own terminal entries, compiled before the run.
Launch WithTestEntry(const char* term) {
  return Launch{.term = term, .environment = {"TERMINFO=" + testing::TestTerminfoFolder()}};
}

void CompileEntries() { ASSERT_TRUE(testing::CompileTestEntries()) << "tic failed"; }

// The whole screen, drawn by the ANSI sequences, synchronized or not.
void ExpectFullScreen(ProgramSession& session) {
  AwaitPromptText(session);
  session.Type("0\r");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Neuron #  1 ").has_value() && FindRow(vt, "Pass number ").has_value();
  })) << Dump(session);
  BreakAndEnd(session);
  EXPECT_NE(session.Output().find("\x1b[2J"), std::string::npos);
}

// A cursor shape or synchronized output whose parameter is a string is left
// out; the run goes on without it and ends as any break does.
void StringParametersAreLeftOut(ProgramSession& session) {
  ExpectFullScreen(session);
  EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
  const std::string& output = session.Output();
  for (const char* sequence : {"\x1b[0 q", "\x1b[2 q", "\x1b[4 q", "\x1b[?2026"}) {
    EXPECT_EQ(output.find(sequence), std::string::npos) << ::testing::PrintToString(sequence);
  }
  EXPECT_EQ(output.find(" q"), std::string::npos) << "a shape sequence";
  EXPECT_NE(output.find("\x1b[?25l"), std::string::npos);  // what takes no parameter stays
}

// Synchronized output, one block per frame, where the terminal is known to
// take it or its entry names it.
void FramesAreSynchronized(ProgramSession& session) {
  ExpectFullScreen(session);
  const std::size_t begun = Count(session.Output(), "\x1b[?2026h");
  EXPECT_GT(begun, 0U);
  EXPECT_GE(Count(session.Output(), "\x1b[?2026l"), begun);
}

void FramesAreNotSynchronized(ProgramSession& session) {
  ExpectFullScreen(session);
  EXPECT_NE(session.Output().find("\x1b[4 q"), std::string::npos);
  EXPECT_EQ(session.Output().find("\x1b[?2026"), std::string::npos);
}

// A dumb terminal echoes the typed line itself and turns each line feed into
// CR LF: the program writes neither the line again nor a second CR.
void DumbTerminalShowsTheTypedLineOnce(ProgramSession& session) {
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) { return RowStartsWith(vt, 1, kSeedPrompt); }))
      << Dump(session);
  session.Type("abc\r");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Redo from start").has_value();
  })) << Dump(session);
  session.Type("7\r");
  ASSERT_TRUE(session.WaitFor([&](const VtScreen&) {
    return session.Output().find("Pass number  2 ") != std::string::npos;
  })) << Dump(session);
  session.Type("\x03");
  EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
  const std::string& output = session.Output();
  EXPECT_TRUE(output.starts_with(std::string(kSeedPrompt) +
                                 "abc\r\n\r\nRedo from start\r\n? 7\r\nNeuron #  1 "))
      << ::testing::PrintToString(output.substr(0, 160));
  EXPECT_EQ(Count(output, "abc"), 1U);
  EXPECT_EQ(Count(output, "\r\r"), 0U);
  EXPECT_EQ(Count(output, "\n"), Count(output, "\r\n"));
  EXPECT_GT(Count(output, "\r\n"), 20U);
  EXPECT_TRUE(session.TermiosAsBefore());
}

std::string StreamFilePath() {
  return ::testing::TempDir() + "digipat_stream_" + std::to_string(getpid()) + ".txt";
}

// Typed on a dumb terminal, written to a file: the file gets the whole
// stream, the typed line and its CR LF included; the terminal only its echo.
void DumbTerminalWithOutputToAFileKeepsTheLine(ProgramSession& session) {
  const std::string prompt(kSeedPrompt);
  ASSERT_TRUE(session.WaitFor([&](const VtScreen&) {
    return FileText(StreamFilePath()) == prompt;
  })) << FileText(StreamFilePath());
  session.Type("abc\r");
  const std::string redo = prompt + "abc\r\n\r\nRedo from start\r\n? ";
  EXPECT_TRUE(session.WaitFor([&](const VtScreen&) { return FileText(StreamFilePath()) == redo; }))
      << ::testing::PrintToString(FileText(StreamFilePath()));
  session.Type("\x03");
  EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
  EXPECT_EQ(FileText(StreamFilePath()), redo);
  EXPECT_EQ(Count(session.Output(), "abc"), 1U) << ::testing::PrintToString(session.Output());
  std::remove(StreamFilePath().c_str());
}

// Keys from a pipe are not echoed by any terminal: the program shows the
// line on the dumb terminal, with line ends as CR LF once.
void DumbTerminalShowsPipedInput(ProgramSession& session) {
  session.Feed("abc\r");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Redo from start").has_value();
  })) << Dump(session);
  session.EndInput();  // "Input past end of file"
  EXPECT_EQ(session.WaitForExit(), kRunErrorStatus);
  EXPECT_TRUE(
      session.Output().starts_with(std::string(kSeedPrompt) + "abc\r\n\r\nRedo from start\r\n? "))
      << ::testing::PrintToString(session.Output());
  EXPECT_EQ(Count(session.Output(), "\r\r"), 0U);
}

// The presentations whose pass line the screen showed after each frame, in
// the order drawn. Every frame is one synchronized-output block, so the
// terminal's states between frames are replayed from the bytes, however the
// test's reads split them. A frame drawn while a pass line was still being
// written may show a smaller character number, never a later presentation.
std::vector<int> PresentationsShown(std::string_view output) {
  constexpr std::string_view kFrameEnd = "\x1b[?2026l";
  VtScreen vt(25, 80);
  std::vector<int> shown;
  for (std::size_t at = output.find(kFrameEnd); at != std::string_view::npos;
       at = output.find(kFrameEnd)) {
    vt.Feed(output.substr(0, at + kFrameEnd.size()));
    output.remove_prefix(at + kFrameEnd.size());
    int pass = 0;
    int character = 0;
    if (std::sscanf(vt.RowText(12).c_str(), "Pass number %d Character number %d", &pass,
                    &character) == 2) {
      shown.push_back((pass - 1) * 10 + character);
    }
  }
  return shown;
}

// At the highest rate that shows every display, each presentation's display
// reaches the terminal whole before the next one begins, however late the
// turns come.
void RateOfSixtyDrawsEveryDisplay(ProgramSession& session) {
  AwaitTraining(session);
  Settle(session, 3s);
  BreakAndEnd(session);
  const std::vector<int> shown = PresentationsShown(session.Output());
  ASSERT_GE(shown.size(), 30U) << "too few displays to judge";
  const int first = *std::min_element(shown.begin(), shown.end());
  const int last = *std::max_element(shown.begin(), shown.end());
  std::vector<int> missing;
  for (int presentation = first; presentation <= last; ++presentation) {
    if (std::find(shown.begin(), shown.end(), presentation) == shown.end()) {
      missing.push_back(presentation);
    }
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " of " << last - first + 1
                               << " displays never drawn, the first presentation "
                               << missing.front();
}

// Resizes the terminal and waits for the full redraw that shows the program
// has taken the new size.
void ResizeAndAwaitRedraw(ProgramSession& session, TextSize size) {
  const std::size_t redraws = Count(session.Output(), "\x1b[2J");
  session.Resize(size.rows, size.columns);
  EXPECT_TRUE(session.WaitFor([&](const VtScreen&) {
    return Count(session.Output(), "\x1b[2J") > redraws;
  })) << "no redraw at "
      << size.columns << " x " << size.rows;
}

// The closing line tells the fewest columns and the fewest rows the terminal
// had at any time of the run, each on its own, not its size at the start;
// `shown` "": the whole screen was shown throughout, and nothing is said.
std::function<void(ProgramSession&)> ResizedMidRun(std::vector<TextSize> sizes, std::string shown) {
  return [sizes = std::move(sizes), shown = std::move(shown)](ProgramSession& session) {
    AwaitTraining(session);
    for (const TextSize size : sizes) ResizeAndAwaitRedraw(session, size);
    BreakAndEnd(session);
    EXPECT_EQ(session.StderrText(), shown.empty() ? std::string()
                                                  : "digipat: the screen needs 80 x 25; only " +
                                                        shown + " of it was shown\n");
  };
}

// Ctrl+Z suspends the job while the terminal takes no output (the keys still
// come in); continued and read again, the run goes on, and an ending signal
// then puts the terminal back.
void CtrlZSuspendsWhileTheTerminalTakesNoOutput(ProgramSession& session) {
  AwaitTraining(session);
  ASSERT_TRUE(session.BackUpTerminal());
  session.Type("\x1a");
  ASSERT_TRUE(session.WaitFor([&](const VtScreen&) { return session.Stopped(); }, 10s))
      << "not stopped";
  EXPECT_TRUE(session.TermiosAsBefore());
  session.Signal(SIGCONT);
  session.ReleaseTerminal();
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Pass number").has_value();
  })) << Dump(session);
  const std::string shown = Dump(session);
  EXPECT_TRUE(session.WaitFor([&](const VtScreen& vt) { return vt.ScreenText() != shown; }))
      << "the run did not go on";
  // Ended from outside, which puts the terminal back as well.
  session.Signal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(session.TermiosAsBefore());
  EXPECT_TRUE(session.Screen().CursorVisible());
}

// A printer behind a pipe whose reader takes nothing.
std::string PrinterFifoPath() {
  return ::testing::TempDir() + "digipat_printer_fifo_" + std::to_string(getpid());
}
int g_fifo_reader = -1;

void MakePrinterFifo() {
  std::remove(PrinterFifoPath().c_str());
  ASSERT_EQ(mkfifo(PrinterFifoPath().c_str(), 0600), 0);
}
void MakePrinterFifoWithAStalledReader() {
  MakePrinterFifo();
  g_fifo_reader = open(PrinterFifoPath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(g_fifo_reader, 0);
}
void RemovePrinterFifo() {
  if (g_fifo_reader >= 0) close(g_fifo_reader);
  g_fifo_reader = -1;
  std::remove(PrinterFifoPath().c_str());
}

void PrinterFifoWithoutAReaderStopsTheStart(ProgramSession& session) {
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_EQ(session.StderrText(),
            "digipat: printer file " + PrinterFifoPath() + ": No such device or address\n");
  LeavesTheTerminalAlone(session);
  RemovePrinterFifo();
}

// Echo on during training until the pipe to the printer is full and its
// write waits; then the break acts all the same.
std::function<void(ProgramSession&)> BreakWhileThePrinterTakesNothing(bool by_signal) {
  return [by_signal](ProgramSession& session) {
    AwaitPrompt(session);
    session.Type("\x10");
    session.Type("0\r");
    constexpr int kNearlyFull = 60 * 1024;
    EXPECT_TRUE(session.WaitFor([](const VtScreen&) {
      int held = 0;
      return ioctl(g_fifo_reader, FIONREAD, &held) == 0 && held >= kNearlyFull;
    })) << "the printer's pipe did not fill";
    Settle(session, 300ms);
    if (by_signal) {
      session.Signal(SIGINT);
    } else {
      session.Type("\x03");
    }
    EXPECT_TRUE(session.WaitFor([](const VtScreen& vt) {
      return FindRow(vt, "*Break*").has_value() &&
             FindRow(vt, "Hit any key to return to system").has_value();
    })) << Dump(session);
    session.Type("q");
    EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
    EXPECT_TRUE(session.TermiosAsBefore());
    RemovePrinterFifo();
  };
}

// Typed bytes that are control codes or beyond ASCII (an 8-bit control, a
// control character) are echoed to a dumb terminal as their glyphs' ASCII
// forms: nothing of the data reaches it as a control byte.
void DumbTerminalShowsDataAsGlyphs(ProgramSession& session) {
  session.Feed(
      "\x9b"
      "1\x01\r");
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) {
    return FindRow(vt, "Redo from start").has_value();
  })) << Dump(session);
  session.EndInput();  // "Input past end of file"
  EXPECT_EQ(session.WaitForExit(), kRunErrorStatus);
  const std::string& out = session.Output();
  EXPECT_TRUE(out.starts_with(std::string(kSeedPrompt) + Cp437Ascii(0x9b) + "1" + Cp437Ascii(0x01) +
                              "\r\n"))
      << ::testing::PrintToString(out);
  EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return (code < 0x20 && code != '\r' && code != '\n') || code >= 0x7F;
  })) << ::testing::PrintToString(out);
}

std::vector<Case> Cases() {
  return {
      {"HelpIsAUsageTextOnStandardOutput", WithArgs({"--help"}, Stream::kPipe),
       HelpIsAUsageTextOnStandardOutput},
      {"VersionIsTheProjectsVersion", WithArgs({"--version"}, Stream::kPipe),
       VersionIsTheProjectsVersion},
      {"UnknownOptionIsRefused", WithArgs({"-x"}), RefusedWith("digipat: invalid option -- 'x'")},
      {"ArgumentIsRefused", WithArgs({"--rate", "9", "12"}),
       RefusedWith("digipat: extra operand '12'")},
      {"RateOutOfRangeIsRefused", WithArgs({"--rate", "100001"}),
       RefusedWith("digipat: invalid rate '100001' (1 to 100000)")},
      {"RateOfTwentyPacesARedirectedRun",
       Launch{.terminal = Terminal::kNone,
              .in = Stream::kPipe,
              .out = Stream::kPipe,
              .err = Stream::kPipe,
              .args = {"--rate", "20"}},
       RateOfTwentyPacesARedirectedRun, true},
      {"RateOfFiveShowsEachDisplayAndKeysAct", WithArgs({"--rate", "5"}),
       RateOfFiveShowsEachDisplayAndKeysAct},
      {"DumbTerminalGetsTheByteStream", WithTerm("dumb"), DumbTerminalGetsTheByteStream, true},
      {"UnsetTermGetsTheByteStream", WithTerm(std::nullopt), DumbTerminalGetsTheByteStream, true},
      {"EmptyTermGetsTheByteStream", WithTerm(""), DumbTerminalGetsTheByteStream, true},
      {"CtrlZSuspendsAndTheScreenComesBack", Launch{.terminal = Terminal::kJob},
       CtrlZSuspendsAndTheScreenComesBack, true},
      {"CtrlPEchoesToThePrinterFile", WithArgs({"--printer", PrinterPath()}),
       CtrlPEchoesToThePrinterFile, false, WritePrinterFile},
      {"FailedPrinterWriteIsADeviceError", WithArgs({"--printer", "/dev/full"}),
       FailedPrinterWriteIsADeviceError},
      {"PrinterFileThatCannotBeOpenedStopsTheStart",
       WithArgs({"--printer", "/nonexistent/printer.txt"}),
       PrinterFileThatCannotBeOpenedStopsTheStart},
      {"CtrlPWithoutAPrinterIsAnOrdinaryKey", Launch{}, CtrlPWithoutAPrinterIsAnOrdinaryKey},
      {"SmallTerminalNormalEnd", Small(50, 8), SmallTerminalNormalEnd},
      {"SmallTerminalBreakDuringTraining", Small(50, 8, {"--rate", "50"}),
       SmallTerminalBreakDuringTraining},
      {"SmallTerminalBreakAtThePrompt", Small(60, 20), SmallTerminalBreakAtThePrompt},
      {"SmallTerminalCursorShowsWhereItsCellIs", Small(60, 20),
       SmallTerminalCursorShowsWhereItsCellIs},
      {"PastedEscErasesTheLine", Launch{}, PastedEscErasesTheLine},
      {"AltKeyIsRefusedWithTheBell", Launch{}, AltKeyIsRefusedWithTheBell},
      {"PasteOfAHundredDigitsIsEnteredWhole", Launch{}, PasteOfAHundredDigitsIsEnteredWhole},
      {"PastePastTheLineLimitIsCutAt255", Launch{}, PastePastTheLineLimitIsCutAt255},
      {"KeysTypedDuringTrainingAreKeptUpTo4096", WithArgs({"--rate", "5"}),
       KeysTypedDuringTrainingAreKeptUpTo4096},
      {"InsDoesNotEndAPause", Launch{}, InsDoesNotEndAPause},
      {"HelpThatCannotBeWrittenIsAWriteError", WithArgs({"--help"}, Stream::kFull),
       HelpThatCannotBeWrittenIsAWriteError},
      {"RefusalOnTheTerminalSendsNoControlBytes", Launch{.args = {"--\x1b[2J"}},
       RefusalOnTheTerminalSendsNoControlBytes},
      // What reaches a terminal.
      {"Vt100GetsNoCursorShapesHidingOrColours", WithTerm("vt100"),
       Vt100GetsNoCursorShapesHidingOrColours},
      {"NormalTextIsInTheTerminalsOwnColours", Launch{}, NormalTextIsInTheTerminalsOwnColours},
      {"NoColorGetsNoColourSequences", Launch{.environment = {"NO_COLOR=1"}},
       NoColorGetsNoColourSequences},
      {"TermWithoutAnEntryGetsTheAnsiSequences", WithTerm("no-such-terminal-anywhere"),
       TermWithoutAnEntryGetsTheAnsiSequences},
      {"ShapeOfAStringParameterIsLeftOut", WithTestEntry("digipat-string-shape"),
       StringParametersAreLeftOut, false, CompileEntries},
      {"ShapeOfAStringsLengthIsLeftOut", WithTestEntry("digipat-length-shape"),
       StringParametersAreLeftOut, false, CompileEntries},
      {"SyncOfAStringParameterIsLeftOut", WithTestEntry("digipat-string-sync"),
       StringParametersAreLeftOut, false, CompileEntries},
      {"Vt52EntryGetsTheByteStream", WithTestEntry("digipat-vt52"), DumbTerminalGetsTheByteStream,
       true, CompileEntries},
      {"Vt52GetsTheByteStream", WithTerm("vt52"), DumbTerminalGetsTheByteStream, true},
      {"XtermIsSynchronized", Launch{}, FramesAreSynchronized},
      {"EntryThatNamesSyncIsSynchronized", WithTestEntry("digipat-sync"), FramesAreSynchronized,
       false, CompileEntries},
      {"AnsiTerminalOfNoKnownFamilyIsNotSynchronized", WithTestEntry("digipat-ansi"),
       FramesAreNotSynchronized, false, CompileEntries},
      {"DumbTerminalShowsTheTypedLineOnce", WithTerm("dumb"), DumbTerminalShowsTheTypedLineOnce,
       true},
      {"DumbTerminalWithOutputToAFileKeepsTheLine",
       Launch{.out = Stream::kFile, .file = StreamFilePath(), .term = "dumb"},
       DumbTerminalWithOutputToAFileKeepsTheLine, true},
      {"DumbTerminalShowsPipedInput", Launch{.in = Stream::kPipe, .term = "dumb"},
       DumbTerminalShowsPipedInput},
      {"DumbTerminalShowsDataAsGlyphs",
       Launch{.in = Stream::kPipe, .term = "dumb", .environment = {"LC_ALL=C"}},
       DumbTerminalShowsDataAsGlyphs},
      // Paced displays, and a terminal resized mid-run.
      {"RateOfSixtyDrawsEveryDisplay", WithArgs({"--rate", "60"}), RateOfSixtyDrawsEveryDisplay},
      {"ShrunkAndGrownBackReportsTheSmallestSize", Small(80, 25, {"--rate", "50"}),
       ResizedMidRun({{60, 20}, {80, 25}}, "60 x 20"), true},
      {"FewestColumnsAndFewestRowsAreEachReported", Small(70, 25, {"--rate", "50"}),
       ResizedMidRun({{90, 12}, {100, 30}}, "70 x 12"), true},
      {"GrownFromFullSizeReportsNothing", Small(80, 25, {"--rate", "50"}),
       ResizedMidRun({{100, 30}}, ""), true},
      {"CtrlZSuspendsWhileTheTerminalTakesNoOutput",
       Launch{.terminal = Terminal::kJob, .args = {"--rate", "20"}},
       CtrlZSuspendsWhileTheTerminalTakesNoOutput, true},
      {"PrinterFifoWithoutAReaderStopsTheStart", WithArgs({"--printer", PrinterFifoPath()}),
       PrinterFifoWithoutAReaderStopsTheStart, false, MakePrinterFifo},
      {"BreakKeyWhileThePrinterTakesNothing", WithArgs({"--printer", PrinterFifoPath()}),
       BreakWhileThePrinterTakesNothing(false), false, MakePrinterFifoWithAStalledReader},
      {"InterruptSignalWhileThePrinterTakesNothing", WithArgs({"--printer", PrinterFifoPath()}),
       BreakWhileThePrinterTakesNothing(true), true, MakePrinterFifoWithAStalledReader},
      {"SigTTINSuspendsAndTheScreenComesBack", Launch{.terminal = Terminal::kJob},
       StopSignalSuspends(SIGTTIN), true},
      {"SigTTOUSuspendsAndTheScreenComesBack", Launch{.terminal = Terminal::kJob},
       StopSignalSuspends(SIGTTOU), true},
  };
}

class Manners : public ::testing::TestWithParam<Case> {};

TEST_P(Manners, Holds) {
  if (GetParam().signals && testing::kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  GetParam().before();
  ProgramSession session(kProgramPath, GetParam().launch);
  ASSERT_SESSION_STARTED(session);
  GetParam().script(session);
}

INSTANTIATE_TEST_SUITE_P(Terminal, Manners, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace digipat
