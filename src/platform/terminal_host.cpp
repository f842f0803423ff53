// TerminalHost: the ConsoleHost on a terminal (or headless), its streams and waits.
#include "platform/terminal_host.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/failure_text.hpp"
#include "platform/full_writes.hpp"
#include "platform/signal_policy.hpp"
#include "platform/terminal_guard.hpp"
#include "platform/terminfo.hpp"
#include "platform/wake_pipe.hpp"
#include "terminal/cp437.hpp"

namespace digipat {

namespace {

constexpr int kPauseWaitMs = 100;
constexpr std::uint8_t kReturnByte = '\r';
constexpr std::uint8_t kLineFeedByte = '\n';

// What a stream terminal is sent as it is: printable ASCII, the line ends,
// the tab and the bell; any other code is data, shown as its glyph.
bool ShownAsItself(std::uint8_t code) {
  return (code >= 0x20 && code < 0x7F) || code == kReturnByte || code == kLineFeedByte ||
         code == '\t' || code == '\a';
}

bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         first.st_rdev == second.st_rdev;
}

// /dev/tty names the controlling terminal but is a device of its own, so a
// descriptor is compared with it through its session.
bool IsControllingTerminal(int fd) { return isatty(fd) != 0 && tcgetsid(fd) == getsid(0); }

// A shell without job control starts an asynchronous command with SIGINT
// ignored, in the foreground with the script that goes on reading the
// terminal: a run with neither stream on the terminal leaves it to the script.
bool InterruptIgnored() {
  struct sigaction current {};
  return sigaction(SIGINT, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

// Glyphs and keys are UTF-8 on a terminal whose locale says so.
bool Utf8Terminal(int screen_fd) {
  if (screen_fd < 0) return false;
  const std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

// A terminal whose output processing turns each line feed into CR LF.
bool AddsReturns(int fd) {
  termios modes{};
  return isatty(fd) != 0 && tcgetattr(fd, &modes) == 0 && (modes.c_oflag & OPOST) != 0 &&
         (modes.c_oflag & ONLCR) != 0;
}

// A terminal that echoes what is typed on it.
bool Echoes(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

constexpr int kScreenOpenFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// A descriptor of the program's own on the terminal of `fd`, whose writes may
// wait in poll() and be given up without making the shared one non-blocking;
// -1 when none opens.
int OpenTerminalAnew(int fd) {
  std::array<char, 256> name{};
  if (ttyname_r(fd, name.data(), name.size()) == 0) {
    const int opened = open(name.data(), kScreenOpenFlags);
    if (opened >= 0 && SameTerminal(opened, fd)) return opened;
    if (opened >= 0) close(opened);
  }
  return IsControllingTerminal(fd) ? open("/dev/tty", kScreenOpenFlags) : -1;
}

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

// A terminal of unknown kind, or one that takes no control sequences (an
// editor's shell buffer), is used as a stream device.
bool TerminalTakesSequences() {
  const char* const term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace

ConsoleFiles FindConsole() {
  ConsoleFiles files;
  if (!TerminalTakesSequences()) return files;  // as with both streams redirected
  const bool stdin_tty = isatty(STDIN_FILENO) != 0;
  const bool stdout_tty = isatty(STDOUT_FILENO) != 0;
  if (!stdin_tty && !stdout_tty && InterruptIgnored()) return files;  // headless
  if (stdout_tty) {
    files.opened_screen_fd = OpenTerminalAnew(STDOUT_FILENO);
    files.screen_fd = files.opened_screen_fd >= 0 ? files.opened_screen_fd : STDOUT_FILENO;
  } else {
    files.opened_tty_fd = open("/dev/tty", kScreenOpenFlags);
    files.screen_fd = files.opened_tty_fd;
  }
  if (files.screen_fd < 0) return files;  // headless
  files.capabilities = ReadTerminalCapabilities(files.screen_fd);
  // A terminal that is not placed by the ANSI sequences takes none of them.
  if (!files.capabilities.ansi_addressing) {
    CloseIfOpen(files.opened_screen_fd);
    CloseIfOpen(files.opened_tty_fd);
    return ConsoleFiles{};
  }
  files.stdout_is_console = stdout_tty;
  files.stdin_is_console = stdin_tty && (stdout_tty ? SameTerminal(STDIN_FILENO, STDOUT_FILENO)
                                                    : IsControllingTerminal(STDIN_FILENO));
  if (files.stdin_is_console) {
    files.keyboard_fd = STDIN_FILENO;
  } else {
    if (files.opened_tty_fd < 0) {
      files.opened_tty_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    files.keyboard_fd = files.opened_tty_fd >= 0 ? files.opened_tty_fd : files.screen_fd;
  }
  return files;
}

TerminalHost::TerminalHost(KeyEvents& events, const ConsoleFiles& files)
    : events_(events),
      files_(files),
      capabilities_(files.capabilities),
      display_(files.screen_fd, Utf8Terminal(files.screen_fd), capabilities_),
      keyboard_(events, display_, files.keyboard_fd, files.stdin_is_console,
                Utf8Terminal(files.screen_fd)),
      stdout_adds_returns_(!files.stdout_is_console && AddsReturns(STDOUT_FILENO)),
      stdout_shows_glyphs_(!files.stdout_is_console && isatty(STDOUT_FILENO) != 0),
      stdout_utf8_(Utf8Terminal(STDOUT_FILENO)),
      stdin_echoes_to_stdout_(!files.stdout_is_console && isatty(STDIN_FILENO) != 0 &&
                              SameTerminal(STDIN_FILENO, STDOUT_FILENO)) {
  if (!files_.stdin_is_console && isatty(STDIN_FILENO) != 0) {
    opened_stdin_fd_ = OpenTerminalAnew(STDIN_FILENO);
  }
  stdin_fd_ = opened_stdin_fd_ >= 0 ? opened_stdin_fd_ : STDIN_FILENO;
}

TerminalHost::~TerminalHost() {
  Finish();
  CloseIfOpen(wake_read_fd_);
  CloseIfOpen(wake_write_fd_);
  CloseIfOpen(files_.opened_tty_fd);
  CloseIfOpen(files_.opened_screen_fd);
  CloseIfOpen(opened_stdin_fd_);
}

std::string TerminalHost::Start() {
  if (started_) return {};
  started_ = true;
  if (!MakePipe(wake_read_fd_, wake_write_fd_)) {
    finished_ = true;
    return DescribeFailure("cannot create a pipe", errno);
  }
  if (files_.screen_fd >= 0 &&
      !GuardTerminal(files_.screen_fd, files_.keyboard_fd, capabilities_)) {
    finished_ = true;
    return DescribeFailure("cannot read the terminal settings", errno);
  }
  InstallSignalHandlers(events_, wake_write_fd_);
  std::string failure = files_.screen_fd >= 0 ? keyboard_.Start(wake_write_fd_) : std::string();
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
  ReleaseHeldReturn();
  WriteStdoutBuffer();
  RestoreTerminal();
  // After the ending, below everything shown: the screen did not fit.
  if (const std::string report = display_.SmallTerminalReport(); !report.empty()) {
    WriteStderr(report);
  }
}

void TerminalHost::Flush() {
  display_.DrawFrame();
  ReleaseHeldReturn();
  WriteStdoutBuffer();
}

bool TerminalHost::TypedLineShown() const {
  return stdin_echoes_to_stdout_ && Echoes(STDIN_FILENO);
}

// Streams.

void TerminalHost::WriteStdout(std::span<const std::uint8_t> bytes) {
  if (!stdout_shows_glyphs_) {
    BufferStdout(bytes);
    return;
  }
  while (!bytes.empty()) {
    const auto plain = static_cast<std::size_t>(
        std::find_if_not(bytes.begin(), bytes.end(), ShownAsItself) - bytes.begin());
    WriteLineEnds(bytes.first(plain));
    if (plain == bytes.size()) return;
    WriteGlyph(bytes[plain]);
    bytes = bytes.subspan(plain + 1);
  }
}

void TerminalHost::WriteGlyph(std::uint8_t code) {
  ReleaseHeldReturn();
  if (stdout_utf8_) {
    Utf8Bytes glyph{};
    const std::size_t length = Cp437Utf8(code, glyph);
    BufferStdout(std::span(reinterpret_cast<const std::uint8_t*>(glyph.data()), length));
  } else {
    const auto glyph = static_cast<std::uint8_t>(Cp437Ascii(code));
    BufferStdout(std::span(&glyph, 1));
  }
}

void TerminalHost::WriteLineEnds(std::span<const std::uint8_t> bytes) {
  if (!stdout_adds_returns_) {
    BufferStdout(bytes);
    return;
  }
  // Each CR LF goes out as LF, which the terminal shows as CR LF.
  while (!bytes.empty()) {
    if (return_held_) {
      return_held_ = false;
      if (bytes.front() != kLineFeedByte) BufferStdout(std::span(&kReturnByte, 1));
    }
    const auto at = static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), kReturnByte) -
                                             bytes.begin());
    BufferStdout(bytes.first(at));
    if (at == bytes.size()) return;
    return_held_ = true;
    bytes = bytes.subspan(at + 1);
  }
}

void TerminalHost::ReleaseHeldReturn() {
  if (!return_held_) return;
  return_held_ = false;
  BufferStdout(std::span(&kReturnByte, 1));
}

bool TerminalHost::WriteOutput(std::span<const std::uint8_t> bytes) {
  switch (WriteInherited(STDOUT_FILENO, bytes, GiveUpFor())) {
    case WriteEnd::kWritten:
      return true;
    case WriteEnd::kGivenUp:
      return false;  // the run ends at the next poll
    case WriteEnd::kFailed:
      stdout_error_ = errno;
      events_.PostStop(stdout_error_ == EPIPE ? kOutputClosed : kOutputFailure);
      return false;
  }
  return false;
}

StdoutState TerminalHost::Stdout() const {
  if (stdout_error_ == 0) return {};
  return StdoutState{true, stdout_error_ == EPIPE, std::strerror(stdout_error_)};
}

void TerminalHost::WriteStderr(std::string_view text) {
  // Nothing is left to tell a failure of standard error to.
  [[maybe_unused]] const WriteEnd end = WriteFully(STDERR_FILENO, AsBytes(text));
}

// Waiting.

void TerminalHost::DrainWake() const {
  DrainPipe(wake_read_fd_);
  // The keyboard reader wakes the program when a job that waits for the
  // terminal has its foreground again.
  FollowForeground();
}

bool TerminalHost::WaitForWake(int extra_fd, int timeout_ms) {
  std::array<pollfd, 2> fds = {{{wake_read_fd_, POLLIN, 0}, {extra_fd, POLLIN, 0}}};
  const nfds_t count = extra_fd >= 0 ? 2 : 1;
  if (poll(fds.data(), count, timeout_ms) <= 0) return false;
  return extra_fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void TerminalHost::WaitForKeyEvent() {
  Flush();
  WaitForWake(-1, kPauseWaitMs);
  DrainWake();
}

void TerminalHost::SetRate(int per_second) { pace_.SetRate(per_second); }

void TerminalHost::OnHold(bool held) {
  if (!held) pace_.Restart(MonotonicNs());
}

bool TerminalHost::WaitForTurn() {
  const std::int64_t now = MonotonicNs();
  if (const unsigned continues = ContinueCount(); continues != continues_seen_) {
    continues_seen_ = continues;
    pace_.Restart(now);
  }
  // The turn comes at the clear that begins a display.
  if (pace_.TakeTurn(now, [this] { Flush(); })) return true;
  display_.DrawIfDue();
  WriteStdoutBuffer();
  // The display just finished is shown as soon as the frame clock allows,
  // not only at the next turn: the terminal shows the run as it stands.
  std::int64_t timeout_ns = pace_.NextTurnNs() - now;
  if (const std::int64_t frame_ns = display_.FrameDueInNs(); frame_ns >= 0) {
    timeout_ns = std::min(timeout_ns, frame_ns);
  }
  WaitForWakeNs(timeout_ns);
  DrainWake();
  return false;
}

void TerminalHost::WaitForWakeNs(std::int64_t timeout_ns) const {
  pollfd wake{wake_read_fd_, POLLIN, 0};
  const timespec timeout{static_cast<time_t>(timeout_ns / kNanosecondsPerSecond),
                         static_cast<long>(timeout_ns % kNanosecondsPerSecond)};
  ppoll(&wake, 1, &timeout, nullptr);
}

bool TerminalHost::KeyWaiting() {
  if (files_.stdin_is_console) return keyboard_.KeyWaiting();
  if (stdin_start_ < stdin_end_ || stdin_ended_) return true;
  pollfd input{stdin_fd_, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

Key TerminalHost::ReadKey() {
  if (!files_.stdin_is_console) return ReadStdinByte();
  for (;;) {
    DrainWake();
    Key key;
    if (keyboard_.PopKey(key)) return key;
    if (events_.Attention()) return Key{};  // Kind::kWake
    if (keyboard_.Ended()) return Key{Key::Kind::kEndOfInput, 0, NamedKey::kNone};
    Flush();
    if (events_.Attention()) return Key{};  // the flush lost standard output
    WaitForWake(-1, -1);
  }
}

Key TerminalHost::ReadStdinByte() {
  for (;;) {
    if (stdin_start_ < stdin_end_) return Key::Character(stdin_buffer_[stdin_start_++]);
    if (stdin_ended_) return Key{Key::Kind::kEndOfInput, 0, NamedKey::kNone};
    DrainWake();
    if (events_.Attention()) return Key{};
    Flush();
    if (events_.Attention()) return Key{};  // the flush lost standard output
    if (!WaitForWake(stdin_fd_, -1)) continue;
    const ssize_t count = read(stdin_fd_, stdin_buffer_.data(), stdin_buffer_.size());
    if (count > 0) {
      stdin_start_ = 0;
      stdin_end_ = static_cast<std::size_t>(count);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      stdin_ended_ = true;
    }
  }
}

}  // namespace digipat
