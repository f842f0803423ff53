// TerminalHost: the ConsoleHost on a terminal (or headless), tying its parts together.
#include "platform/terminal_host.hpp"

#include <algorithm>
#include <cerrno>

#include "platform/failure_text.hpp"
#include "platform/signal_policy.hpp"
#include "platform/terminal_guard.hpp"
#include "platform/wake_pipe.hpp"

namespace digipat {

namespace {

constexpr int kPauseWaitMs = 100;

}  // namespace

TerminalHost::TerminalHost(KeyEvents& events, const ConsoleFiles& files)
    : events_(events),
      files_(files),
      capabilities_(files.capabilities),
      display_(files.screen_fd, Utf8Terminal(files.screen_fd), capabilities_),
      keyboard_(events, display_, files.keyboard_fd, files.stdin_is_console,
                Utf8Terminal(files.screen_fd)),
      stdout_(events, waits_, files.stdout_is_console),
      stdin_(files.stdin_is_console) {}

TerminalHost::~TerminalHost() {
  Finish();
  waits_.Close();
  CloseIfOpen(files_.opened_tty_fd);
  CloseIfOpen(files_.opened_screen_fd);
  stdin_.Close();
}

std::string TerminalHost::Start() {
  if (started_) return {};
  started_ = true;
  if (!waits_.Open()) {
    finished_ = true;
    return DescribeFailure("cannot create a pipe", errno);
  }
  if (files_.screen_fd >= 0 &&
      !GuardTerminal(files_.screen_fd, files_.keyboard_fd, capabilities_)) {
    finished_ = true;
    return DescribeFailure("cannot read the terminal settings", errno);
  }
  InstallSignalHandlers(events_, waits_.WriteFd());
  std::string failure = files_.screen_fd >= 0 ? keyboard_.Start(waits_.WriteFd()) : std::string();
  if (!failure.empty()) {
    finished_ = true;
    RestoreTerminal();
  }
  return failure;
}

void TerminalHost::Finish() {
  if (finished_) return;
  finished_ = true;
  keyboard_.Stop();
  display_.DrawFrame();
  stdout_.Flush();
  RestoreTerminal();
  // After the ending, below everything shown: the screen did not fit.
  if (const std::string report = display_.SmallTerminalReport(); !report.empty()) {
    WriteStderr(report);
  }
}

void TerminalHost::Flush() {
  display_.DrawFrame();
  stdout_.Flush();
}

// Waiting.

void TerminalHost::WaitForKeyEvent() {
  Flush();
  waits_.WaitForWake(-1, kPauseWaitMs);
  waits_.DrainWake();
}

bool TerminalHost::WaitForTurn() {
  const std::int64_t now = MonotonicNs();
  // The turn comes at the clear that begins a display.
  if (turns_.TakeTurn(now, [this] { Flush(); })) return true;
  display_.DrawIfDue();
  stdout_.WriteBuffer();
  // The display just finished is shown as soon as the frame clock allows,
  // not only at the next turn: the terminal shows the run as it stands.
  std::int64_t timeout_ns = turns_.NextTurnNs() - now;
  if (const std::int64_t frame_ns = display_.FrameDueInNs(); frame_ns >= 0) {
    timeout_ns = std::min(timeout_ns, frame_ns);
  }
  waits_.WaitForWakeNs(timeout_ns);
  waits_.DrainWake();
  return false;
}

bool TerminalHost::KeyWaiting() {
  if (files_.stdin_is_console) return keyboard_.KeyWaiting();
  return stdin_.KeyWaiting();
}

Key TerminalHost::ReadKey() {
  if (!files_.stdin_is_console) return ReadStdinByte();
  for (;;) {
    waits_.DrainWake();
    Key key;
    if (keyboard_.PopKey(key)) return key;
    if (events_.Attention()) return Key{};  // Kind::kWake
    if (keyboard_.Ended()) return Key{Key::Kind::kEndOfInput, 0, NamedKey::kNone};
    Flush();
    if (events_.Attention()) return Key{};  // the flush lost standard output
    waits_.WaitForWake(-1, -1);
  }
}

Key TerminalHost::ReadStdinByte() {
  for (;;) {
    if (stdin_.Ready()) return stdin_.Take();
    waits_.DrainWake();
    if (events_.Attention()) return Key{};
    Flush();
    if (events_.Attention()) return Key{};  // the flush lost standard output
    if (!waits_.WaitForWake(stdin_.Fd(), -1)) continue;
    stdin_.Fill();
  }
}

}  // namespace digipat
