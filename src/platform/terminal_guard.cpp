// Restores the terminal on every way out, signals too.
#include "platform/terminal_guard.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <string_view>

namespace digipat {

namespace {

constexpr std::size_t kAltStackSize = std::size_t{64} * 1024;
// Synchronized output ended, autowrap on, every attribute reset (no colour).
constexpr std::string_view kRestoreHead = "\x1b[?2026l\x1b[?7h\x1b[0m";
// The move below the program's text: "\x1b[" row ";1H\r\n".
constexpr std::size_t kMaxMoveBytes = 2 + 11 + 3 + 2;
// The head, the terminal's own cursor shape, the move and the cursor shown.
constexpr std::size_t kRestoreCapacity =
    kRestoreHead.size() + kMaxCapabilityBytes + kMaxMoveBytes + kMaxCapabilityBytes;
// How long a handler waits for a terminal that takes no more output.
constexpr int kStalledTerminalMs = 1000;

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

struct RestoreBytes {
  std::array<char, kRestoreCapacity> bytes;
  std::size_t length;
};

// A control sequence of the terminal, copied once before any handler runs.
struct Sequence {
  std::array<char, kMaxCapabilityBytes> bytes{};
  std::size_t length = 0;

  void Set(std::string_view text) {
    length = text.size() <= bytes.size() ? text.size() : 0;  // a longer one is left out
    std::memcpy(bytes.data(), text.data(), length);
  }
  std::string_view View() const { return {bytes.data(), length}; }
};

struct GuardState {
  int screen_fd = -1;
  int tty_fd = -1;
  bool guarded = false;
  termios saved{};
  termios raw{};
  Sequence default_cursor;
  Sequence show_cursor;
  // The run uses the terminal in raw mode (from EnterRawMode to the last
  // restore); it is set so only while the program's process group is in the
  // terminal's foreground.
  std::atomic<bool> raw_wanted{false};
  // How many times SIGCONT has come: a stop handler that sees it change
  // knows that its job was continued before it could stop.
  std::atomic<unsigned> continues{0};
  std::atomic<bool> raw_active{false};
  // Two buffers so that a handler always reads a complete one.
  std::array<RestoreBytes, 2> restore{};
  std::atomic<int> current{0};
  KeyEvents* events = nullptr;
  int wake_fd = -1;
  std::atomic<bool> redraw{false};
  std::array<bool, NSIG> ignored_at_start{};
  bool hang_up_handled = false;
};

GuardState g_state;
alignas(16) std::array<char, kAltStackSize> g_alt_stack;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

int ElapsedMs(const timespec& since) noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - since.tv_sec) * 1000 +
                          (now.tv_nsec - since.tv_nsec) / 1'000'000);
}

