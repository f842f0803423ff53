#pragma once

#include "runtime/key_events.hpp"

namespace digipat {

// Puts the terminal back on every way out. Process-wide: one terminal at most.
//
// At start the terminal's settings are saved; the restoring bytes (cursor
// shown at the program's cursor in the default shape, colours reset,
// synchronized output ended) are kept ready, so that signal handlers can write
// them with write(2) and reset the settings with tcsetattr, nothing else.

// Saves the settings of `tty_fd`; the restoring bytes go to `screen_fd`.
// Returns false when `tty_fd` is not a terminal (then nothing is guarded).
bool GuardTerminal(int screen_fd, int tty_fd);
// Raw input: no echo, no line editing, no signals from keys, no flow control,
// carriage return kept. Output processing is left as it was.
void EnterRawMode();
// Where the cursor is left at restoration (a place on the terminal, from 1).
void SetRestoreCursor(int row, int column);
// Writes the restoring bytes and sets the saved settings back (TCSADRAIN).
// Async-signal-safe; may be called more than once.
void RestoreTerminal() noexcept;

// Installs the signal handling of the run:
// - SIGINT posts a break to `events`; SIGWINCH and SIGCONT ask for a full
//   redraw (SIGCONT also re-enters raw mode); each writes a byte to `wake_fd`.
// - SIGTERM, SIGHUP, SIGQUIT: restore, then die by the signal (status 128+n).
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: restore on an alternate stack,
//   then the default action.
// - SIGTSTP: restore, then stop; SIGPIPE is ignored (writes report EPIPE).
void InstallSignalHandlers(KeyEvents& events, int wake_fd);

// True once after SIGWINCH or SIGCONT.
bool TakeRedrawRequest() noexcept;

}  // namespace digipat
