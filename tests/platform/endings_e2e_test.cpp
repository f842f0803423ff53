// The table of endings from outside, each run on the built program.
//
// Every way a run can end from outside, one row per case: write errors on
// standard output, closed standard descriptors, a terminal that goes away,
// signals, inherited ignored signals, an interrupt while output is blocked,
// failures at start-up. Each row checks the exit status, what went to
// standard output and standard error, and on a terminal the modes and the
// cursor after the ending.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "display_reference.hpp"
#include "platform/program_session.hpp"

namespace digipat {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr std::string_view kEndOfInputReport =
    "Input past end of file in line 350 of module DIGIPAT  at address 1000:00AB";
constexpr auto kDeadline = 20s;
constexpr rlim_t kFileLimit = rlim_t{64} * 1024;

const std::string& WholeRun() {
  static const std::string kStream = testing::SeedZeroStream();
  return kStream;
}

std::string StdoutReport(std::string_view reason) {
  return "digipat: standard output: " + std::string(reason);
}

// What happens during the run.
using Act = std::function<void(ProgramSession&)>;

// The seed can be typed: on a terminal the line editor shows its cursor
// (keys typed before raw mode would echo); otherwise the question has been
// written, or the program has had time to write it.
void AwaitPrompt(ProgramSession& session) {
  if (session.HasTerminal()) {
    session.WaitFor([](const VtScreen& vt) {
      return vt.CursorShapeValue() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
    });
  } else {
    session.WaitForStdout(kSeedPrompt, 2s);
  }
}

// Seed 0 typed (when the keys come from the terminal), then the first
// presentations shown on the screen or written to standard output.
void AwaitTraining(ProgramSession& session, bool type_seed) {
  if (type_seed) {
    AwaitPrompt(session);
    session.Type("0\r");
  }
  session.WaitFor([&](const VtScreen& vt) {
    return FindRow(vt, "Pass number").has_value() ||
           session.StdoutText().find("Pass number") != std::string::npos;
  });
}

Act AtPrompt(const Act& then) {
  return [then](ProgramSession& session) {
    AwaitPrompt(session);
    then(session);
  };
}
Act InTraining(const Act& then, bool type_seed = true) {
  return [then, type_seed](ProgramSession& session) {
    AwaitTraining(session, type_seed);
    then(session);
  };
}
Act Send(int signal_number) {
  return [signal_number](ProgramSession& session) { session.Signal(signal_number); };
}
Act Keys(const std::string& keys) {
  return [keys](ProgramSession& session) { session.Type(keys); };
}
Act HangUp() {
  return [](ProgramSession& session) { session.HangUp(); };
}
Act Wait(std::chrono::milliseconds time) {
  return [time](ProgramSession&) { std::this_thread::sleep_for(time); };
}
Act Both(const Act& first, const Act& second) {
  return [first, second](ProgramSession& session) {
    first(session);
    second(session);
  };
}
// The terminal takes no more output: the test stops reading it and fills
// what its queue holds.
Act BackUp() {
  return [](ProgramSession& session) { ASSERT_TRUE(session.BackUpTerminal()); };
}
Act AfterKeyWait(const Act& then) {
  return [then](ProgramSession& session) {
    session.WaitFor([](const VtScreen& vt) { return FindRow(vt, "Hit any key").has_value(); });
    then(session);
  };
}

enum class StdoutHolds {
  kUnchecked,
  kQuestion,    // exactly the seed question
  kWholeRun,    // the whole byte stream of seed 0
  kStartOfRun,  // a beginning of it
};

struct Expect {
  int status = 0;             // the exit status, or 128 + n after signal n
  int signal = 0;             // the signal the program dies of; 0: it exits
  std::string stderr_text{};  // standard error is a pipe in every row
  StdoutHolds stdout_holds = StdoutHolds::kUnchecked;
  std::string shown{};  // a text the screen shows at the end
  // Terminal modes as before, the cursor visible in the default shape at
  // column 1 below the lowest row of text (not when the terminal went away).
  bool terminal_put_back = true;
  // Only the modes as before: the restoring bytes cannot reach a terminal
  // that takes no output.
  bool modes_put_back = false;
  // The sanitizers' run-time needs descriptors, or a memory layout, of its own.
  bool not_under_sanitizers = false;
};

Expect Exits(int status) { return Expect{.status = status}; }
Expect DiesOf(int signal_number) {
  return Expect{.status = 128 + signal_number, .signal = signal_number};
}

struct EndingCase {
  std::string name;
  Launch launch;
  std::optional<std::string> input;  // for a piped standard input, then its end
  Act act;
  Expect expect;
  bool sends_signals = false;  // to the program, from outside
};

void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.name; }

