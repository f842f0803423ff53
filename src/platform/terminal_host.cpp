// TerminalHost: the ConsoleHost on a terminal (or headless), the keyboard reader.
#include "platform/terminal_host.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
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
#include <system_error>

#include "console/control_codes.hpp"
#include "platform/standard_streams.hpp"
#include "platform/terminal_guard.hpp"

namespace digipat {

namespace {

constexpr TextSize kGridSize{80, 25};
constexpr long kNanosecondsPerSecond = 1'000'000'000;
constexpr long kFrameIntervalNs = kNanosecondsPerSecond / 60;
// Frames are drawn just before a clear, when the screen shows a whole
// display; a program that never clears still gets a frame this often.
constexpr long kStaleFrameNs = kNanosecondsPerSecond / 20;
// How long an ESC may wait for the rest of a key sequence.
constexpr int kEscapeTimeoutMs = 50;
constexpr int kPauseWaitMs = 100;
constexpr std::size_t kReadChunk = 256;
constexpr char kBellByte = '\a';

bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         first.st_rdev == second.st_rdev;
}

// /dev/tty names the controlling terminal but is a device of its own, so a
// descriptor is compared with it through its session.
bool IsControllingTerminal(int fd) { return isatty(fd) != 0 && tcgetsid(fd) == getsid(0); }

TextSize TerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return TextSize{size.ws_col, size.ws_row};
  }
  return kGridSize;
}

