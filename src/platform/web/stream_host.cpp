// StreamHost: the ConsoleHost of a run with redirected standard streams under node.
#include "platform/web/stream_host.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace digipat {

namespace {

// Writes every byte unless the descriptor fails; returns false with errno set.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool StreamHost::WriteOutput(std::span<const std::uint8_t> bytes) {
  if (WriteAll(STDOUT_FILENO, bytes)) return true;
  stdout_error_ = errno;
  events_.PostStop(stdout_error_ == EPIPE ? kOutputClosed : kOutputFailure);
  return false;
}

StdoutState StreamHost::Stdout() const {
  if (stdout_error_ == 0) return {};
  return StdoutState{true, stdout_error_ == EPIPE, std::strerror(stdout_error_)};
}

void StreamHost::WriteStderr(std::string_view text) {
  // Nothing is left to tell a failure of standard error to.
  [[maybe_unused]] const bool written = WriteAll(
      STDERR_FILENO, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Key StreamHost::ReadKey() {
  if (stdin_start_ == stdin_end_ && !stdin_ended_) {
    Flush();  // what the program has written so far goes out before it waits
    if (events_.Attention()) return Key{};  // Kind::kWake: the flush lost standard output
    FillStdinBuffer();
  }
  if (stdin_start_ < stdin_end_) return Key::Character(stdin_buffer_[stdin_start_++]);
  return Key{Key::Kind::kEndOfInput, 0, NamedKey::kNone};
}

void StreamHost::FillStdinBuffer() {
  for (;;) {
    const ssize_t count = read(STDIN_FILENO, stdin_buffer_.data(), stdin_buffer_.size());
    if (count > 0) {
      stdin_start_ = 0;
      stdin_end_ = static_cast<std::size_t>(count);
      return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    stdin_ended_ = true;
    return;
  }
}

}  // namespace digipat