Expect With(Expect expect, const std::function<void(Expect&)>& change) {
  change(expect);
  return expect;
}

Launch Headless() {
  return Launch{
      .terminal = Terminal::kNone, .in = Stream::kPipe, .out = Stream::kPipe, .err = Stream::kPipe};
}
Launch OnTerminal() { return Launch{.err = Stream::kPipe}; }
template <typename Change>
Launch Changed(Launch launch, Change change) {
  change(launch);
  return launch;
}

std::vector<EndingCase> WriteErrorCases() {
  const Act none = [](ProgramSession&) {};
  return {
      {"HeadlessOutputToDevFull", Changed(Headless(), [](Launch& l) { l.out = Stream::kFull; }),
       "0\r", none,
       With(Exits(1),
            [](Expect& e) { e.stderr_text = StdoutReport("No space left on device") + "\n"; })},
      {"HeadlessOutputClosed", Changed(Headless(), [](Launch& l) { l.out = Stream::kClosed; }),
       "0\r", none,
       With(Exits(1),
            [](Expect& e) { e.stderr_text = StdoutReport("Bad file descriptor") + "\n"; })},
      {"HeadlessOutputOpenedReadOnly",
       Changed(Headless(), [](Launch& l) { l.out = Stream::kReadOnlyNull; }), "0\r", none,
       With(Exits(1),
            [](Expect& e) { e.stderr_text = StdoutReport("Bad file descriptor") + "\n"; })},
      {"HeadlessReaderGoesAway", Changed(Headless(), [](Launch& l) { l.close_stdout_after = 100; }),
       "0\r", none,
       With(DiesOf(SIGPIPE), [](Expect& e) { e.stdout_holds = StdoutHolds::kStartOfRun; })},
      {"HeadlessFileSizeLimitWithTheSignalIgnored",
       Changed(Headless(),
               [](Launch& l) {
                 l.out = Stream::kFile;
                 l.ignored_signals = {SIGXFSZ};
                 l.limits = {{RLIMIT_FSIZE, kFileLimit}};
               }),
       "0\r", none,
       With(Exits(1), [](Expect& e) { e.stderr_text = StdoutReport("File too large") + "\n"; })},
      {"TerminalOutputToDevFull", Changed(OnTerminal(), [](Launch& l) { l.out = Stream::kFull; }),
       std::nullopt, none,
       With(Exits(1),
            [](Expect& e) {
              e.stderr_text = StdoutReport("No space left on device") + "\n";
              e.shown = StdoutReport("No space left on device");
            })},
      {"TerminalReaderGoesAway",
       Changed(OnTerminal(),
               [](Launch& l) {
                 l.out = Stream::kPipe;
                 l.close_stdout_after = 100;
               }),
       std::nullopt, InTraining([](ProgramSession&) {}, true),
       With(DiesOf(SIGPIPE), [](Expect& e) { e.stdout_holds = StdoutHolds::kStartOfRun; })},
      {"TerminalFileSizeLimit",
       Changed(OnTerminal(),
               [](Launch& l) {
                 l.out = Stream::kFile;
                 l.limits = {{RLIMIT_FSIZE, kFileLimit}};
               }),
       std::nullopt, AtPrompt(Keys("0\r")), DiesOf(SIGXFSZ), true},
  };
}