// Async-signal-safe: retries interrupted and short writes, each after poll()
// says the terminal takes bytes, and gives up what is not out within
// kStalledTerminalMs, so that no signal waits on a terminal that takes no
// output.
void WriteAll(int fd, const char* bytes, std::size_t length) noexcept {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (length > 0) {
    const int left_ms = kStalledTerminalMs - ElapsedMs(start);
    if (left_ms <= 0) return;
    pollfd output{fd, POLLOUT, 0};
    const int ready = poll(&output, 1, left_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void Wake() noexcept {
  if (g_state.wake_fd < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(g_state.wake_fd, &byte, 1);
}

std::size_t AppendNumber(char* out, int value) {
  std::array<char, 12> digits{};
  std::size_t length = 0;
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && length < digits.size());
  for (std::size_t i = 0; i < length; ++i) out[i] = digits[length - 1 - i];
  return length;
}

std::size_t AppendText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

void StoreRestoreBytes(int lowest_text_row, bool move) {
  const int next = 1 - g_state.current.load();
  RestoreBytes& target = g_state.restore[next];
  char* out = target.bytes.data();
  std::size_t length = AppendText(out, kRestoreHead);
  length += AppendText(out + length, g_state.default_cursor.View());
  if (move) {
    // To the lowest text row, then a line break: column 1 of the row below,
    // scrolling when the text reaches the last row.
    length += AppendText(out + length, "\x1b[");
    length += AppendNumber(out + length, lowest_text_row > 0 ? lowest_text_row : 1);
    length += AppendText(out + length, ";1H");
    if (lowest_text_row > 0) length += AppendText(out + length, "\r\n");
  }
  length += AppendText(out + length, g_state.show_cursor.View());
  target.length = length;
  g_state.current.store(next);
}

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

// Another process group has the terminal; a terminal that is not the
// controlling one, or that has gone, has no foreground to leave.
bool InBackground(int fd) noexcept {
  const pid_t group = tcgetpgrp(fd);
  return group >= 0 && group != getpgrp();
}

// Raw mode again, with a full redraw, when the run uses the terminal and is
// in its foreground. With the stop signals and SIGCONT blocked.
void SetUpTerminal() noexcept {
  if (!g_state.raw_wanted.load() || g_state.raw_active.load()) return;
  if (InBackground(g_state.tty_fd)) return;
  g_state.raw_active.store(true);
  // At once, not after the output has drained: it may never drain. The
  // interrupt signal is not restarted.
  while (tcsetattr(g_state.tty_fd, TCSANOW, &g_state.raw) != 0 && errno == EINTR) {
  }
  g_state.redraw.store(true);
  Wake();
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
  RestoreTerminal();
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered when the handler returns
}

void InstallHandler(int signal_number, void (*handler)(int), int flags, const sigset_t& mask);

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

bool GuardTerminal(int screen_fd, int tty_fd, const TerminalCapabilities& capabilities) {
  if (tty_fd < 0) {
    errno = ENOTTY;
    return false;
  }
  if (tcgetattr(tty_fd, &g_state.saved) != 0) return false;
  g_state.default_cursor.Set(capabilities.default_cursor);
  g_state.show_cursor.Set(capabilities.show_cursor);
  g_state.screen_fd = screen_fd;
  g_state.tty_fd = tty_fd;
  g_state.raw = g_state.saved;
  g_state.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                                ICRNL | IXON | IXOFF);
  g_state.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g_state.raw.c_cc[VMIN] = 1;
  g_state.raw.c_cc[VTIME] = 0;
  StoreRestoreBytes(0, false);
  g_state.guarded = true;
  return true;
}

void EnterRawMode() {
  if (!g_state.guarded) return;
  g_state.raw_wanted.store(true);
  FollowForeground();
}

void FollowForeground() noexcept {
  if (g_state.raw_active.load() || !g_state.raw_wanted.load()) return;
  const sigset_t stop_and_continue = StopAndContinueSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &stop_and_continue, &previous);
  SetUpTerminal();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool TerminalSetUp() noexcept { return g_state.raw_active.load(); }

bool AwaitingForeground() noexcept {
  return g_state.raw_wanted.load() && !g_state.raw_active.load() && !InBackground(g_state.tty_fd);
}

bool InTerminalBackground() noexcept { return g_state.guarded && InBackground(g_state.tty_fd); }

void SetRestoreRow(int lowest_text_row) { StoreRestoreBytes(lowest_text_row, true); }

void RestoreTerminal() noexcept {
  const int saved_errno = errno;
  g_state.raw_wanted.store(false);
  if (g_state.guarded && g_state.raw_active.load()) {
    const RestoreBytes& bytes = g_state.restore[g_state.current.load()];
    WriteAll(g_state.screen_fd, bytes.bytes.data(), bytes.length);
    g_state.raw_active.store(false);
    // Not after the output has drained: it may never drain.
    tcsetattr(g_state.tty_fd, TCSANOW, &g_state.saved);
  }
  errno = saved_errno;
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
    HandleUnlessIgnored(signal_number, OnFatal, SA_ONSTACK, all);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    HandleUnlessIgnored(signal_number, OnFatal, SA_ONSTACK, all);
  }
  for (const int signal_number : kFaultSignals) {
    HandleUnlessIgnored(signal_number, OnFatal, SA_ONSTACK | SA_RESETHAND, all);
  }
  g_state.hang_up_handled = !g_state.ignored_at_start[SIGHUP];
  g_state.ignored_at_start[SIGPIPE] = IgnoredNow(SIGPIPE);
  signal(SIGPIPE, SIG_IGN);
}

void SuspendJob() noexcept { kill(0, SIGTSTP); }

bool TakeRedrawRequest() noexcept { return g_state.redraw.exchange(false); }

bool HangUpsIgnored() noexcept { return !g_state.hang_up_handled; }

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
