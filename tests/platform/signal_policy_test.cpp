// The stop handler's window: a continue that comes after the stop signal but
// before the stop takes effect leaves the process running.
#include "platform/signal_policy.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "program_session.hpp"
#include "runtime/key_events.hpp"

namespace digipat {
namespace {

// Sent from inside the stop handler, before the handler has done anything:
// the continue is blocked there and pending, as one that comes from outside
// at that moment would be.
void ContinueAtOnce() noexcept { kill(getpid(), SIGCONT); }

struct StopOutcome {
  bool stopped = false;         // seen stopped at least once
  bool exited_cleanly = false;  // ended by _exit(0), not by a signal
};

constexpr auto kChildDeadline = std::chrono::seconds(10);

// Waits for `child` to stop or end; a stopped child is continued and waited
// for again. A child still there at the deadline is killed.
StopOutcome Follow(pid_t child) {
  StopOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG | WUNTRACED);
    if (ended == child && WIFSTOPPED(status)) {
      outcome.stopped = true;
      kill(child, SIGCONT);
    } else if (ended == child) {
      outcome.exited_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      return outcome;
    } else if (ended < 0) {
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return outcome;
}

// A child, in a process group of its own, installs the run's signal handling
// and raises the stop signal, then exits once the handler is back. Its group
// is not orphaned (its parent, the test, is in another group of the same
// session), so the stop is not discarded for that.
StopOutcome RaiseStopInChild(void (*hook)() noexcept) {
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    setpgid(0, 0);
    static KeyEvents events;
    SetStopHandlerHook(hook);
    InstallSignalHandlers(events, -1);
    raise(SIGTSTP);
    _exit(0);
  }
  return Follow(child);
}

TEST(StopHandler, StopsUntilContinuedAndAContinueInsideItsWindowCancelsTheStop) {
  if (testing::kSignalsMayBeLost) GTEST_SKIP() << "signals may be lost under ThreadSanitizer";
  const struct {
    const char* what;
    void (*hook)() noexcept;
    bool stopped;
  } cases[] = {
      {"no continue: the stop holds until the parent continues it", nullptr, true},
      {"a continue before the stop took effect", ContinueAtOnce, false},
  };
  for (const auto& c : cases) {
    const StopOutcome outcome = RaiseStopInChild(c.hook);
    EXPECT_EQ(outcome.stopped, c.stopped) << c.what;
    EXPECT_TRUE(outcome.exited_cleanly) << c.what;
  }
}

}  // namespace
}  // namespace digipat
