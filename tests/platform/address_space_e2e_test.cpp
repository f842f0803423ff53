// A terminal run in a small address space, and a keyboard reader that cannot start.
//
// The keyboard reader's thread has a stack sized for what it does, so that
// a terminal run needs little more address space than a headless one. The
// sanitizers' run-times reserve far more address space of their own: these
// cases run only without them.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/program_session.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr rlim_t kMegabyte = rlim_t{1} << 20;
// About what a headless run needs, and a little more.
constexpr rlim_t kSmallAddressSpace = 10 * kMegabyte;

#ifdef DIGIPAT_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

Launch InAddressSpace(rlim_t bytes) {
  return Launch{.err = Stream::kPipe, .limits = {{RLIMIT_AS, bytes}}};
}

bool AtPrompt(const VtScreen& vt) {
  return vt.CursorShapeValue() == VTERM_PROP_CURSORSHAPE_UNDERLINE && vt.CursorVisible();
}

TEST(AddressSpace, TerminalRunOfASeedFitsInTenMegabytes) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' run-times need more";
  ProgramSession session(kProgramPath, InAddressSpace(kSmallAddressSpace));
  ASSERT_SESSION_STARTED(session);
  session.WaitFor(
      [&](const VtScreen& vt) { return AtPrompt(vt) || !session.StderrText().empty(); });
  ASSERT_EQ(session.StderrText(), "");
  session.Type("0\r");
  EXPECT_EQ(session.WaitForExit(120s), 0) << session.StderrText();
  EXPECT_EQ(session.StderrText(), "");
  EXPECT_TRUE(FindRow(session.Screen(), "Pass number  1000 ").has_value())
      << session.Screen().ScreenText();
  EXPECT_TRUE(session.TermiosAsBefore());
}

// How a run in `bytes` of address space starts: at the prompt (""), or with
// the line on standard error that stopped it.
std::string StartIn(rlim_t bytes) {
  ProgramSession session(kProgramPath, InAddressSpace(bytes));
  if (!session.Started()) return "not started";
  if (session.WaitFor(
          [&](const VtScreen& vt) { return AtPrompt(vt) || !session.StderrText().empty(); })) {
    if (session.StderrText().empty()) return "";
  }
  session.WaitForExit(5s);
  return session.StderrText().empty() ? "no prompt and no report" : session.StderrText();
}

// Just below the address space in which the program reaches its prompt, the
// reader's stack is the first thing that does not fit: its thread cannot
// start, and the start-up failure says so.
TEST(AddressSpace, KeyboardReaderThatCannotStartIsReported) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' run-times need more";
  SKIP_WITHOUT_PSEUDO_TERMINALS();
  constexpr rlim_t kStep = 4096;
  rlim_t low = kMegabyte;  // too small to start at all
  rlim_t high = 64 * kMegabyte;
  ASSERT_EQ(StartIn(high), "");
  while (high - low > kStep) {
    const rlim_t middle = (low + high) / 2 / kStep * kStep;
    (StartIn(middle).empty() ? high : low) = middle;
  }
  // The stack, its guard page and the thread's own data.
  constexpr rlim_t kReaderSpan = rlim_t{128} * 1024;
  std::optional<std::string> report;
  for (rlim_t bytes = high - kStep; bytes + kReaderSpan >= high; bytes -= kStep) {
    const std::string line = StartIn(bytes);
    if (line.starts_with("digipat: cannot start the keyboard reader")) {
      report = line;
      break;
    }
  }
  ASSERT_TRUE(report.has_value()) << "below " << high << " bytes: " << StartIn(high - kStep);
  EXPECT_EQ(*report,
            "digipat: cannot start the keyboard reader: Resource temporarily unavailable\n");
}

}  // namespace
}  // namespace digipat