std::vector<EndingCase> ClosedDescriptorCases() {
  const Act none = [](ProgramSession&) {};
  return {
      {"HeadlessInputClosed", Changed(Headless(), [](Launch& l) { l.in = Stream::kClosed; }),
       std::nullopt, none,
       With(Exits(1),
            [](Expect& e) {
              e.stderr_text = std::string(kEndOfInputReport) + "\n";
              e.stdout_holds = StdoutHolds::kQuestion;
            })},
      {"HeadlessInputAndOutputClosed",
       Changed(Headless(),
               [](Launch& l) {
                 l.in = Stream::kClosed;
                 l.out = Stream::kClosed;
               }),
       std::nullopt, none,
       With(Exits(1),
            [](Expect& e) { e.stderr_text = StdoutReport("Bad file descriptor") + "\n"; })},
      {"TerminalInputClosed", Changed(OnTerminal(), [](Launch& l) { l.in = Stream::kClosed; }),
       std::nullopt, none, With(Exits(1), [](Expect& e) { e.shown = kEndOfInputReport; })},
      {"TerminalOutputClosed", Changed(OnTerminal(), [](Launch& l) { l.out = Stream::kClosed; }),
       std::nullopt, none,
       With(Exits(1),
            [](Expect& e) {
              e.stderr_text = StdoutReport("Bad file descriptor") + "\n";
              e.shown = StdoutReport("Bad file descriptor");
            })},
  };
}

// Terminals that go away without a hang-up signal (not the controlling one).
std::vector<EndingCase> VanishedTerminalCases() {
  const Launch unowned =
      Changed(OnTerminal(), [](Launch& l) { l.terminal = Terminal::kNotControlling; });
  const Expect hung_up = With(DiesOf(SIGHUP), [](Expect& e) { e.terminal_put_back = false; });
  return {
      {"VanishedTerminalAtThePrompt", unowned, std::nullopt, AtPrompt(HangUp()), hung_up},
      {"VanishedTerminalDuringTraining", unowned, std::nullopt, InTraining(HangUp()), hung_up},
      {"VanishedTerminalInTheKeyWait", unowned, std::nullopt,
       AtPrompt(Both(Keys("\x03"), AfterKeyWait(HangUp()))), hung_up},
      // With hang-ups ignored the run goes on, and the keyboard reads as ended.
      {"VanishedTerminalWithHangUpsIgnored",
       Changed(OnTerminal(), [](Launch& l) { l.ignored_signals = {SIGHUP}; }), std::nullopt,
       AtPrompt(HangUp()),
       With(Exits(1),
            [](Expect& e) {
              e.stderr_text = std::string(kEndOfInputReport) + "\n";
              e.terminal_put_back = false;
            })},
  };
}

const char* SignalName(int signal_number) {
  if (signal_number == SIGRTMIN) return "RTMIN";
  if (signal_number == SIGRTMAX) return "RTMAX";
  const char* name = sigabbrev_np(signal_number);
  return name != nullptr ? name : "UNKNOWN";
}

// Every signal whose default action ends the process, sent during training.
std::vector<EndingCase> SignalCases() {
  std::vector<EndingCase> cases;
  for (const int signal_number :
       {SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF,
        SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT, SIGSYS,  SIGTRAP,   SIGBUS,
        SIGFPE,  SIGILL,  SIGABRT, SIGSEGV, SIGRTMIN,  SIGRTMAX}) {
    cases.push_back({std::string("Sig") + SignalName(signal_number) + "DuringTraining",
                     OnTerminal(), std::nullopt, InTraining(Send(signal_number)),
                     DiesOf(signal_number), true});
  }
  cases.push_back({"SigTERMAtThePrompt", OnTerminal(), std::nullopt, AtPrompt(Send(SIGTERM)),
                   DiesOf(SIGTERM), true});
  return cases;
}

// The cursor goes below the text after the interrupt key too.
std::vector<EndingCase> InterruptKeyCases() {
  return {
      {"BreakAndTheKeyWait", OnTerminal(), std::nullopt,
       InTraining(Both(Keys("\x03"), AfterKeyWait(Keys("x")))), DiesOf(SIGINT)},
      {"BreakWithOutputRedirected", Changed(OnTerminal(), [](Launch& l) { l.out = Stream::kPipe; }),
       std::nullopt, AtPrompt(Keys("12\x03")),
       With(DiesOf(SIGINT),
            [](Expect& e) {
              e.stdout_holds = StdoutHolds::kQuestion;
              e.shown = "*Break*";
            })},
  };
}

