// The program on a POSIX terminal: finds the console, guards it, runs, and
// puts the terminal back.

#include <clocale>

#include "platform/terminal_guard.hpp"
#include "platform/terminal_host.hpp"
#include "runtime/key_events.hpp"
#include "trainer/program.hpp"

int main() {
  std::setlocale(LC_CTYPE, "");
  static digipat::KeyEvents events;  // signal handlers post to it until the very end
  digipat::TerminalHost host(events, digipat::FindConsole());
  digipat::InstallSignalHandlers(events, host.WakeFd());
  host.Start();
  int status = digipat::kExitRunError;
  try {
    status = digipat::RunProgram(host, events, host, nullptr);
  } catch (...) {
    status = digipat::kExitRunError;
  }
  host.Finish();
  return status;
}
