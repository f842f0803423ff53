// The program's calls to page.js: the terminal's bytes, reports, runs, holds, the seed, the wait.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/error_code.hpp"

namespace digipat {

// Bytes for the page's terminal: a frame, or the bell.
void WriteToPage(std::span<const std::uint8_t> bytes);
// A report for the page's status line (UTF-8).
void ReportToPage(std::string_view text);
// The page is told that a hold of the run begins (true) or ends (false); told
// true again while held, a step of the held run is done, held again after it.
void TellPageHeld(bool held);
// The page is told the seed of the run under way.
void TellPageSeed(int seed);
// The page's side of a run: the page is told that a run starts and that it
// has ended with `status`, for `reason` (0: normally).
void TellPageRunStarted();
void TellPageRunEnded(int status, ErrorCode reason);
// Suspends the program for `timeout_ms` at most (negative: until the page
// wakes it, after keys or a request of its own).
void SuspendForPage(double timeout_ms);

}  // namespace digipat
