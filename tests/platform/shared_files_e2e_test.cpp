// The built program beside a second holder of its files: standard streams, a printer file.
//
// A standard stream's open file description belongs to every process that
// holds it, so the program must leave its status flags alone; a printer file
// written by two programs at once must hold whole lines.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "display_reference.hpp"
#include "platform/program_session.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Whether the test's own descriptor of the shared description has ever been
// seen non-blocking.
class FlagWatch {
 public:
  explicit FlagWatch(int fd) : fd_(fd) {}
  void Look() {
    const int flags = fcntl(fd_, F_GETFL);
    looked_ = looked_ || flags >= 0;
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) seen_non_blocking_ = true;
  }
  bool Looked() const { return looked_; }
  bool SeenNonBlocking() const { return seen_non_blocking_; }

 private:
  int fd_;
  bool looked_ = false;
  bool seen_non_blocking_ = false;
};

// Waits for the end of the run, looking at the flags all the while.
std::optional<int> WaitWatching(ProgramSession& session, FlagWatch& watch) {
  const auto end = ProgramSession::Clock::now() + 60s;
  while (ProgramSession::Clock::now() < end) {
    watch.Look();
    if (const std::optional<int> status = session.WaitForExit(20ms)) return status;
  }
  return std::nullopt;
}

struct SharedCase {
  std::string name;
  Launch launch;
  // Brings the run to the point where it waits (seen with the flags), then
  // lets it go on to its end.
  std::function<void(ProgramSession&)> until_waiting;
  std::function<void(ProgramSession&)> then;
  int status;
  bool sends_signals = false;
};

void PrintTo(const SharedCase& row, std::ostream* out) { *out << row.name; }

Launch HeadlessSharingStdout() {
  return Launch{.terminal = Terminal::kNone,
                .in = Stream::kPipe,
                .out = Stream::kPipe,
                .err = Stream::kPipe,
                .share_stdout_pipe = true};
}

void AwaitQuestion(ProgramSession& session) {
  ASSERT_TRUE(session.WaitForStdout(kSeedPrompt)) << session.StdoutText();
}

void AwaitTerminalQuestion(ProgramSession& session) {
  ASSERT_TRUE(session.WaitFor([](const VtScreen& vt) { return RowStartsWith(vt, 1, kSeedPrompt); }))
      << session.Screen().ScreenText();
}

std::vector<SharedCase> SharedCases() {
  const auto seed_and_end = [](ProgramSession& session) {
    session.Feed("0\r");
    session.EndInput();
  };
  const Launch terminal_sharing_stdout{
      .out = Stream::kPipe, .err = Stream::kPipe, .share_stdout_pipe = true};
  return {
      {"HeadlessRunToItsEnd", HeadlessSharingStdout(), AwaitQuestion, seed_and_end, 0},
      {"HeadlessRunKilled", HeadlessSharingStdout(), AwaitQuestion,
       [](ProgramSession& session) { session.Signal(SIGKILL); }, 128 + SIGKILL, true},
      {"TerminalRunWithStdoutPiped", terminal_sharing_stdout,
       [](ProgramSession& session) { AwaitQuestion(session); },
       [](ProgramSession& session) { session.Type("0\r"); }, 0},
      // The terminal itself is the shared description, as the shell's.
      {"DumbTerminal", Launch{.err = Stream::kPipe, .term = "dumb"}, AwaitTerminalQuestion,
       [](ProgramSession& session) { session.Type("0\r\x03"); }, kInterruptedStatus, true},
  };
}

class SharedStdout : public ::testing::TestWithParam<SharedCase> {};

