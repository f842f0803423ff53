// Closed standard descriptors opened on /dev/null; the start-up failure report; standard output.
#pragma once

#include <string>
#include <string_view>

namespace digipat {

// Opens each closed standard descriptor (0, 1, 2) on /dev/null, close-on-exec,
// so that the program's own pipes and /dev/tty never take those numbers.
// Standard input and output are opened read-only: a closed input reads as an
// empty one, and writing to a closed output fails as it would have (EBADF);
// standard error is opened write-only. Call first, before anything is opened.
// Returns what failed ("" when all is well).
std::string OpenClosedStandardStreams();

// Writes "digipat: ", `what` and a line end to standard error: the one-line
// report of a failure at start-up, or of one that escaped the run. The line
// feeds of `what` end its lines; its other control characters are escaped
// as \xHH.
void ReportStartupFailure(std::string_view what);

// Writes all of `text` to standard output; false when that fails.
bool WriteStandardOutput(std::string_view text);

}  // namespace digipat
