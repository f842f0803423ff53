// Pipes that wake a waiting thread: made, posted to, drained and closed.
#include "platform/wake_pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>

namespace digipat {

namespace {

constexpr std::size_t kDrainChunk = 256;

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
  fd = -1;
}

void PostByte(int fd) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);
}

void DrainPipe(int fd) {
  std::array<char, kDrainChunk> bytes{};
  while (read(fd, bytes.data(), bytes.size()) > 0) {
  }
}

}  // namespace digipat
