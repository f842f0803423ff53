// The trace and weights files beside another process: a pipe that takes
// nothing or has no reader, a file emptied from outside mid-run, a run ended
// by a signal.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program_session.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "digipat_trace_" + name + "_" + std::to_string(getpid());
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long FileSize(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

Launch Headless(std::vector<std::string> args) {
  return Launch{.terminal = Terminal::kNone,
                .in = Stream::kPipe,
                .out = Stream::kPipe,
                .err = Stream::kPipe,
                .limits = {{RLIMIT_CORE, 0}},
                .args = std::move(args)};
}

// Sends `signal_number` once the run has shown 500 presentations; false when
// it never got so far.
bool SignalledMidRun(ProgramSession& session, int signal_number) {
  if (!session.WaitFor(
          [&](const VtScreen&) { return Count(session.StdoutText(), "Pass number") >= 500; })) {
    return false;
  }
  session.Signal(signal_number);
  return true;
}

// The whole trace of the seed-0 run, as an untouched run writes it.
const std::string& SeedZeroTrace() {
  static const std::string kTrace = [] {
    const std::string path = TempPath("reference");
    ProgramSession session(kProgramPath, Headless({"--seed", "0", "--trace", path}));
    session.EndInput();
    EXPECT_EQ(session.WaitForExit(60s), 0) << session.StderrText();
    std::string bytes = ReadWhole(path);
    std::remove(path.c_str());
    return bytes;
  }();
  return kTrace;
}

// A pipe in place of the trace file; removed with the fixture.
class TraceFifo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove(path_.c_str());
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  }
  void TearDown() override {
    if (reader_ >= 0) close(reader_);
    std::remove(path_.c_str());
  }
  // A reader that holds the pipe open and takes nothing.
  void OpenStalledReader() {
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader_, 0);
  }
  int Held() const {
    int held = 0;
    return ioctl(reader_, FIONREAD, &held) == 0 ? held : 0;
  }

  std::string path_ = TempPath("fifo");
  int reader_ = -1;
};

TEST_F(TraceFifo, WithoutAReaderStopsTheStart) {
  ProgramSession session(kProgramPath, Headless({"--seed", "0", "--trace", path_}));
  session.EndInput();
  EXPECT_EQ(session.WaitForExit(), kRunErrorStatus) << "the start waited for a reader";
  EXPECT_EQ(session.StderrText(), "digipat: trace file " + path_ + ": No such device or address\n");
  EXPECT_EQ(session.StdoutText(), "");
}

// Training until the pipe is full and the trace's write waits; a break, by
// the key or by SIGINT, then ends the run with its report and status.
TEST_F(TraceFifo, BreakEndsARunWhoseTraceTakesNothing) {
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGINT" : "Ctrl+C");
    if (by_signal && kSignalsMayBeLost) continue;
    if (reader_ >= 0) close(reader_);
    OpenStalledReader();
    ProgramSession session(kProgramPath,
                           Launch{.args = {"--seed", "0", "--rate", "100000", "--trace", path_}});
    if (session.NoPseudoTerminal()) GTEST_SKIP() << "no pseudo-terminal";
    constexpr int kNearlyFull = 60 * 1024;
    ASSERT_TRUE(session.WaitFor([&](const VtScreen&) { return Held() >= kNearlyFull; }))
        << "the trace's pipe did not fill";
    session.WaitForQuiet(300ms, 5s);
    if (by_signal) {
      session.Signal(SIGINT);
    } else {
      session.Type("\x03");
    }
    EXPECT_TRUE(session.WaitFor([](const VtScreen& vt) {
      return FindRow(vt, "*Break*").has_value() &&
             FindRow(vt, "Hit any key to return to system").has_value();
    })) << "the break did nothing";
    session.Type("q");
    EXPECT_EQ(session.WaitForExit(), kInterruptedStatus);
    EXPECT_TRUE(session.TermiosAsBefore());
    EXPECT_EQ(session.StderrText(), "");
  }
}

