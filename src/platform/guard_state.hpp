// The state that the terminal's guard and the signal handlers share.
#pragma once

#include <termios.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "runtime/key_events.hpp"
#include "terminal/decimal_text.hpp"
#include "terminal/terminal_capabilities.hpp"

namespace digipat::guard {

// After the end of synchronized output (where the terminal takes it):
// autowrap on, every attribute reset (no colour).
constexpr std::string_view kRestoreHead = "\x1b[?7h\x1b[0m";
// The move below the program's text: "\x1b[" row ";1H\r\n".
constexpr std::size_t kMaxMoveBytes = 2 + kMaxDecimalDigits + 3 + 2;
// The end of synchronized output, the head, the terminal's own cursor shape,
// the move and the cursor shown.
constexpr std::size_t kRestoreCapacity = kMaxCapabilityBytes + kRestoreHead.size() +
                                         kMaxCapabilityBytes + kMaxMoveBytes + kMaxCapabilityBytes;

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

// What the terminal's guard and the signal handlers share. Every field that
// a handler writes while the program's thread reads it is a lock-free atomic.
struct GuardState {
  int screen_fd = -1;
  int tty_fd = -1;
  // For the restore of a process that is about to die: a second descriptor
  // of the screen's, and /dev/null, put over screen_fd first so that what
  // another thread still writes there goes nowhere, never after the restore.
  int last_word_fd = -1;
  int sink_fd = -1;
  bool guarded = false;
  termios saved{};
  termios raw{};
  Sequence end_sync;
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

extern GuardState g_state;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Another process group has the terminal's foreground.
bool InBackground(int fd) noexcept;
// Raw mode again, with a full redraw, when the run uses the terminal and is
// in its foreground. With the stop signals and SIGCONT blocked.
void SetUpTerminal() noexcept;
// A byte to the wake pipe, once the signal handlers have one.
void Wake() noexcept;

}  // namespace digipat::guard
