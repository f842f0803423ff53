// The process's signals and job control: breaks, redraws, stops and continues, ending signals.
#include "platform/signal_policy.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include "platform/guard_state.hpp"
#include "platform/pending_output.hpp"
#include "platform/terminal_guard.hpp"

namespace digipat {

namespace {

using guard::g_state;
using guard::SetUpTerminal;
using guard::Wake;

constexpr std::size_t kAltStackSize = std::size_t{64} * 1024;

// Signals whose default action ends the process, beside the faults and the
// ones handled otherwise (SIGINT, SIGPIPE); the real-time signals come on top.
constexpr auto kEndingSignals = std::to_array<int>({
    SIGTERM,
    SIGHUP,
    SIGQUIT,
    SIGUSR1,
    SIGUSR2,
    SIGALRM,
    SIGVTALRM,
    SIGPROF,
    SIGXCPU,
    SIGXFSZ,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
});
// Stop the process by default: handled so that the terminal is put back
// first, and set up again when the job continues.
constexpr auto kStopSignals = std::to_array<int>({SIGTSTP, SIGTTIN, SIGTTOU});
// Faults, raised by the failing instruction: handled on an alternate stack.
constexpr auto kFaultSignals =
    std::to_array<int>({SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP});

alignas(16) std::array<char, kAltStackSize> g_alt_stack;

void OnInterrupt(int /*signal_number*/) {
  const int saved_errno = errno;
  if (g_state.events != nullptr) g_state.events->PostBreak();
  Wake();
  errno = saved_errno;
}

// The stop signals and SIGCONT: blocked while the terminal is put back for a
// stop or set up again, so that neither cuts the other short.
sigset_t StopSignals() noexcept {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : kStopSignals) sigaddset(&signals, signal_number);
  return signals;
}

sigset_t StopAndContinueSignals() noexcept {
  sigset_t signals = StopSignals();
  sigaddset(&signals, SIGCONT);
  return signals;
}

sigset_t NoSignals() noexcept {
  sigset_t signals;
  sigemptyset(&signals);
  return signals;
}

void SetSignalMask(int how, int signal_number) noexcept {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(how, &only, nullptr);
}

void OnRedraw(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGCONT) {
    g_state.continues.fetch_add(1);
    SetUpTerminal();
  }
  g_state.redraw.store(true);
  Wake();
  errno = saved_errno;
}

void OnFatal(int signal_number) {
  RestoreTerminalForTheEnd();
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered when the handler returns
}

// How long the output files' held lines may take to go out as the process
// ends, on a file that takes nothing.
constexpr int kPendingOutputMs = 1000;

// An ending signal from outside: after the terminal, the output files get
// their whole lines, then the process dies as of any fatal signal.
void OnEnding(int signal_number) {
  RestoreTerminalForTheEnd();
  WriteOutPendingOutput(kPendingOutputMs);
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered when the handler returns
}

void InstallHandler(int signal_number, void (*handler)(int), int flags, const sigset_t& mask);

void (*g_stop_handler_hook)() noexcept = nullptr;

// Runs with the stop signals and SIGCONT blocked. A SIGCONT counts itself in
// its handler; it is let in once the count is taken, so that one that came
// even before this handler's first instruction is seen. The stop is raised
// next and stays pending: a SIGCONT generated after it discards it, and one
// generated before it has changed the count. Either way a continue that
// comes before the stop takes effect is not lost, and no stop follows it. In
// an orphaned process group the stop is discarded and the run goes on at
// once.
void OnStop(int signal_number) {
  const int saved_errno = errno;
  if (g_stop_handler_hook != nullptr) g_stop_handler_hook();
  const unsigned continues = g_state.continues.load();
  SetSignalMask(SIG_UNBLOCK, SIGCONT);
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // pending: the signal is blocked in its handler
  const bool was_wanted = g_state.raw_wanted.load();
  RestoreTerminal();
  g_state.raw_wanted.store(was_wanted);
  if (g_state.continues.load() != continues) {
    // Continued already, before the stop took effect: the stop raised above
    // is dropped, not left to follow the continue.
    signal(signal_number, SIG_IGN);
  } else {
    SetSignalMask(SIG_UNBLOCK, signal_number);  // stops here until SIGCONT
    // Blocked again before the handler is back, so that a burst runs the
    // handler once after another instead of nesting it.
    SetSignalMask(SIG_BLOCK, signal_number);
  }
  InstallHandler(signal_number, OnStop, SA_RESTART, StopAndContinueSignals());
  SetUpTerminal();
  g_state.redraw.store(true);
  Wake();
  errno = saved_errno;
}

