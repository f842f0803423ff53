// Writes that go on until every byte is out, or give up for a stopping run.
#include "platform/full_writes.hpp"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <optional>

#include "platform/wake_pipe.hpp"

namespace digipat {

namespace {

// The most that a write to a pipe takes at once, and without blocking once
// the pipe polls writable.
constexpr std::size_t kAtomicPipeWrite = PIPE_BUF;

// Waits until `fd` takes bytes again (`writable`), or the wake pipe ends the
// wait; the end of the write when it is not to go on. With a stop already
// pending the write does not wait at all (the wake pipe may have been drained
// for it): what `fd` takes now still goes out, so that a break typed ahead
// loses nothing that was ready to be written, and the rest is given up.
std::optional<WriteEnd> WaitWritable(int fd, const GiveUpWatch* give_up, bool& writable) {
  writable = false;
  const bool may_give_up = give_up != nullptr && give_up->wake_fd >= 0;
  const bool stopping = may_give_up && give_up->events.Stopping();
  std::array<pollfd, 2> fds = {
      {{fd, POLLOUT, 0}, {may_give_up ? give_up->wake_fd : -1, POLLIN, 0}}};
  const nfds_t count = may_give_up ? 2 : 1;
  const int ready = poll(fds.data(), count, stopping ? 0 : -1);
  if (ready < 0) return errno == EINTR ? std::nullopt : std::optional(WriteEnd::kFailed);
  if (stopping) {
    writable = fds[0].revents != 0;
    return writable ? std::nullopt : std::optional(WriteEnd::kGivenUp);
  }
  if (may_give_up && fds[1].revents != 0) {
    DrainPipe(give_up->wake_fd);
    if (give_up->events.Stopping()) return WriteEnd::kGivenUp;
  }
  writable = fds[0].revents != 0;  // also a hang-up or an error, which the write reports
  return std::nullopt;
}

// The bytes after a write of `written` of them; nothing (errno set) when the
// write failed. An interrupted or refused write leaves them all.
std::optional<std::span<const std::uint8_t>> AfterWrite(std::span<const std::uint8_t> bytes,
                                                        ssize_t written) {
  if (written > 0) return bytes.subspan(static_cast<std::size_t>(written));
  if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return bytes;
  if (written == 0) errno = EIO;
  return std::nullopt;
}

int ElapsedMs(const timespec& since) noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - since.tv_sec) * 1000 +
                          (now.tv_nsec - since.tv_nsec) / 1'000'000);
}

// The loop of WriteFully, each write made by `write_once`.
template <typename WriteOnce>
WriteEnd WriteAll(int fd, std::span<const std::uint8_t> bytes, const GiveUpWatch* give_up,
                  WriteOnce write_once) {
  while (!bytes.empty()) {
    const ssize_t written = write_once(bytes);
    const std::optional<std::span<const std::uint8_t>> rest = AfterWrite(bytes, written);
    if (!rest) return WriteEnd::kFailed;
    bytes = *rest;
    if (written >= 0 || errno == EINTR) continue;
    bool writable = false;
    if (const std::optional<WriteEnd> end = WaitWritable(fd, give_up, writable)) return *end;
  }
  return WriteEnd::kWritten;
}

}  // namespace

WriteEnd WriteFully(int fd, std::span<const std::uint8_t> bytes, const GiveUpWatch* give_up) {
  return WriteAll(fd, bytes, give_up, [fd](std::span<const std::uint8_t> rest) {
    return write(fd, rest.data(), rest.size());
  });
}

WriteEnd WriteFullyCounted(int fd, std::span<const std::uint8_t> bytes, const GiveUpWatch* give_up,
                           WriteCounter& counter) {
  return WriteAll(fd, bytes, give_up, [fd, &counter](std::span<const std::uint8_t> rest) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    const ssize_t written = write(fd, rest.data(), rest.size());
    const int error = errno;
    if (written > 0) counter.Wrote(static_cast<std::size_t>(written));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
  });
}

WriteEnd WriteInherited(int fd, std::span<const std::uint8_t> bytes, const GiveUpWatch& give_up) {
  while (!bytes.empty()) {
    bool writable = false;
    if (const std::optional<WriteEnd> end = WaitWritable(fd, &give_up, writable)) return *end;
    if (!writable) continue;
    const std::size_t piece = std::min(bytes.size(), kAtomicPipeWrite);
    const std::optional<std::span<const std::uint8_t>> rest =
        AfterWrite(bytes, write(fd, bytes.data(), piece));
    if (!rest) return WriteEnd::kFailed;
    bytes = *rest;
  }
  return WriteEnd::kWritten;
}

void WriteWithinDeadline(int fd, std::span<const char> bytes, int deadline_ms) noexcept {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (!bytes.empty()) {
    const int left_ms = deadline_ms - ElapsedMs(start);
    if (left_ms <= 0) return;
    pollfd output{fd, POLLOUT, 0};
    const int ready = poll(&output, 1, left_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (written <= 0) return;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void WriteByteIfRoom(int fd, std::uint8_t byte) {
  pollfd output{fd, POLLOUT, 0};
  if (poll(&output, 1, 0) <= 0 || (output.revents & POLLOUT) == 0) return;
  [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);
}

}  // namespace digipat
