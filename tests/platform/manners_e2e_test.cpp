// The table of terminal manners, each run on the built program.
//
// How the program behaves as a terminal program, one row per case: its
// options, a dumb terminal, pasted keys, Ctrl+Z, keys during a pause, small
// terminals, a paced run and the printer file. Each row runs the real
// program and checks what it showed and how it ended.

#include <gtest/gtest.h>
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
  EXPECT_TRUE(session.StdoutText().starts_with("Usage: digipat [--rate N] [--printer FILE]\n"))
      << session.StdoutText();
  EXPECT_NE(session.StdoutText().find("--rate N"), std::string::npos);
  EXPECT_EQ(session.StderrText(), "");
  LeavesTheTerminalAlone(session);
}

void VersionIsTheProjectsVersion(ProgramSession& session) {
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.StdoutText(), "digipat " DIGIPAT_VERSION "\n");
  EXPECT_EQ(session.StderrText(), "");
  LeavesTheTerminalAlone(session);
}

std::function<void(ProgramSession&)> RefusedWith(const std::string& line) {
  return [line](ProgramSession& session) {
    EXPECT_EQ(session.WaitForExit(), 2);
    EXPECT_EQ(session.StderrText(), line + "; try 'digipat --help'\n");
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

std::vector<Case> Cases() {
  return {
      {"HelpIsAUsageTextOnStandardOutput", WithArgs({"--help"}, Stream::kPipe),
       HelpIsAUsageTextOnStandardOutput},
      {"VersionIsTheProjectsVersion", WithArgs({"--version"}, Stream::kPipe),
       VersionIsTheProjectsVersion},
      {"UnknownOptionIsRefused", WithArgs({"-x"}), RefusedWith("digipat: unknown option '-x'")},
      {"ArgumentIsRefused", WithArgs({"--rate", "9", "12"}),
       RefusedWith("digipat: unexpected argument '12'")},
      {"RateOutOfRangeIsRefused", WithArgs({"--rate", "100001"}),
       RefusedWith("digipat: --rate takes a number from 1 to 100000")},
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
  ASSERT_TRUE(session.Started());
  GetParam().script(session);
}

INSTANTIATE_TEST_SUITE_P(Terminal, Manners, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace digipat