bool LocaleIsUtf8() {
  const std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

bool MakePipe(int& read_fd, int& write_fd) {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return false;
  read_fd = fds[0];
  write_fd = fds[1];
  return true;
}

// A regular file never blocks; a pipe, socket or device other than the
// console may.
bool MayBlock(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && !S_ISREG(info.st_mode);
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

long ElapsedNs(const timespec& since) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return (now.tv_sec - since.tv_sec) * kNanosecondsPerSecond + (now.tv_nsec - since.tv_nsec);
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
  if (stdout_tty) {
    files.screen_fd = STDOUT_FILENO;
  } else {
    files.opened_tty_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    files.screen_fd = files.opened_tty_fd;
  }
  if (files.screen_fd < 0) return files;  // headless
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

TerminalHost::TerminalHost(KeyEvents& events, ConsoleFiles files)
    : events_(events), files_(files), grid_(kGridSize) {
  if (files_.screen_fd >= 0) {
    const bool utf8 = LocaleIsUtf8();
    decoder_ = KeyDecoder(utf8);
    start_terminal_size_ = TerminalSize(files_.screen_fd);
    renderer_.emplace(grid_.Size(), start_terminal_size_, utf8);
  }
}

TerminalHost::~TerminalHost() {
  Finish();
  CloseIfOpen(wake_read_fd_);
  CloseIfOpen(wake_write_fd_);
  CloseIfOpen(stop_read_fd_);
  CloseIfOpen(stop_write_fd_);
  CloseIfOpen(files_.opened_tty_fd);
}

std::string TerminalHost::Start() {
  if (started_) return {};
  started_ = true;
  if (!MakePipe(wake_read_fd_, wake_write_fd_)) {
    finished_ = true;
    return DescribeFailure("cannot create a pipe", errno);
  }
  if (files_.screen_fd >= 0 && !GuardTerminal(files_.screen_fd, files_.keyboard_fd)) {
    finished_ = true;
    return DescribeFailure("cannot read the terminal settings", errno);
  }
  InstallSignalHandlers(events_, wake_write_fd_);
  if (!files_.stdout_is_console && MayBlock(STDOUT_FILENO)) MakeStdoutNonBlocking();
  std::string failure = files_.screen_fd >= 0 ? StartKeyboard() : std::string();
  if (!failure.empty()) {
    finished_ = true;
    RestoreTerminal();
  }
  return failure;
}

std::string TerminalHost::StartKeyboard() {
  if (!MakePipe(stop_read_fd_, stop_write_fd_)) {
    return DescribeFailure("cannot create a pipe", errno);
  }
  EnterRawMode();
  // The reader takes no signals: they run on the program's thread.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::string failure;
  try {
    reader_ = std::thread([this] { ReaderLoop(); });
  } catch (const std::system_error& error) {
    failure = DescribeFailure("cannot start the keyboard reader", error.code().value());
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return failure;
}

void TerminalHost::Finish() {
  if (finished_) return;
  finished_ = true;
  if (reader_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(stop_write_fd_, &byte, 1);
    reader_.join();
  }
  if (renderer_) DrawFrame();
  FlushStdout();
  RestoreTerminal();
  ReportSmallTerminal();
}

// After the ending, below everything shown: the screen did not fit.
void TerminalHost::ReportSmallTerminal() {
  if (!renderer_ || !HasConsole()) return;
  const TextSize grid = grid_.Size();
  const int columns = std::min(start_terminal_size_.columns, grid.columns);
  const int rows = std::min(start_terminal_size_.rows, grid.rows);
  if (columns == grid.columns && rows == grid.rows) return;
  WriteStderr("digipat: the screen needs " + std::to_string(grid.columns) + " x " +
              std::to_string(grid.rows) + "; only " + std::to_string(columns) + " x " +
              std::to_string(rows) + " of it was shown\n");
}

// Drawing.

void TerminalHost::WriteCell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  if (grid_.WriteCell(row, column, Cell{code, attribute})) Changed();
}

void TerminalHost::WriteRun(int row, int column, std::span<const std::uint8_t> codes,
                            std::uint8_t attribute) {
  grid_.WriteRun(row, column, codes, attribute);
  Changed();
}

void TerminalHost::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  if (grid_.ScrollUp(top, bottom, attribute)) Changed();
}

void TerminalHost::BlankRect(int top, int left, int bottom, int right, std::uint8_t attribute) {
  const int cells = grid_.CellsInside(top, left, bottom, right);
  if (cells == 0) return;
  // A clear of most of the screen ends a display: show the finished one.
  if (2 * cells >= grid_.Size().rows * grid_.Size().columns) BeforeClear();
  grid_.BlankRect(top, left, bottom, right, attribute);
  Changed();
}

void TerminalHost::PlaceCursor(int row, int column) {
  cursor_ = CellPosition{row, column};
  dirty_ = true;
}

void TerminalHost::SetCursorShape(CursorShape shape) {
  shape_ = shape;
  dirty_ = true;
}

void TerminalHost::Bell() { WriteToTerminal(std::string_view(&kBellByte, 1)); }

bool TerminalHost::FrameDue(long interval_ns) const {
  return ElapsedNs(last_frame_) >= interval_ns;
}

void TerminalHost::BeforeClear() {
  if (renderer_ && dirty_ && FrameDue(kFrameIntervalNs)) DrawFrame();
}

void TerminalHost::Changed() {
  dirty_ = true;
  if (renderer_ && FrameDue(kStaleFrameNs)) DrawFrame();
}

int TerminalHost::LowestTextRow() const {
  for (int row = grid_.Size().rows; row >= 1; --row) {
    const std::span<const Cell> cells = grid_.Row(row);
    if (std::any_of(cells.begin(), cells.end(), [](Cell cell) { return cell != Cell{}; })) {
      return row;
    }
  }
  return 0;
}

void TerminalHost::DrawFrame() {
  dirty_ = false;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &last_frame_);
  if (!renderer_ || !HasConsole()) return;
  if (TakeRedrawRequest()) renderer_->SetTerminalSize(TerminalSize(files_.screen_fd));
  const std::string_view frame = renderer_->Render(grid_, cursor_, shape_);
  if (frame.empty()) return;
  const int text_row = LowestTextRow();
  const int shown_row = text_row == 0 ? 0 : renderer_->TerminalPlace({text_row, 1}).row;
  // Until the frame is written the terminal may show either frame's text.
  SetRestoreRow(std::max(shown_row, shown_text_row_));
  WriteToTerminal(frame);
  SetRestoreRow(shown_row);
  shown_text_row_ = shown_row;
}

void TerminalHost::WriteToTerminal(std::string_view bytes) {
  if (!HasConsole()) return;
  if (WriteFully(files_.screen_fd, AsBytes(bytes), false) == WriteEnd::kFailed) {
    terminal_lost_.store(true);  // the keyboard reader sees the hang-up
  }
}

void TerminalHost::Flush() {
  DrawFrame();
  FlushStdout();
}

// Streams.

