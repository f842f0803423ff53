// Restores the terminal on every way out, signals too.
#pragma once

#include "runtime/key_events.hpp"
#include "terminal/terminal_capabilities.hpp"

namespace digipat {

// Puts the terminal back on every way out. Process-wide: one terminal at
// most.
//
// At start the terminal's settings are saved; the restoring bytes (cursor
// shown in the default shape below the program's text, colours reset,
// synchronized output ended) are kept ready, so that signal handlers can write
// them with write(2) and reset the settings with tcsetattr, nothing else.

// Saves the settings of `tty_fd`; the restoring bytes go to `screen_fd`, with
// the cursor sequences of `capabilities` (none that the terminal lacks).
// Returns false, with errno set, when they cannot be read.
bool GuardTerminal(int screen_fd, int tty_fd, const TerminalCapabilities& capabilities);
// Raw input: no echo, no line editing, no signals from keys, no flow control,
// carriage return kept. Output processing is left as it was. From here on
// the run uses the terminal, but sets it up (raw mode, drawing, keys) only
// while its process group is in the terminal's foreground: a background job
// leaves the terminal's modes alone.
void EnterRawMode();
// Sets the terminal up, with a full redraw, when the run has come to the
// terminal's foreground since it was last put back (a job brought back with
// no SIGCONT). For the program's thread, which takes the signals.
void FollowForeground() noexcept;
// Whether the terminal is set up now: only then are keys read and frames drawn.
bool TerminalSetUp() noexcept;
// The run waits to set the terminal up, and is in its foreground now.
bool AwaitingForeground() noexcept;
// Another process group than the program's has the terminal's foreground.
bool InTerminalBackground() noexcept;
// The lowest row of the terminal that shows the program's text (0: none).
// The cursor is left at column 1 of the row below it, the terminal scrolling
// when that row is its last; before the first call it is left where it was.
void SetRestoreRow(int lowest_text_row);
// Writes the restoring bytes, giving up after a second on a terminal that
// takes no output, and sets the saved settings back at once (TCSANOW), when
// the terminal is set up; the run uses the terminal no more.
// Async-signal-safe; may be called more than once.
void RestoreTerminal() noexcept;

// Installs the signal handling of the run, for each signal that was not
// ignored when the program started (an ignored one stays ignored):
// - SIGINT posts a break to `events` (and ends a blocked write: it is not
//   restarted, so every call on the program's thread may see EINTR); SIGWINCH
//   and SIGCONT ask for a full redraw (SIGCONT also sets the terminal up
//   again, in the foreground only); each writes a byte to `wake_fd`.
// - every other signal whose default action ends the process (SIGTERM,
//   SIGHUP, SIGQUIT, SIGUSR1 ... and the real-time signals; the faults
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP on an alternate
//   stack): restore, then die of the same signal with its default action.
// - SIGTSTP, SIGTTIN, SIGTTOU: restore, then stop; on continuing, set the
//   terminal up again when in the foreground. A stop discarded (an orphaned
//   process group) or cancelled by a SIGCONT meanwhile leaves the run going.
// SIGPIPE is ignored for the run: writes report EPIPE instead.
void InstallSignalHandlers(KeyEvents& events, int wake_fd);

// Ctrl+Z: sends the stop signal to the program's process group, as the
// terminal would outside raw mode. The handler puts the terminal back first
// and sets it up again, with a full redraw, when the job continues.
void SuspendJob() noexcept;

// True once after SIGWINCH or SIGCONT.
bool TakeRedrawRequest() noexcept;

// Whether SIGHUP was ignored when the program started (as under nohup).
bool HangUpsIgnored() noexcept;

// Dies of `signal_number` with its default action, after the terminal has been
// put back; returns when that signal was ignored at start (the caller then
// exits with 128 plus its number).
void EndBySignal(int signal_number);

}  // namespace digipat
