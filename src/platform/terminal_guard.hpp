// Restores the terminal on every way out, from the program or from a signal handler.
#pragma once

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
// As RestoreTerminal, for a process that ends as the handler returns: the
// screen's descriptor is first made to write nowhere, so that the rest of a
// frame that another thread is writing cannot follow the restoring bytes
// (and hide the cursor again). Async-signal-safe.
void RestoreTerminalForTheEnd() noexcept;

}  // namespace digipat
