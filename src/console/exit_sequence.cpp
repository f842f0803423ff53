// The end of a run on the console: the report or "*Break*", then the key wait.
#include "console/exit_sequence.hpp"

#include <string>
#include <string_view>

#include "runtime/message_table.hpp"

namespace digipat {
namespace {

constexpr int kBusyPauseRounds = 200 * 1000;
constexpr std::string_view kStdoutFailurePrefix = "digipat: standard output: ";

// Writes console text, or its visible lines to standard error when there is
// no console to show it on.
void WriteConsoleText(std::string_view text, Screen& screen, ConsoleHost& host) {
  if (host.HasConsole()) {
    screen.WriteTeletype(text);
    return;
  }
  std::string lines;
  for (char c : text) {
    if (c != '\r') lines += c;
  }
  while (!lines.empty() && lines.front() == '\n') lines.erase(0, 1);
  if (!lines.empty() && lines.back() != '\n') lines += '\n';
  host.WriteStderr(lines);
}

// The short pause before the key wait: keys still on their way from the run
// arrive in the type-ahead that is dropped, instead of ending the wait at once.
void BusyPause() {
  // Empty rounds that the optimiser must keep.
  for (int round = 0; round < kBusyPauseRounds; ++round) asm volatile("");
}

// Any key that yields a character or key code ends the wait; the interrupt
// and pause combinations do not. A stop from outside (the terminal gone) ends
// it too.
void WaitForAnyKey(ConsoleHost& host, KeyEvents& events) {
  host.Flush();
  for (;;) {
    const Key key = host.ReadKey();
    if (key.kind == Key::Kind::kWake) {
      events.DiscardPending();
      if (events.Stopping()) return;
      continue;
    }
    if (key.kind == Key::Kind::kNamed && key.named == NamedKey::kCtrlBreak) continue;
    return;
  }
}

// As the standard tools report it: one line on standard error, and on the
// screen too when there is one.
void ReportOutputFailure(Screen& screen, ConsoleHost& host) {
  std::string text(kStdoutFailurePrefix);
  text += host.Stdout().reason;
  host.WriteStderr(text + "\n");
  if (host.HasConsole()) screen.WriteTeletype("\r\n" + text + "\r\n");
}

// Lost output ends the run without a key wait: nobody may be there to see it.
bool WaitsForKey(ErrorCode reason, const ConsoleHost& host) {
  return reason != 0 && ErrorGroup(reason) != kOutsideEndGroup && host.HasConsole() &&
         host.StdinIsConsole() && host.StdoutIsConsole();
}

void ExitKeyWait(Screen& screen, ConsoleHost& host, KeyEvents& events) {
  screen.WriteTeletype("\r\n");
  screen.WriteTeletype(MessageText(kHitAnyKeyText));
  BusyPause();
  host.DiscardTypeAhead();
  events.DiscardPending();
  WaitForAnyKey(host, events);
  screen.WriteTeletype("\r\n");
}

}  // namespace

void ExitSequence(ErrorCode reason, const std::optional<ReportLocation>& location, Screen& screen,
                  ConsoleHost& host, KeyEvents& events) {
  if (reason == kInterruption) {
    host.DiscardTypeAhead();
    WriteConsoleText(MessageText(kBreakText), screen, host);
  } else if (reason == kOutputFailure) {
    ReportOutputFailure(screen, host);
  } else if (reason != 0 && ErrorGroup(reason) != kOutsideEndGroup) {
    WriteConsoleText(ErrorReportText(reason, location), screen, host);
  }
  if (WaitsForKey(reason, host)) ExitKeyWait(screen, host, events);
  screen.RestoreAtExit();
  host.Flush();
}

}  // namespace digipat
