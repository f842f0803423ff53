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

void OnRedraw(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGCONT) {
    if (g_state.raw_active.load()) tcsetattr(g_state.tty_fd, TCSADRAIN, &g_state.raw);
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

void InstallHandler(int signal_number, void (*handler)(int), int flags, bool block_all);

void OnStop(int /*signal_number*/) {
  const int saved_errno = errno;
  const bool was_raw = g_state.raw_active.load();
  RestoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until SIGCONT
  InstallHandler(SIGTSTP, OnStop, SA_RESTART, false);
  // Continued, or never stopped (an orphaned process group ignores the stop).
  if (was_raw) {
    g_state.raw_active.store(true);
    tcsetattr(g_state.tty_fd, TCSADRAIN, &g_state.raw);
  }
  g_state.redraw.store(true);
  Wake();
  errno = saved_errno;
}

void InstallHandler(int signal_number, void (*handler)(int), int flags, bool block_all) {
  struct sigaction action {};
  action.sa_handler = handler;
  if (block_all) {
    sigfillset(&action.sa_mask);  // the restore is not cut short by another signal
  } else {
    sigemptyset(&action.sa_mask);
  }
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

bool IgnoredNow(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

// Installs `handler` unless the signal was ignored at start.
void HandleUnlessIgnored(int signal_number, void (*handler)(int), int flags, bool block_all) {
  if (signal_number <= 0 || signal_number >= NSIG) return;
  g_state.ignored_at_start[static_cast<std::size_t>(signal_number)] = IgnoredNow(signal_number);
  if (g_state.ignored_at_start[static_cast<std::size_t>(signal_number)]) return;
  InstallHandler(signal_number, handler, flags, block_all);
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
  g_state.raw_active.store(true);
  // The interrupt signal is not restarted, and a drain can take long enough
  // for it to come.
  while (tcsetattr(g_state.tty_fd, TCSADRAIN, &g_state.raw) != 0 && errno == EINTR) {
  }
}

void SetRestoreRow(int lowest_text_row) { StoreRestoreBytes(lowest_text_row, true); }

void RestoreTerminal() noexcept {
  const int saved_errno = errno;
  if (g_state.guarded) {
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

  // Not restarted: the signal ends a write that blocks on standard output.
  HandleUnlessIgnored(SIGINT, OnInterrupt, 0, false);
  HandleUnlessIgnored(SIGWINCH, OnRedraw, SA_RESTART, false);
  HandleUnlessIgnored(SIGCONT, OnRedraw, SA_RESTART, false);
  HandleUnlessIgnored(SIGTSTP, OnStop, SA_RESTART, false);
  for (const int signal_number : kEndingSignals) {
    HandleUnlessIgnored(signal_number, OnFatal, SA_ONSTACK, true);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    HandleUnlessIgnored(signal_number, OnFatal, SA_ONSTACK, true);
  }
  for (const int signal_number : kFaultSignals) {
    HandleUnlessIgnored(signal_number, OnFatal, SA_ONSTACK | SA_RESETHAND, true);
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
