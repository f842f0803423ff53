// The host's wake pipe and the waits on it: for a key, a key event or a deadline.
#include "platform/host_waits.hpp"

#include <poll.h>

#include <array>
#include <ctime>

#include "platform/signal_policy.hpp"
#include "platform/wake_pipe.hpp"
#include "terminal/turn_schedule.hpp"

namespace digipat {

bool HostWaits::Open() { return MakePipe(wake_read_fd_, wake_write_fd_); }

void HostWaits::Close() {
  CloseIfOpen(wake_read_fd_);
  CloseIfOpen(wake_write_fd_);
}

void HostWaits::DrainWake() const {
  DrainPipe(wake_read_fd_);
  // The keyboard reader wakes the program when a job that waits for the
  // terminal has its foreground again.
  FollowForeground();
}

bool HostWaits::WaitForWake(int extra_fd, int timeout_ms) const {
  std::array<pollfd, 2> fds = {{{wake_read_fd_, POLLIN, 0}, {extra_fd, POLLIN, 0}}};
  const nfds_t count = extra_fd >= 0 ? 2 : 1;
  if (poll(fds.data(), count, timeout_ms) <= 0) return false;
  return extra_fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void HostWaits::WaitForWakeNs(std::int64_t timeout_ns) const {
  pollfd wake{wake_read_fd_, POLLIN, 0};
  const timespec timeout{static_cast<time_t>(timeout_ns / kNanosecondsPerSecond),
                         static_cast<long>(timeout_ns % kNanosecondsPerSecond)};
  ppoll(&wake, 1, &timeout, nullptr);
}

}  // namespace digipat
