// The host's wake pipe and the waits on it: for a key, a key event or a deadline.
#pragma once

#include <cstdint>

namespace digipat {

// The pipe that the signal handlers and the keyboard reader write to, to wake
// the program's thread where it waits.
class HostWaits {
 public:
  HostWaits() = default;
  ~HostWaits() { Close(); }
  HostWaits(const HostWaits&) = delete;
  HostWaits& operator=(const HostWaits&) = delete;

  // Makes the pipe; false, with errno set, when it cannot be made.
  bool Open();
  void Close();
  int ReadFd() const { return wake_read_fd_; }  // -1 before Open
  int WriteFd() const { return wake_write_fd_; }

  // Waits for the wake pipe (and `extra_fd` when >= 0); returns true when
  // `extra_fd` is readable. A negative timeout waits without limit.
  bool WaitForWake(int extra_fd, int timeout_ms) const;
  // Waits for the wake pipe at most `timeout_ns`, to the nanosecond.
  void WaitForWakeNs(std::int64_t timeout_ns) const;
  // Empties the pipe, and follows the terminal's foreground.
  void DrainWake() const;

 private:
  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;
};

}  // namespace digipat
