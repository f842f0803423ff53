// Restores the terminal on every way out, from the program or from a signal handler.
#include "platform/terminal_guard.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/full_writes.hpp"
#include "platform/guard_state.hpp"
#include "platform/signal_policy.hpp"
#include "platform/wake_pipe.hpp"

namespace digipat {

namespace guard {

GuardState g_state;

void Wake() noexcept {
  if (g_state.wake_fd >= 0) PostByte(g_state.wake_fd);
}

// A terminal that is not the controlling one, or that has gone, has no
// foreground to leave.
bool InBackground(int fd) noexcept {
  const pid_t group = tcgetpgrp(fd);
  return group >= 0 && group != getpgrp();
}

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

}  // namespace guard

namespace {

using guard::g_state;
using guard::InBackground;
using guard::kRestoreHead;
using guard::RestoreBytes;

// How long a restore waits for a terminal that takes no more output.
constexpr int kStalledTerminalMs = 1000;

std::size_t AppendText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

void StoreRestoreBytes(int lowest_text_row, bool move) {
  const int next = 1 - g_state.current.load();
  RestoreBytes& target = g_state.restore[next];
  char* out = target.bytes.data();
  std::size_t length = AppendText(out, g_state.end_sync.View());
  length += AppendText(out + length, kRestoreHead);
  length += AppendText(out + length, g_state.default_cursor.View());
  if (move) {
    // To the lowest text row, then a line break: column 1 of the row below,
    // scrolling when the text reaches the last row.
    length += AppendText(out + length, "\x1b[");
    length += AppendDecimal(out + length, lowest_text_row > 0 ? lowest_text_row : 1);
    length += AppendText(out + length, ";1H");
    if (lowest_text_row > 0) length += AppendText(out + length, "\r\n");
  }
  length += AppendText(out + length, g_state.show_cursor.View());
  target.length = length;
  g_state.current.store(next);
}

}  // namespace

bool GuardTerminal(int screen_fd, int tty_fd, const TerminalCapabilities& capabilities) {
  if (tty_fd < 0) {
    errno = ENOTTY;
    return false;
  }
  if (tcgetattr(tty_fd, &g_state.saved) != 0) return false;
  g_state.end_sync.Set(capabilities.end_sync);
  g_state.default_cursor.Set(capabilities.default_cursor);
  g_state.show_cursor.Set(capabilities.show_cursor);
  g_state.screen_fd = screen_fd;
  g_state.tty_fd = tty_fd;
  // Without either, the last restore is the ordinary one.
  g_state.last_word_fd = fcntl(screen_fd, F_DUPFD_CLOEXEC, 0);
  g_state.sink_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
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

bool TerminalSetUp() noexcept { return g_state.raw_active.load(); }

bool AwaitingForeground() noexcept {
  return g_state.raw_wanted.load() && !g_state.raw_active.load() && !InBackground(g_state.tty_fd);
}

bool InTerminalBackground() noexcept { return g_state.guarded && InBackground(g_state.tty_fd); }

void SetRestoreRow(int lowest_text_row) { StoreRestoreBytes(lowest_text_row, true); }

namespace {

void RestoreThrough(int screen_fd, int tty_fd) noexcept {
  const int saved_errno = errno;
  g_state.raw_wanted.store(false);
  if (g_state.guarded && g_state.raw_active.load()) {
    const RestoreBytes& bytes = g_state.restore[g_state.current.load()];
    WriteWithinDeadline(screen_fd, std::span(bytes.bytes.data(), bytes.length), kStalledTerminalMs);
    g_state.raw_active.store(false);
    // Not after the output has drained: it may never drain.
    tcsetattr(tty_fd, TCSANOW, &g_state.saved);
  }
  errno = saved_errno;
}

}  // namespace

void RestoreTerminal() noexcept { RestoreThrough(g_state.screen_fd, g_state.tty_fd); }

void RestoreTerminalForTheEnd() noexcept {
  if (!g_state.guarded || g_state.last_word_fd < 0 || g_state.sink_fd < 0) {
    RestoreTerminal();
    return;
  }
  const int saved_errno = errno;
  while (dup2(g_state.sink_fd, g_state.screen_fd) < 0 && errno == EINTR) {
  }
  errno = saved_errno;
  const int tty_fd = g_state.tty_fd == g_state.screen_fd ? g_state.last_word_fd : g_state.tty_fd;
  RestoreThrough(g_state.last_word_fd, tty_fd);
}

}  // namespace digipat
