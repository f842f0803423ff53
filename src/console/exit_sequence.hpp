// The end of a run on the console: the report or "*Break*", then the key wait.
#pragma once

#include <optional>

#include "console/console_host.hpp"
#include "console/screen.hpp"
#include "runtime/error_code.hpp"
#include "runtime/error_report.hpp"
#include "runtime/key_events.hpp"

namespace digipat {

// Ends the run for `reason` (0 for a normal end, kInterruption, or an error
// code): writes the error report or "*Break*" straight to the console at the
// cursor (to standard error, one text line, when there is no console at all),
// waits for a key when the run did not end normally and both standard streams
// are the console, and puts the screen back. The last screen stays standing.
// Lost standard output (kOutputFailure) is reported on standard error and on
// the screen; a closed pipe (kOutputClosed) and a gone terminal (kHangUp) end
// the run without a word. A stop posted meanwhile ends the key wait.
void ExitSequence(ErrorCode reason, const std::optional<ReportLocation>& location, Screen& screen,
                  ConsoleHost& host, KeyEvents& events);

}  // namespace digipat
