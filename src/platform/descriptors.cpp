// Pipes that wake a waiting thread, and writes that go on until every byte is out.
#include "platform/descriptors.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>

namespace digipat {

namespace {

constexpr std::size_t kDrainChunk = 256;

// Waits until `fd` takes bytes again; the end of the write when it is not to
// go on.
std::optional<WriteEnd> WaitWritable(int fd, const GiveUpWatch* give_up) {
  // A watch whose wake_fd is still -1 counts as no watch, so the wait is then for `fd` alone.
  const bool may_give_up = give_up != nullptr && give_up->wake_fd >= 0;
  std::array<pollfd, 2> fds = {
      {{fd, POLLOUT, 0}, {may_give_up ? give_up->wake_fd : -1, POLLIN, 0}}};
  const nfds_t count = may_give_up ? 2 : 1;
  // An interrupted poll leaves both revents at zero and falls through to nullopt, so the caller
  // just tries its write again.
  if (poll(fds.data(), count, -1) < 0 && errno != EINTR) return WriteEnd::kFailed;
  // Drained even when no stop is pending: a byte left in the pipe would make each later poll
  // return at once.
  if (may_give_up && fds[1].revents != 0) {
    DrainPipe(give_up->wake_fd);
    if (give_up->events.Stopping()) return WriteEnd::kGivenUp;
  }
  return std::nullopt;
}

}  // namespace

bool MakePipe(int& read_fd, int& write_fd) {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return false;
  read_fd = fds[0];
  write_fd = fds[1];
  return true;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  // With -1 stored, a second call on the same variable closes nothing.
  fd = -1;
}

void PostByte(int fd) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);
}

void DrainPipe(int fd) {
  std::array<char, kDrainChunk> bytes{};
  // Ends on the -1 of an empty non-blocking pipe or the 0 of a closed one; 300 waiting bytes take
  // reads of 256 and 44, then the one that ends it.
  while (read(fd, bytes.data(), bytes.size()) > 0) {
  }
}

WriteEnd WriteFully(int fd, std::span<const std::uint8_t> bytes, const GiveUpWatch* give_up) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      // A write that returns 0 sets no errno, so one is supplied for the caller.
      if (written == 0) errno = EIO;
      return WriteEnd::kFailed;
    }
    if (const std::optional<WriteEnd> end = WaitWritable(fd, give_up)) return *end;
  }
  return WriteEnd::kWritten;
}

}  // namespace digipat
