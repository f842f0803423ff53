// The host's standard streams: output gathered and written, input read in blocks, errors told.
#include "platform/host_streams.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console_files.hpp"
#include "platform/full_writes.hpp"
#include "platform/wake_pipe.hpp"
#include "runtime/error_code.hpp"

namespace digipat {

// Moves bytes between the program and its standard streams. Output passes through the stream
// terminal into the buffer, which is written out by WriteOutput; an errno kept there is what State
// reports. Input comes in blocks: Fill makes one read, and Take hands the block out byte by byte.
HostStdout::HostStdout(KeyEvents& events, const HostWaits& waits, bool stdout_is_console)
    : events_(events), waits_(waits), stream_terminal_(buffer_, stdout_is_console) {}

bool HostStdout::WriteOutput(std::span<const std::uint8_t> bytes) {
  switch (WriteInherited(STDOUT_FILENO, bytes, GiveUpWatch{waits_.ReadFd(), events_})) {
    case WriteEnd::kWritten:
      return true;
    case WriteEnd::kGivenUp:
      return false;  // the run ends at the next poll
    case WriteEnd::kFailed:
      // Saved before PostStop, since a later call may change errno; a nonzero value is also what
      // tells State of the failure.
      stdout_error_ = errno;
      events_.PostStop(stdout_error_ == EPIPE ? kOutputClosed : kOutputFailure);
      return false;
  }
  return false;
}

StdoutState HostStdout::State() const {
  if (stdout_error_ == 0) return {};
  return StdoutState{true, stdout_error_ == EPIPE, std::strerror(stdout_error_)};
}

void WriteHostStderr(std::string_view text) {
  // Nothing is left to tell a failure of standard error to.
  [[maybe_unused]] const WriteEnd end = WriteFully(STDERR_FILENO, AsBytes(text));
}

HostStdin::HostStdin(bool stdin_is_console) {
  if (!stdin_is_console && isatty(STDIN_FILENO) != 0) {
    opened_stdin_fd_ = OpenTerminalAnew(STDIN_FILENO);
  }
  stdin_fd_ = opened_stdin_fd_ >= 0 ? opened_stdin_fd_ : STDIN_FILENO;
}

void HostStdin::Close() { CloseIfOpen(opened_stdin_fd_); }

bool HostStdin::KeyWaiting() const {
  if (Ready()) return true;
  pollfd input{stdin_fd_, POLLIN, 0};
  // A hang-up or an error counts as well, since poll reports both unasked.
  return poll(&input, 1, 0) > 0;
}

Key HostStdin::Take() {
  if (stdin_start_ < stdin_end_) return Key::Character(stdin_buffer_[stdin_start_++]);
  return Key{Key::Kind::kEndOfInput, 0, NamedKey::kNone};
}

void HostStdin::Fill() {
  const ssize_t count = read(stdin_fd_, stdin_buffer_.data(), stdin_buffer_.size());
  // Overwrites the block from its start, so the old bytes must be used up first: a read of 5 sets
  // 0 and 5, good for five Takes.
  if (count > 0) {
    stdin_start_ = 0;
    stdin_end_ = static_cast<std::size_t>(count);
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    // EINTR and EAGAIN leave the state alone, so the read can be tried again.
    stdin_ended_ = true;
  }
}

}  // namespace digipat
