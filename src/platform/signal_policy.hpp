// The process's signals and job control: breaks, redraws, stops and continues, ending signals.
#pragma once

#include "runtime/key_events.hpp"

namespace digipat {

// Installs the signal handling of the run, for each signal that was not
// ignored when the program started (an ignored one stays ignored):
// - SIGINT posts a break to `events` (and ends a blocked write: it is not
//   restarted, so every call on the program's thread may see EINTR); SIGWINCH
//   and SIGCONT ask for a full redraw (SIGCONT also sets the terminal up
//   again, in the foreground only); each writes a byte to `wake_fd`.
// - every other signal whose default action ends the process (SIGTERM,
//   SIGHUP, SIGQUIT, SIGUSR1 ... and the real-time signals; the faults
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP on an alternate
//   stack): restore, then die of the same signal with its default action;
//   the ones from outside (not the faults) first write out the whole lines
//   that the output files hold.
// - SIGTSTP, SIGTTIN, SIGTTOU: restore, then stop; on continuing, set the
//   terminal up again when in the foreground. A stop discarded (an orphaned
//   process group) or cancelled by a SIGCONT meanwhile leaves the run going.
// SIGPIPE is ignored for the run: writes report EPIPE instead.
void InstallSignalHandlers(KeyEvents& events, int wake_fd);

// For tests: `hook` runs first in the handler of the stop signals, with the
// stop signals and SIGCONT blocked, before the handler has looked at anything;
// nullptr (as in the program) for none. Set it before the signals can come.
void SetStopHandlerHook(void (*hook)() noexcept) noexcept;

// Ctrl+Z: sends the stop signal to the program's process group, as the
// terminal would outside raw mode. The handler puts the terminal back first
// and sets it up again, with a full redraw, when the job continues.
void SuspendJob() noexcept;

// True once after SIGWINCH or SIGCONT.
bool TakeRedrawRequest() noexcept;

// How many times the process has been continued (SIGCONT) since the start;
// a change tells the program's thread that the run was stopped meanwhile.
unsigned ContinueCount() noexcept;

// Whether SIGHUP was ignored when the program started (as under nohup).
bool HangUpsIgnored() noexcept;

// Dies of `signal_number` with its default action, after the terminal has been
// put back; returns when that signal was ignored at start (the caller then
// exits with 128 plus its number).
void EndBySignal(int signal_number);

// Ctrl+C typed on the terminal set a break (it did not only end a hold). For
// the keyboard reader; async-signal-safe.
void NoteTypedBreak() noexcept;

// Ends a run that a break stopped as SIGINT's default action would, after the
// terminal has been put back; returns when SIGINT was ignored at start (the
// caller then exits with 130). When the break was typed on the terminal and
// the program's process group has the terminal's foreground, SIGINT goes to
// that whole group first, as the terminal's own interrupt key would send it
// outside raw mode: a calling shell that waits for the program sees it too.
void EndByBreak();

// Sets the terminal up, with a full redraw, when the run has come to the
// terminal's foreground since it was last put back (a job brought back with
// no SIGCONT). For the program's thread, which takes the signals.
void FollowForeground() noexcept;

}  // namespace digipat
