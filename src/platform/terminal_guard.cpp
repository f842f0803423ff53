#include "platform/terminal_guard.hpp"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace digipat {

namespace {

constexpr std::size_t kRestoreCapacity = 96;
constexpr std::size_t kAltStackSize = std::size_t{64} * 1024;
constexpr std::string_view kRestoreHead = "\x1b[?2026l\x1b[?7h\x1b[0m\x1b[0 q";
constexpr std::string_view kShowCursor = "\x1b[?25h";

struct RestoreBytes {
  std::array<char, kRestoreCapacity> bytes;
  std::size_t length;
};

struct GuardState {
  int screen_fd = -1;
  int tty_fd = -1;
  bool guarded = false;
  termios saved{};
  termios raw{};
  std::atomic<bool> raw_active{false};
  // Two buffers so that a handler always reads a complete one.
  std::array<RestoreBytes, 2> restore{};
  std::atomic<int> current{0};
  KeyEvents* events = nullptr;
  int wake_fd = -1;
  std::atomic<bool> redraw{false};
};

GuardState g_state;
alignas(16) std::array<char, kAltStackSize> g_alt_stack;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void WriteAll(int fd, const char* bytes, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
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

void OnInterrupt(int /*signal_number*/) {
  const int saved_errno = errno;
  if (g_state.events != nullptr) g_state.events->PostBreak();
  Wake();
  errno = saved_errno;
}

void OnRedraw(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGCONT && g_state.raw_active.load()) {
    tcsetattr(g_state.tty_fd, TCSADRAIN, &g_state.raw);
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

void InstallHandler(int signal_number, void (*handler)(int), int flags);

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
  InstallHandler(SIGTSTP, OnStop, SA_RESTART);
  // Continued, or never stopped (an orphaned process group ignores the stop).
  if (was_raw) {
    g_state.raw_active.store(true);
    tcsetattr(g_state.tty_fd, TCSADRAIN, &g_state.raw);
  }
  g_state.redraw.store(true);
  Wake();
  errno = saved_errno;
}

void InstallHandler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

bool GuardTerminal(int screen_fd, int tty_fd) {
  if (tty_fd < 0 || tcgetattr(tty_fd, &g_state.saved) != 0) return false;
  g_state.screen_fd = screen_fd;
  g_state.tty_fd = tty_fd;
  g_state.raw = g_state.saved;
  g_state.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                                ICRNL | IXON | IXOFF);
  g_state.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g_state.raw.c_cc[VMIN] = 1;
  g_state.raw.c_cc[VTIME] = 0;
  SetRestoreCursor(1, 1);
  g_state.guarded = true;
  return true;
}

void EnterRawMode() {
  if (!g_state.guarded) return;
  g_state.raw_active.store(true);
  tcsetattr(g_state.tty_fd, TCSADRAIN, &g_state.raw);
}

void SetRestoreCursor(int row, int column) {
  const int next = 1 - g_state.current.load();
  RestoreBytes& target = g_state.restore[next];
  std::size_t length = 0;
  std::memcpy(target.bytes.data(), kRestoreHead.data(), kRestoreHead.size());
  length += kRestoreHead.size();
  target.bytes[length++] = '\x1b';
  target.bytes[length++] = '[';
  length += AppendNumber(target.bytes.data() + length, row);
  target.bytes[length++] = ';';
  length += AppendNumber(target.bytes.data() + length, column);
  target.bytes[length++] = 'H';
  std::memcpy(target.bytes.data() + length, kShowCursor.data(), kShowCursor.size());
  length += kShowCursor.size();
  target.length = length;
  g_state.current.store(next);
}

void RestoreTerminal() noexcept {
  if (!g_state.guarded) return;
  const int saved_errno = errno;
  const RestoreBytes& bytes = g_state.restore[g_state.current.load()];
  WriteAll(g_state.screen_fd, bytes.bytes.data(), bytes.length);
  g_state.raw_active.store(false);
  tcsetattr(g_state.tty_fd, TCSADRAIN, &g_state.saved);
  errno = saved_errno;
}

void InstallSignalHandlers(KeyEvents& events, int wake_fd) {
  g_state.events = &events;
  g_state.wake_fd = wake_fd;

  stack_t alt_stack{};
  alt_stack.ss_sp = g_alt_stack.data();
  alt_stack.ss_size = g_alt_stack.size();
  sigaltstack(&alt_stack, nullptr);

  InstallHandler(SIGINT, OnInterrupt, SA_RESTART);
  InstallHandler(SIGWINCH, OnRedraw, SA_RESTART);
  InstallHandler(SIGCONT, OnRedraw, SA_RESTART);
  InstallHandler(SIGTSTP, OnStop, SA_RESTART);
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    InstallHandler(signal_number, OnFatal, 0);
  }
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    InstallHandler(signal_number, OnFatal, SA_ONSTACK | SA_RESETHAND);
  }
  signal(SIGPIPE, SIG_IGN);
}

bool TakeRedrawRequest() noexcept { return g_state.redraw.exchange(false); }

}  // namespace digipat
