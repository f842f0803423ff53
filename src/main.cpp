// main: the program on a POSIX terminal.
//
// The program on a POSIX terminal: makes sure of its standard streams, reads
// its command line, finds the console, guards it, runs, and puts the
// terminal back.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <span>
#include <string>
#include <string_view>

#include "platform/command_line.hpp"
#include "platform/failure_text.hpp"
#include "platform/printer_file.hpp"
#include "platform/signal_policy.hpp"
#include "platform/standard_streams.hpp"
#include "platform/terminal_guard.hpp"
#include "platform/terminal_host.hpp"
#include "platform/trace_file.hpp"
#include "runtime/key_events.hpp"
#include "trainer/program.hpp"

namespace {

// Opens the output file of an option, when it names one; false, with the
// failure reported, when it cannot be opened.
template <typename File>
bool OpenNamed(File& file, const std::string& path) {
  if (path.empty()) return true;
  const std::string failure = file.Open(path);
  if (failure.empty()) return true;
  digipat::ReportStartupFailure(failure);
  return false;
}

int Run(const digipat::CommandLine& command_line) {
  digipat::PrinterFile printer;
  digipat::TraceFile trace;
  digipat::TraceFile weights("weights file");
  const bool with_printer = !command_line.printer_file.empty();
  const bool with_trace = !command_line.trace_file.empty();
  const bool with_weights = !command_line.weights_file.empty();
  if (!OpenNamed(printer, command_line.printer_file) ||
      !OpenNamed(trace, command_line.trace_file) ||
      !OpenNamed(weights, command_line.weights_file)) {
    return digipat::kExitRunError;
  }
  static digipat::KeyEvents events;  // signal handlers post to it until the very end
  digipat::TerminalHost host(events, digipat::FindConsole());
  host.SetRate(command_line.rate);
  host.SetPrinterKey(with_printer);
  if (const std::string failure = host.Start(); !failure.empty()) {
    digipat::ReportStartupFailure(failure);
    return digipat::kExitRunError;
  }
  if (with_printer) printer.GiveUpFor(host.GiveUpFor());
  if (with_trace) trace.GiveUpFor(host.GiveUpFor());
  if (with_weights) weights.GiveUpFor(host.GiveUpFor());
  const digipat::RunOptions options{.seed = command_line.seed,
                                    .trace = with_trace ? &trace : nullptr,
                                    .view = command_line.view,
                                    .line_trace = nullptr,
                                    .observer = nullptr,
                                    .weights = with_weights ? &weights : nullptr};
  // What escaped the program's own handling, reported once the terminal is
  // back so that the line reaches the user whole.
  std::string escaped;
  int status = digipat::RunProgramAtTopLevel(host, events, host, with_printer ? &printer : nullptr,
                                             options, escaped);
  // The last line echoed, unended, while a break can still give it up.
  const std::string printer_failure = with_printer ? printer.Finish() : std::string();
  host.Finish();
  if (!escaped.empty()) digipat::ReportStartupFailure(escaped);
  if (!printer_failure.empty()) {
    digipat::ReportStartupFailure(printer_failure);
    if (status == digipat::kExitNormal) status = digipat::kExitRunError;
  }
  // A trace or a weights file that lost lines says so, and the run has failed.
  for (digipat::TraceFile* file : {&trace, &weights}) {
    if (const std::string failure = file->Close(); !failure.empty()) {
      digipat::ReportStartupFailure(failure);
      if (status == digipat::kExitNormal) status = digipat::kExitRunError;
    }
  }
  // Ended from outside: die of the signal that stands for it, as the parent
  // expects (a filter whose reader has gone, a terminal that hung up).
  if (status == digipat::kExitOutputClosed) digipat::EndBySignal(SIGPIPE);
  if (status == digipat::kExitHangUp) digipat::EndBySignal(SIGHUP);
  // A break, by the key or by SIGINT, ends as SIGINT's own default action
  // would, so that a calling shell stops its loop as well; a Ctrl+C typed on
  // the terminal reaches the whole foreground job, as it would outside raw
  // mode.
  if (status == digipat::kExitInterrupted) digipat::EndByBreak();
  return status;
}

// The answer to --help or --version on standard output; a failed write is
// reported, as a full disk would otherwise pass unnoticed.
int Answer(std::string_view text) {
  if (digipat::WriteStandardOutput(text)) return 0;
  digipat::ReportStartupFailure(digipat::DescribeFailure("write error", errno));
  return digipat::kExitRunError;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string failure = digipat::OpenClosedStandardStreams(); !failure.empty()) {
    digipat::ReportStartupFailure(failure);
    return digipat::kExitRunError;
  }
  const auto arguments =
      argc > 0 ? std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
               : std::span<const char* const>();
  const digipat::CommandLine command_line = digipat::ReadCommandLine(arguments);
  switch (command_line.action) {
    case digipat::CommandLine::Action::kRefuse:
      digipat::ReportStartupFailure(digipat::RefusalReport(command_line.refusal));
      return digipat::kExitUsage;
    case digipat::CommandLine::Action::kHelp:
      return Answer(digipat::UsageText());
    case digipat::CommandLine::Action::kVersion:
      return Answer(digipat::VersionText());
    case digipat::CommandLine::Action::kRun:
      break;
  }
  std::setlocale(LC_CTYPE, "");
  return Run(command_line);
}