void TerminalHost::WriteStdout(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (stdout_length_ == stdout_buffer_.size()) FlushStdout();
    const std::size_t count = std::min(bytes.size(), stdout_buffer_.size() - stdout_length_);
    std::copy_n(bytes.begin(), count,
                stdout_buffer_.begin() + static_cast<std::ptrdiff_t>(stdout_length_));
    stdout_length_ += count;
    bytes = bytes.subspan(count);
  }
}

void TerminalHost::FlushStdout() {
  const std::span<const std::uint8_t> bytes(stdout_buffer_.data(), stdout_length_);
  stdout_length_ = 0;
  if (bytes.empty() || stdout_error_ != 0 || stdout_given_up_) return;
  switch (WriteFully(STDOUT_FILENO, bytes, true)) {
    case WriteEnd::kWritten:
      break;
    case WriteEnd::kGivenUp:
      stdout_given_up_ = true;  // the run ends at the next poll
      break;
    case WriteEnd::kFailed:
      stdout_error_ = errno;
      events_.PostStop(stdout_error_ == EPIPE ? kOutputClosed : kOutputFailure);
      break;
  }
}

StdoutState TerminalHost::Stdout() const {
  if (stdout_error_ == 0) return {};
  return StdoutState{true, stdout_error_ == EPIPE, std::strerror(stdout_error_)};
}

void TerminalHost::WriteStderr(std::string_view text) {
  // Nothing is left to tell a failure of standard error to.
  [[maybe_unused]] const WriteEnd end = WriteFully(STDERR_FILENO, AsBytes(text), false);
}

TerminalHost::WriteEnd TerminalHost::WriteFully(int fd, std::span<const std::uint8_t> bytes,
                                                bool may_give_up) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      if (written == 0) errno = EIO;
      return WriteEnd::kFailed;
    }
    std::array<pollfd, 2> fds = {{{fd, POLLOUT, 0}, {wake_read_fd_, POLLIN, 0}}};
    const nfds_t count = may_give_up && wake_read_fd_ >= 0 ? 2 : 1;
    if (poll(fds.data(), count, -1) < 0 && errno != EINTR) return WriteEnd::kFailed;
    if (count == 2 && fds[1].revents != 0) {
      DrainWake();
      if (events_.Stopping()) return WriteEnd::kGivenUp;
    }
  }
  return WriteEnd::kWritten;
}

// Waiting.

void TerminalHost::DrainWake() const {
  std::array<char, kReadChunk> bytes{};
  while (read(wake_read_fd_, bytes.data(), bytes.size()) > 0) {
  }
}