// Signals ignored when the program starts stay ignored.
std::vector<EndingCase> IgnoredSignalCases() {
  std::vector<EndingCase> cases;
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT}) {
    cases.push_back({std::string("HeadlessIgnoring") + SignalName(signal_number),
                     Changed(Headless(), [&](Launch& l) { l.ignored_signals = {signal_number}; }),
                     "0\r", InTraining(Send(signal_number), false),
                     With(Exits(0), [](Expect& e) { e.stdout_holds = StdoutHolds::kWholeRun; })});
  }
  cases.push_back({"TerminalIgnoringINT",
                   Changed(OnTerminal(), [](Launch& l) { l.ignored_signals = {SIGINT}; }),
                   std::nullopt, InTraining(Send(SIGINT)), Exits(0)});
  // As under nohup: the terminal goes away, the run goes on.
  cases.push_back({"TerminalGoesAwayWithHangUpsIgnored",
                   Changed(OnTerminal(),
                           [](Launch& l) {
                             l.in = Stream::kPipe;
                             l.out = Stream::kPipe;
                             l.ignored_signals = {SIGHUP};
                           }),
                   "0\r", InTraining(HangUp(), false), With(Exits(0), [](Expect& e) {
                     e.stdout_holds = StdoutHolds::kWholeRun;
                     e.terminal_put_back = false;
                   })});
  return cases;
}

// A break takes effect while standard output takes nothing more.
std::vector<EndingCase> BlockedOutputCases() {
  return {
      {"HeadlessInterruptWhileOutputBlocks",
       Changed(Headless(), [](Launch& l) { l.read_stdout = false; }), "0\r",
       Both(Wait(300ms), Send(SIGINT)),
       With(DiesOf(SIGINT), [](Expect& e) { e.stderr_text = "*Break*\n"; }), true},
      {"TerminalBreakKeyWhileOutputBlocks",
       Changed(OnTerminal(),
               [](Launch& l) {
                 l.out = Stream::kPipe;
                 l.read_stdout = false;
               }),
       std::nullopt, AtPrompt(Both(Keys("0\r"), Both(Wait(300ms), Keys("\x03")))),
       With(DiesOf(SIGINT), [](Expect& e) { e.shown = "*Break*"; })},
  };
}

std::vector<EndingCase> StartupFailureCases() {
  const Act none = [](ProgramSession&) {};
  return {
      {"NoDescriptorForThePipes",
       Changed(Headless(),
               [](Launch& l) {
                 l.limits = {{RLIMIT_NOFILE, 4}};
               }),
       "0\r", none,
       With(Exits(1),
            [](Expect& e) {
              e.stderr_text = "digipat: cannot create a pipe: Too many open files\n";
              e.not_under_sanitizers = true;
            })},
  };
}

// A terminal that takes no output (a frozen emulator, a stalled link, flow
// control held) still lets every ending signal end the run.
std::vector<EndingCase> StalledTerminalCases() {
  const Launch paced = Changed(OnTerminal(), [](Launch& l) { l.args = {"--rate", "20"}; });
  const Launch redirected = Changed(paced, [](Launch& l) {
    l.in = Stream::kPipe;
    l.out = Stream::kPipe;
  });
  std::vector<EndingCase> cases;
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    cases.push_back(
        {std::string("Sig") + SignalName(signal_number) + "WhileTheTerminalTakesNoOutput", paced,
         std::nullopt, InTraining(Both(BackUp(), Send(signal_number))),
         With(DiesOf(signal_number),
              [](Expect& e) {
                e.terminal_put_back = false;
                e.modes_put_back = true;
              }),
         true});
  }
  // The screen on the terminal, the streams redirected: the same.
  cases.push_back({"SigTERMWhileTheTerminalOfARedirectedRunTakesNoOutput", redirected, "0\r",
                   InTraining(Both(BackUp(), Send(SIGTERM)), false),
                   With(DiesOf(SIGTERM),
                        [](Expect& e) {
                          e.terminal_put_back = false;
                          e.modes_put_back = true;
                          e.stdout_holds = StdoutHolds::kStartOfRun;
                        }),
                   true});
  return cases;
}

constexpr int kBurstLength = 10'000;
constexpr int kBurstSenders = 3;
constexpr rlim_t kSmallStack = rlim_t{512} * 1024;