// Emptied from outside mid-run (a log rotation's copy and truncate), the
// trace goes on from the file's new start: no hole of NUL bytes, and what it
// holds is the end of the whole trace, from a line's start.
TEST(TraceFile, EmptiedMidRunGoesOnWithoutAHole) {
  const std::string& whole = SeedZeroTrace();
  const std::string path = TempPath("emptied");
  ProgramSession session(kProgramPath,
                         Headless({"--seed", "0", "--rate", "3000", "--trace", path}));
  session.EndInput();
  ASSERT_TRUE(session.WaitFor([&](const VtScreen&) { return FileSize(path) > 100'000; }))
      << "the trace did not grow";
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  EXPECT_EQ(session.WaitForExit(60s), 0) << session.StderrText();
  const std::string kept = ReadWhole(path);
  std::remove(path.c_str());
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\0'), 0) << "a hole at the front";
  ASSERT_FALSE(kept.empty());
  ASSERT_LT(kept.size(), whole.size());
  EXPECT_TRUE(whole.ends_with(kept)) << "not the whole trace's end";
  EXPECT_EQ(whole[whole.size() - kept.size() - 1], '\n') << "not from a line's start";
}

// An ending signal mid-run: the trace holds a line for every presentation
// that the stream shows (but the last, for a signal between the display and
// its line; the stream's own buffer may hold back a few that the trace has),
// each whole and as the untouched run wrote it.
TEST(TraceFile, EndingSignalWritesOutItsWholeLines) {
  if (kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  const std::string& whole = SeedZeroTrace();
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sigabbrev_np(signal_number));
    const std::string path = TempPath("ended");
    ProgramSession session(kProgramPath,
                           Headless({"--seed", "0", "--rate", "2000", "--trace", path}));
    ASSERT_TRUE(SignalledMidRun(session, signal_number)) << "the run did not get going";
    EXPECT_EQ(session.WaitForExit(), 128 + signal_number);
    EXPECT_EQ(session.TermSignal(), signal_number);
    const std::string kept = ReadWhole(path);
    std::remove(path.c_str());
    const auto shown = static_cast<long>(Count(session.StdoutText(), "Pass number"));
    const long traced = std::count(kept.begin(), kept.end(), '\n') - 1;
    EXPECT_GE(traced, shown - 1) << "the trace lost its tail";
    EXPECT_TRUE(kept.ends_with('\n')) << "a part of a line at the end";
    EXPECT_TRUE(whole.starts_with(kept)) << "not the whole trace's start";
  }
}

// SIGTERM at full speed, just after one of the trace's writes, while the next
// lines are being added: what the file holds is always the whole trace's
// start, whole lines only, and more than was written before the signal.
TEST(TraceFile, EndingSignalAtFullSpeedLeavesWholeLines) {
  if (kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  const std::string& whole = SeedZeroTrace();
  for (const long written : {1L, 3L, 6L, 12L, 20L}) {
    const long at_least = written * 64 * 1024;
    SCOPED_TRACE(at_least);
    const std::string path = TempPath("fast");
    ProgramSession session(kProgramPath, Headless({"--seed", "0", "--trace", path}));
    ASSERT_TRUE(session.WaitFor([&](const VtScreen&) { return FileSize(path) >= at_least; }, 60s));
    session.Signal(SIGTERM);
    const std::optional<int> status = session.WaitForExit();
    const std::string kept = ReadWhole(path);
    std::remove(path.c_str());
    if (status == 0) continue;  // the run was over before the signal came
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_GE(static_cast<long>(kept.size()), at_least);
    EXPECT_TRUE(kept.ends_with('\n')) << "a part of a line at the end";
    EXPECT_TRUE(whole.starts_with(kept)) << "not the whole trace's start";
  }
}

// The weights file of a run ended mid-run: by an ending signal, the start's
// rows whole and nothing after them; by a break, the start's rows and those
// of the last pass completed, the pass before the one the stream shows last
// (or that one, when its tenth presentation was shown).
TEST(WeightsFile, EndingsMidRunKeepTheStartAndTheLastCompletedPass) {
  if (kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sigabbrev_np(signal_number));
    const std::string path = TempPath("weights");
    ProgramSession session(kProgramPath,
                           Headless({"--seed", "0", "--rate", "2000", "--weights", path}));
    ASSERT_TRUE(SignalledMidRun(session, signal_number)) << "the run did not get going";
    EXPECT_EQ(session.WaitForExit(), 128 + signal_number);
    std::istringstream kept(ReadWhole(path));
    std::remove(path.c_str());
    std::vector<std::string> rows;
    for (std::string row; std::getline(kept, row);) rows.push_back(row);
    ASSERT_GE(rows.size(), 652U);
    EXPECT_EQ(rows[0], "pass,layer,from,to,weight");
    EXPECT_EQ(rows[1], "0,input,1,1,0.6603532");
    EXPECT_TRUE(rows[651].starts_with("0,output,21,10,")) << rows[651];
    if (signal_number == SIGTERM) {
      EXPECT_EQ(rows.size(), 652U) << "rows after the start's";
      continue;
    }
    ASSERT_EQ(rows.size(), 1303U);
    const std::string out = session.StdoutText();
    const std::size_t last = out.rfind("Pass number");
    ASSERT_NE(last, std::string::npos);
    std::istringstream pass_line(out.substr(last + 11));
    std::string word;
    int pass = 0;
    int character = 0;
    pass_line >> pass >> word >> word >> character;
    const int completed = std::stoi(rows[652].substr(0, rows[652].find(',')));
    EXPECT_TRUE(completed == pass - 1 || (character == 10 && completed == pass))
        << "pass " << completed << " written, pass " << pass << " character " << character
        << " shown last";
    EXPECT_TRUE(rows[652].starts_with(std::to_string(completed) + ",input,1,1,")) << rows[652];
    EXPECT_TRUE(rows[1302].starts_with(std::to_string(completed) + ",output,21,10,")) << rows[1302];
  }
}

}  // namespace
}  // namespace digipat