void InstallHandler(int signal_number, void (*handler)(int), int flags, const sigset_t& mask) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = mask;
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

bool IgnoredNow(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

// Installs `handler` unless the signal was ignored at start.
void HandleUnlessIgnored(int signal_number, void (*handler)(int), int flags, const sigset_t& mask) {
  if (signal_number <= 0 || signal_number >= NSIG) return;
  g_state.ignored_at_start[static_cast<std::size_t>(signal_number)] = IgnoredNow(signal_number);
  if (g_state.ignored_at_start[static_cast<std::size_t>(signal_number)]) return;
  InstallHandler(signal_number, handler, flags, mask);
}

}  // namespace

void FollowForeground() noexcept {
  if (g_state.raw_active.load() || !g_state.raw_wanted.load()) return;
  const sigset_t stop_and_continue = StopAndContinueSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &stop_and_continue, &previous);
  SetUpTerminal();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void InstallSignalHandlers(KeyEvents& events, int wake_fd) {
  g_state.events = &events;
  g_state.wake_fd = wake_fd;

  stack_t alt_stack{};
  alt_stack.ss_sp = g_alt_stack.data();
  alt_stack.ss_size = g_alt_stack.size();
  sigaltstack(&alt_stack, nullptr);

  sigset_t all;
  sigfillset(&all);  // the restore is not cut short by another signal
  const sigset_t stop_and_continue = StopAndContinueSignals();
  // Not restarted: the signal ends a write that blocks on standard output.
  HandleUnlessIgnored(SIGINT, OnInterrupt, 0, NoSignals());
  HandleUnlessIgnored(SIGWINCH, OnRedraw, SA_RESTART, stop_and_continue);
  HandleUnlessIgnored(SIGCONT, OnRedraw, SA_RESTART, stop_and_continue);
  for (const int signal_number : kStopSignals) {
    HandleUnlessIgnored(signal_number, OnStop, SA_RESTART, stop_and_continue);
  }
  for (const int signal_number : kEndingSignals) {
    HandleUnlessIgnored(signal_number, OnEnding, SA_ONSTACK, all);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    HandleUnlessIgnored(signal_number, OnEnding, SA_ONSTACK, all);
  }
  for (const int signal_number : kFaultSignals) {
    HandleUnlessIgnored(signal_number, OnFatal, SA_ONSTACK | SA_RESETHAND, all);
  }
  g_state.hang_up_handled = !g_state.ignored_at_start[SIGHUP];
  g_state.ignored_at_start[SIGPIPE] = IgnoredNow(SIGPIPE);
  signal(SIGPIPE, SIG_IGN);
}

void SetStopHandlerHook(void (*hook)() noexcept) noexcept { g_stop_handler_hook = hook; }

void SuspendJob() noexcept { kill(0, SIGTSTP); }

bool TakeRedrawRequest() noexcept { return g_state.redraw.exchange(false); }

unsigned ContinueCount() noexcept { return g_state.continues.load(); }

bool HangUpsIgnored() noexcept { return !g_state.hang_up_handled; }

namespace {

std::atomic<bool> g_typed_break{false};

// The program's process group has the foreground of the terminal it runs on
// (false without one, or when that is not its controlling terminal).
bool InTerminalForeground() noexcept {
  if (g_state.tty_fd < 0) return false;
  const pid_t group = tcgetpgrp(g_state.tty_fd);
  return group >= 0 && group == getpgrp();
}

}  // namespace

void NoteTypedBreak() noexcept { g_typed_break.store(true); }

void EndByBreak() {
  if (g_state.ignored_at_start[SIGINT]) return;
  if (g_typed_break.load() && InTerminalForeground()) {
    signal(SIGINT, SIG_DFL);
    SetSignalMask(SIG_UNBLOCK, SIGINT);
    kill(0, SIGINT);  // the program is one of the group: it dies of it here
  }
  EndBySignal(SIGINT);
}

void EndBySignal(int signal_number) {
  if (signal_number <= 0 || signal_number >= NSIG ||
      g_state.ignored_at_start[static_cast<std::size_t>(signal_number)]) {
    return;
  }
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

}  // namespace digipat
