// RunProgram: the main routine and the run's ending.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/console_host.hpp"
#include "runtime/key_events.hpp"
#include "runtime/line_hook.hpp"

namespace digipat {

// Exit statuses of a run.
constexpr int kExitNormal = 0;
constexpr int kExitRunError = 1;
constexpr int kExitHangUp = 129;        // 128 plus the hang-up signal's number
constexpr int kExitInterrupted = 130;   // 128 plus the interrupt signal's number
constexpr int kExitOutputClosed = 141;  // 128 plus the broken-pipe signal's number

// Runs the whole program on the given console, from the first clear to the
// last screen, including the ending (report, "*Break*", the key wait).
// Returns the exit status. Every way out returns here, so the caller can put
// the terminal back. A trace, when given, receives every line the run passes.
int RunProgram(ConsoleHost& host, KeyEvents& events, EventWaiter& waiter, PrinterDevice* printer,
               LineTraceSink* trace = nullptr);

class TraceDevice;
class PresentationObserver;

// What a run may do besides the program's own steps.
struct RunOptions {
  // The seed, given beforehand: line 350 reseeds with it instead of asking.
  std::optional<std::int16_t> seed;
  // Receives a CSV line per presentation; its failure ends the run with
  // kTraceFailure (exit status 1).
  TraceDevice* trace = nullptr;
  // The teaching view in the console's view layer, when it has one, and the
  // glyph editor after a normal end when both standard streams are the console.
  bool view = false;
  LineTraceSink* line_trace = nullptr;
  // One more observer of the presentations, beside the console (the page's
  // panel); told of the trained network after a normal end.
  PresentationObserver* observer = nullptr;
  // Receives the CSV rows of the weights, at the start and after the last
  // completed pass; its failure ends the run with kTraceFailure.
  TraceDevice* weights = nullptr;
};

int RunProgram(ConsoleHost& host, KeyEvents& events, EventWaiter& waiter, PrinterDevice* printer,
               const RunOptions& options);

// RunProgram for a platform's top level: a failure that escaped the
// program's own handling (never a run error) ends the run with kExitRunError,
// and `escaped` then holds its description ("unexpected failure: ...") for
// the platform to report once its console allows.
int RunProgramAtTopLevel(ConsoleHost& host, KeyEvents& events, EventWaiter& waiter,
                         PrinterDevice* printer, const RunOptions& options, std::string& escaped);

}  // namespace digipat