// The program never makes a description it shares non-blocking: another
// writer on it would fail with EAGAIN, and the flag would outlive a kill.
TEST_P(SharedStdout, StatusFlagsAreLeftAlone) {
  const SharedCase& c = GetParam();
  if (c.sends_signals && testing::kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  ProgramSession session(kProgramPath, c.launch);
  ASSERT_SESSION_STARTED(session);
  FlagWatch watch(session.SharedStdoutWriter());
  c.until_waiting(session);
  watch.Look();
  c.then(session);
  const std::optional<int> status = WaitWatching(session, watch);
  ASSERT_TRUE(status.has_value()) << "no end";
  EXPECT_EQ(*status, c.status) << session.StderrText();
  watch.Look();
  EXPECT_TRUE(watch.Looked());
  EXPECT_FALSE(watch.SeenNonBlocking());
  if (c.status == 0 && c.launch.terminal == Terminal::kNone) {
    EXPECT_TRUE(session.StdoutText() == SeedZeroStream()) << "the byte stream differs";
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, SharedStdout, ::testing::ValuesIn(SharedCases()),
                         [](const ::testing::TestParamInfo<SharedCase>& row) {
                           return row.param.name;
                         });

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Takes `part` from the front of `rest`.
bool Take(std::string_view& rest, std::string_view part) {
  if (!rest.starts_with(part)) return false;
  rest.remove_prefix(part.size());
  return true;
}
// Takes one or more characters of `set` from the front of `rest`.
bool TakeRun(std::string_view& rest, std::string_view set) {
  const std::size_t count = std::min(rest.find_first_not_of(set), rest.size());
  rest.remove_prefix(count);
  return count > 0;
}

constexpr std::string_view kDigits = "0123456789";

// «Neuron #  1  actual = .9157target =  1 »: the move to the target's column
// is not echoed.
bool IsNeuronLine(std::string_view rest) {
  return Take(rest, "Neuron #") && TakeRun(rest, " ") && TakeRun(rest, kDigits) &&
         Take(rest, "  actual = ") &&
         (Take(rest, "1.0000") || (Take(rest, ".") && TakeRun(rest, kDigits))) &&
         Take(rest, "target =") && TakeRun(rest, " ") && TakeRun(rest, "01") && rest == " ";
}

bool IsPassLine(std::string_view rest) {
  return Take(rest, "Pass number") && TakeRun(rest, " ") && TakeRun(rest, kDigits) &&
         TakeRun(rest, " ") && Take(rest, "Character number") && TakeRun(rest, " ") &&
         TakeRun(rest, kDigits) && rest == " ";
}

// A line of the echo: the seed, a neuron line, the blank line or the pass
// line.
bool IsWholeEchoLine(std::string_view line) {
  return line == "0" || line.empty() || IsNeuronLine(line) || IsPassLine(line);
}

// Two runs echo their whole displays to one printer file at the same time:
// nothing is lost, and every line stays whole.
TEST(SharedPrinterFile, TwoRunsInterleaveWholeLines) {
  const std::string path =
      ::testing::TempDir() + "digipat_shared_printer_" + std::to_string(getpid()) + ".txt";
  std::remove(path.c_str());
  constexpr int kRuns = 2;
  std::vector<std::unique_ptr<ProgramSession>> sessions;
  for (int i = 0; i < kRuns; ++i) {
    sessions.push_back(std::make_unique<ProgramSession>(
        kProgramPath, Launch{.err = Stream::kPipe, .args = {"--printer", path}}));
    ASSERT_SESSION_STARTED(*sessions.back());
    ASSERT_TRUE(sessions.back()->WaitFor([](const VtScreen& vt) {
      return vt.CursorShapeValue() == VTERM_PROP_CURSORSHAPE_UNDERLINE && vt.CursorVisible();
    }));
  }
  for (auto& session : sessions) {
    session->Type(
        "\x10"
        "0\r");
  }
  const auto end = ProgramSession::Clock::now() + 120s;
  std::vector<std::optional<int>> statuses(kRuns);
  while (ProgramSession::Clock::now() < end &&
         (!statuses[0].has_value() || !statuses[1].has_value())) {
    for (int i = 0; i < kRuns; ++i) {
      if (!statuses[static_cast<std::size_t>(i)]) {
        statuses[static_cast<std::size_t>(i)] =
            sessions[static_cast<std::size_t>(i)]->WaitForExit(10ms);
      }
    }
  }
  for (const auto& status : statuses) ASSERT_EQ(status, 0);

  const std::string text = FileText(path);
  std::remove(path.c_str());
  // One seed line and 10000 displays of ten neuron lines, a blank line and a
  // pass line, from each run.
  constexpr std::size_t kLinesPerRun = 1 + 10000 * 12;
  EXPECT_EQ(Count(text, "\r\n"), kRuns * kLinesPerRun);
  EXPECT_EQ(Count(text, "Neuron # "), std::size_t{kRuns} * 10000 * 10);
  EXPECT_EQ(Count(text, "Pass number "), std::size_t{kRuns} * 10000);
  std::size_t broken = 0;
  std::string first_broken;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t line_end = text.find("\r\n", start);
    const std::size_t stop = line_end == std::string::npos ? text.size() : line_end;
    const std::string_view line(text.data() + start, stop - start);
    if (!IsWholeEchoLine(line) || line_end == std::string::npos) {
      if (broken++ == 0) first_broken = std::string(line);
    }
    start = stop + 2;
  }
  EXPECT_EQ(broken, 0U) << "first: " << ::testing::PrintToString(first_broken);
}

}  // namespace
}  // namespace digipat
