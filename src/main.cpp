// The program on a POSIX terminal: makes sure of its standard streams, finds
// the console, guards it, runs, and puts the terminal back.

#include <clocale>
#include <csignal>
#include <string>

#include "platform/standard_streams.hpp"
#include "platform/terminal_guard.hpp"
#include "platform/terminal_host.hpp"
#include "runtime/key_events.hpp"
#include "trainer/program.hpp"

int main() {
  if (const std::string failure = digipat::OpenClosedStandardStreams(); !failure.empty()) {
    digipat::ReportStartupFailure(failure);
    return digipat::kExitRunError;
  }
  std::setlocale(LC_CTYPE, "");
  static digipat::KeyEvents events;  // signal handlers post to it until the very end
  digipat::TerminalHost host(events, digipat::FindConsole());
  if (const std::string failure = host.Start(); !failure.empty()) {
    digipat::ReportStartupFailure(failure);
    return digipat::kExitRunError;
  }
  int status = digipat::kExitRunError;
  try {
    status = digipat::RunProgram(host, events, host, nullptr);
  } catch (...) {
    status = digipat::kExitRunError;
  }
  host.Finish();
  // Ended from outside: die of the signal that stands for it, as the parent
  // expects (a filter whose reader has gone, a terminal that hung up).
  if (status == digipat::kExitOutputClosed) digipat::EndBySignal(SIGPIPE);
  if (status == digipat::kExitHangUp) digipat::EndBySignal(SIGHUP);
  return status;
}