// `signals` sent in turn, `kBurstLength` times over, as fast as kill goes;
// then the run must still be training with the terminal set up (raw).
Act Burst(std::vector<int> signals) {
  return [signals](ProgramSession& session) {
    std::atomic<int> sending{kBurstSenders};
    std::vector<std::thread> senders;
    senders.reserve(kBurstSenders);
    for (int sender = 0; sender < kBurstSenders; ++sender) {
      senders.emplace_back([&] {
        for (int i = 0; i < kBurstLength; ++i) {
          for (const int signal_number : signals) session.Signal(signal_number);
        }
        sending.fetch_sub(1);
      });
    }
    while (sending.load() > 0) session.Pump(1);  // the terminal keeps taking output
    for (std::thread& sender : senders) sender.join();
    session.Signal(SIGCONT);  // a job that the last stop did stop goes on
    session.WaitFor([](const VtScreen&) { return false; }, 300ms);  // what the burst drew
    const std::string after_burst = session.Screen().ScreenText();
    EXPECT_TRUE(session.WaitFor([&](const VtScreen& vt) {
      return !session.TermiosAsBefore() && vt.ScreenText() != after_burst &&
             FindRow(vt, "Pass number").has_value();
    })) << "not training in raw mode after the burst\n"
        << session.Screen().ScreenText();
  };
}

// Stop signals in bursts: in a session of its own (an orphaned process
// group, where every stop is discarded) and as a job that does stop. Each
// run is then ended by SIGTERM, which puts the terminal back.
std::vector<EndingCase> StopBurstCases() {
  // A small stack (room for reading the terminal description at start), so
  // that handlers nesting for a burst soon overflow it.
  const Launch slow = Changed(OnTerminal(), [](Launch& l) {
    l.args = {"--rate", "50"};
    l.limits = {{RLIMIT_STACK, kSmallStack}};
  });
  const Launch job = Changed(slow, [](Launch& l) { l.terminal = Terminal::kJob; });
  std::vector<EndingCase> cases;
  for (const int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) {
    cases.push_back({std::string("BurstOfSig") + SignalName(signal_number) + "InASessionOfItsOwn",
                     slow, std::nullopt, InTraining(Both(Burst({signal_number}), Send(SIGTERM))),
                     DiesOf(SIGTERM), true});
  }
  cases.push_back({"BurstOfStopsAndContinuesAsAJob", job, std::nullopt,
                   InTraining(Both(Burst({SIGTSTP, SIGCONT, SIGTTOU, SIGCONT}), Send(SIGTERM))),
                   DiesOf(SIGTERM), true});
  // With SIGINT ignored from the start the key still breaks, and the
  // program exits with the status that stands for it.
  cases.push_back({"BreakKeyWithInterruptsIgnored",
                   Changed(OnTerminal(), [](Launch& l) { l.ignored_signals = {SIGINT}; }),
                   std::nullopt, AtPrompt(Both(Keys("\x03"), AfterKeyWait(Keys("x")))),
                   Exits(kInterruptedStatus)});
  return cases;
}

std::vector<EndingCase> AllCases() {
  std::vector<EndingCase> all;
  for (auto part : {WriteErrorCases(), ClosedDescriptorCases(), VanishedTerminalCases(),
                    SignalCases(), InterruptKeyCases(), IgnoredSignalCases(), BlockedOutputCases(),
                    StartupFailureCases(), StalledTerminalCases(), StopBurstCases()}) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

void ExpectStdout(StdoutHolds holds, const std::string& text) {
  switch (holds) {
    case StdoutHolds::kUnchecked:
      return;
    case StdoutHolds::kQuestion:
      EXPECT_EQ(text, kSeedPrompt);
      return;
    case StdoutHolds::kWholeRun:
      EXPECT_EQ(text.size(), WholeRun().size());
      EXPECT_TRUE(text == WholeRun()) << "the byte stream differs";
      return;
    case StdoutHolds::kStartOfRun:
      EXPECT_FALSE(text.empty());
      EXPECT_LT(text.size(), WholeRun().size());
      EXPECT_TRUE(WholeRun().starts_with(text)) << "not the start of the byte stream";
      return;
  }
}

void ExpectTerminalPutBack(const ProgramSession& session) {
  EXPECT_TRUE(session.TermiosAsBefore()) << "terminal modes not restored";
  // Nothing of a frame follows the last restore: no cursor hidden and no
  // synchronized output begun again by a write still under way.
  const std::string& output = session.Output();
  const std::size_t restore = output.rfind("\x1b[?2026l\x1b[?7h\x1b[0m");
  ASSERT_NE(restore, std::string::npos) << "no restore";
  EXPECT_EQ(output.find("\x1b[?25l", restore), std::string::npos) << "cursor hidden after it";
  EXPECT_EQ(output.find("\x1b[?2026h", restore), std::string::npos) << "a frame after it";
  const VtScreen& vt = session.Screen();
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorShapeValue(), VTERM_PROP_CURSORSHAPE_BLOCK) << "cursor shape not reset";
  EXPECT_EQ(vt.Cursor().row, LowestTextRow(vt) + 1) << "cursor not below the text";
  EXPECT_EQ(vt.Cursor().column, 1);
}

class ProgramEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ProgramEnding, EndsAsItShould) {
  const EndingCase& c = GetParam();
#ifdef DIGIPAT_SANITIZED
  if (c.expect.not_under_sanitizers) GTEST_SKIP() << "not with the sanitizers' run-time";
#endif
  if (c.sends_signals && testing::kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  Launch launch = c.launch;
  if (launch.out == Stream::kFile) {
    launch.file = "/tmp/digipat-ending-" + std::to_string(getpid()) + ".out";
  }
  std::optional<int> status;
  {
    ProgramSession session(kProgramPath, launch);
    ASSERT_SESSION_STARTED(session);
    if (c.input) {
      session.Feed(*c.input);
      session.EndInput();
    }
    c.act(session);
    status = session.WaitForExit(kDeadline);
    const std::string screen = session.HasTerminal() ? session.Screen().ScreenText() : "";
    ASSERT_TRUE(status.has_value()) << "no end within the deadline\n" << screen;
    EXPECT_EQ(*status, c.expect.status) << screen << session.StderrText();
    EXPECT_EQ(session.TermSignal(), c.expect.signal);
    EXPECT_EQ(session.StderrText(), c.expect.stderr_text);
    ExpectStdout(c.expect.stdout_holds, session.StdoutText());
    if (!c.expect.shown.empty()) {
      EXPECT_TRUE(FindRow(session.Screen(), c.expect.shown).has_value()) << screen;
    }
    if (session.HasTerminal() && c.expect.terminal_put_back) {
      ExpectTerminalPutBack(session);
    }
    if (session.HasTerminal() && c.expect.modes_put_back) {
      EXPECT_TRUE(session.TermiosAsBefore()) << "terminal modes not restored";
    }
  }
  if (!launch.file.empty()) std::remove(launch.file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Rows, ProgramEnding, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<EndingCase>& row) {
                           return row.param.name;
                         });

// A stop signal puts the terminal back before the stop, with the cursor below
// the text. The session's process group is orphaned, so the stop itself is
// dropped and the run goes on in raw mode.
TEST(ProgramStop, StopSignalLeavesTheCursorBelowTheText) {
  if (testing::kSignalsMayBeLost) GTEST_SKIP() << "signals from outside";
  ProgramSession session(kProgramPath, OnTerminal());
  ASSERT_SESSION_STARTED(session);
  AwaitTraining(session, true);
  const std::size_t before_stop = session.Output().size();
  session.Signal(SIGTSTP);
  const auto restored = [&] {
    // The restore's head: synchronized output ended, autowrap on, attributes reset.
    const std::size_t reset = session.Output().find("\x1b[?2026l\x1b[?7h\x1b[0m", before_stop);
    return reset == std::string::npos ? reset : session.Output().find("\x1b[?25h", reset);
  };
  ASSERT_TRUE(session.WaitFor([&](const VtScreen&) { return restored() != std::string::npos; }))
      << "no restore after the stop";
  const std::string& output = session.Output();
  const std::size_t shown = restored();
  VtScreen replay(25, 80);
  replay.Feed(std::string_view(output).substr(0, shown + 6));
  EXPECT_TRUE(replay.CursorVisible());
  EXPECT_EQ(replay.Cursor().row, LowestTextRow(replay) + 1) << replay.ScreenText();
  EXPECT_EQ(replay.Cursor().column, 1);

  session.Signal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM);
  ExpectTerminalPutBack(session);
}

}  // namespace
}  // namespace digipat