void TerminalHost::WakeProgram() const {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(wake_write_fd_, &byte, 1);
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

void TerminalHost::SetRate(int per_second) {
  turn_interval_ns_ = per_second > 0 ? kNanosecondsPerSecond / per_second : 0;
}

bool TerminalHost::WaitForTurn() {
  const std::int64_t now = MonotonicNs();
  if (now >= next_turn_ns_) {
    // A run held up (paused, or slower than the rate) does not hurry to
    // catch up afterwards.
    const bool behind = now - next_turn_ns_ > turn_interval_ns_;
    next_turn_ns_ = (behind ? now : next_turn_ns_) + turn_interval_ns_;
    return true;
  }
  if (renderer_ && dirty_ && FrameDue(kFrameIntervalNs)) DrawFrame();
  FlushStdout();
  WaitForWakeNs(next_turn_ns_ - now);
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
  if (files_.stdin_is_console) {
    std::lock_guard lock(queue_mutex_);
    return queue_count_ > 0 || keyboard_ended_.load();
  }
  if (stdin_start_ < stdin_end_ || stdin_ended_) return true;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

Key TerminalHost::ReadKey() {
  if (!files_.stdin_is_console) return ReadStdinByte();
  for (;;) {
    DrainWake();
    Key key;
    if (PopKey(key)) return key;
    if (events_.Attention()) return Key{};  // Kind::kWake
    if (keyboard_ended_.load()) return Key{Key::Kind::kEndOfInput, 0, NamedKey::kNone};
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
    if (!WaitForWake(STDIN_FILENO, -1)) continue;
    const ssize_t count = read(STDIN_FILENO, stdin_buffer_.data(), stdin_buffer_.size());
    if (count > 0) {
      stdin_start_ = 0;
      stdin_end_ = static_cast<std::size_t>(count);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      stdin_ended_ = true;
    }
  }
}

void TerminalHost::DiscardTypeAhead() {
  if (files_.keyboard_fd >= 0) tcflush(files_.keyboard_fd, TCIFLUSH);
  std::lock_guard lock(queue_mutex_);
  queue_count_ = 0;
}

bool TerminalHost::PopKey(Key& key) {
  std::lock_guard lock(queue_mutex_);
  if (queue_count_ == 0) return false;
  key = queue_[queue_head_];
  queue_head_ = (queue_head_ + 1) % queue_.size();
  --queue_count_;
  return true;
}

// The keyboard reader thread.

void TerminalHost::ReaderLoop() {
  std::array<std::uint8_t, kReadChunk> bytes{};
  for (;;) {
    std::array<pollfd, 2> fds = {{{files_.keyboard_fd, POLLIN, 0}, {stop_read_fd_, POLLIN, 0}}};
    const int ready = poll(fds.data(), fds.size(), decoder_.Incomplete() ? kEscapeTimeoutMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return KeyboardGone();
    if (fds[1].revents != 0) return;
    if (ready == 0) {
      decoder_.FlushIncomplete();
      Dispatch();
      continue;
    }
    if ((fds[0].revents & POLLIN) == 0) return KeyboardGone();  // hung up, or not open
    const ssize_t count = read(files_.keyboard_fd, bytes.data(), bytes.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) return KeyboardGone();  // end of file or EIO: the terminal is gone
    FeedKeyboard(std::span(bytes).first(static_cast<std::size_t>(count)));
  }
}

void TerminalHost::KeyboardGone() {
  decoder_.FlushIncomplete();
  Dispatch();
  if (HangUpsIgnored()) {
    // The run goes on without the terminal, and its keyboard reads as ended.
    events_.PostOrdinaryKey();  // a pause can no longer end by a key
    keyboard_ended_.store(true);
  } else {
    // Ends the run as a hang-up does, in the program's own flow: at the next
    // poll, or in the wait where it stands.
    events_.PostStop(kHangUp);
  }
  WakeProgram();
}

void TerminalHost::FeedKeyboard(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    if (byte == kCtrlZ) {
      decoder_.FlushIncomplete();
      Dispatch();
      SuspendJob();
    } else if (byte == kCtrlC || byte == kCtrlS) {
      PostControlKey(byte);
    } else if (byte == kCtrlP && printer_key_) {
      PostPrinterKey();
    } else {
      decoder_.Feed(byte);
      Dispatch();
    }
  }
  decoder_.EndOfRead();
  Dispatch();
}

void TerminalHost::PostControlKey(std::uint8_t byte) {
  decoder_.FlushIncomplete();
  Dispatch();
  if (byte == kCtrlC) {
    events_.PostBreak();  // Ctrl+C stands for Ctrl+Break
  } else {
    events_.PostPauseKey();
  }
  WakeProgram();
}

void TerminalHost::PostPrinterKey() {
  decoder_.FlushIncomplete();
  Dispatch();
  const bool consumed = events_.PostPrinterKey();
  if (!consumed && files_.stdin_is_console) Queue(Key::Named(NamedKey::kCtrlPrintScreen));
  WakeProgram();
}

void TerminalHost::Dispatch() {
  DecodedKey decoded;
  bool woke = false;
  while (decoder_.Next(decoded)) {
    if (decoded.key == Key::Named(NamedKey::kInsert) && events_.PostPauseNeutralKey()) {
      continue;  // consumed, the pause goes on
    }
    if (events_.PostOrdinaryKey()) {
      woke = true;  // it ended a pause
      continue;
    }
    if (decoded.kind == DecodedKey::Kind::kRefused) {
      Bell();
      continue;
    }
    if (!files_.stdin_is_console) continue;  // line input reads standard input
    woke = Queue(decoded.key) || woke;
  }
  if (woke) WakeProgram();
}

bool TerminalHost::Queue(Key key) {
  std::lock_guard lock(queue_mutex_);
  if (queue_count_ == queue_.size()) {
    // The oldest keys are kept; one bell for each run of dropped ones.
    if (!dropping_keys_) Bell();
    dropping_keys_ = true;
    return false;
  }
  dropping_keys_ = false;
  queue_[(queue_head_ + queue_count_) % queue_.size()] = key;
  ++queue_count_;
  return true;
}

}  // namespace digipat
