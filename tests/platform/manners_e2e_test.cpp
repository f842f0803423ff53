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
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program_session.hpp"

namespace digipat {
namespace {

using testing::FindRow;
using testing::Launch;
using testing::ProgramSession;
using testing::RowStartsWith;
using testing::Stream;
using testing::Terminal;
using testing::VtScreen;
using namespace std::chrono_literals;

constexpr char kBinary[] = DIGIPAT_BINARY_DIR "/digipat";
constexpr std::string_view kPrompt = "Random-number seed (-32768 to 32767)? ";
constexpr int kInterruptedStatus = 130;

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
    return FindRow(vt, "Pass number").has_value();
  })) << Dump(session);
}

bool ShowsAnswer(ProgramSession& session, std::string_view answer) {
  return session.WaitFor([&](const VtScreen& vt) {
    return vt.RowText(1) == std::string(kPrompt) + std::string(answer) +
                                std::string(80 - kPrompt.size() - answer.size(), ' ');
  });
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

std::vector<Case> Cases() {
  return {
      {"PastedEscErasesTheLine", Launch{}, PastedEscErasesTheLine},
      {"AltKeyIsRefusedWithTheBell", Launch{}, AltKeyIsRefusedWithTheBell},
      {"PasteOfAHundredDigitsIsEnteredWhole", Launch{}, PasteOfAHundredDigitsIsEnteredWhole},
      {"PastePastTheLineLimitIsCutAt255", Launch{}, PastePastTheLineLimitIsCutAt255},
      {"InsDoesNotEndAPause", Launch{}, InsDoesNotEndAPause},
  };
}

class Manners : public ::testing::TestWithParam<Case> {};

TEST_P(Manners, Holds) {
  ProgramSession session(kBinary, GetParam().launch);
  ASSERT_TRUE(session.Started());
  GetParam().script(session);
}

INSTANTIATE_TEST_SUITE_P(Terminal, Manners, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace digipat
