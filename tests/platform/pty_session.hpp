/*
 * Launches a program as a child process and gathers its output, either on a pseudo-terminal or
 * through plain pipes. On the terminal path the constructor forks the child, and Pump then moves
 * the bytes: terminal output goes into a log and the emulator, piped output into its own string,
 * and emulator replies back to the child. The waiting methods are loops around Pump, so the screen
 * and the collected text advance only while one of them or Pump itself is being called. The
 * headless path is one blocking call that feeds the input, drains both outputs and reaps the
 * child.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vterm_screen.hpp"

namespace digipat::testing {

// With both flags false the program has the terminal on all three streams; standard error stays on
// the terminal either way.
struct PtyStreams {
  bool stdin_pipe = false;   // standard input from a pipe (Feed, EndInput)
  bool stdout_pipe = false;  // standard output to a pipe (StdoutText)
};

// A program run on a pseudo-terminal whose output feeds a terminal emulator;
// the emulator's replies go back to the program as input.
class PtySession {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PtySession(const char* path, PtyStreams streams = PtyStreams(), int rows = 25,
                      int columns = 80)
      : vt_(rows, columns) {
    // A failure here or in openpty returns with child_ still -1, which is how Started reports it.
    if (streams.stdin_pipe && pipe(stdin_pipe_) != 0) return;
    if (streams.stdout_pipe && pipe(stdout_pipe_) != 0) return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    // Taken before the fork, so the program cannot have changed the settings yet.
    tcgetattr(slave_, &before_);
    child_ = fork();
    if (child_ == 0) {
      // Only a session leader without a controlling terminal can acquire one, so setsid has to
      // come before TIOCSCTTY.
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(streams.stdin_pipe ? stdin_pipe_[0] : slave_, STDIN_FILENO);
      dup2(streams.stdout_pipe ? stdout_pipe_[1] : slave_, STDOUT_FILENO);
      dup2(slave_, STDERR_FILENO);
      // The child must drop its copy of the input pipe's write end, or it would never see end of
      // file. The comparison skips unused pipes (-1) and descriptors that now serve as standard
      // streams.
      for (int fd : {stdin_pipe_[0], stdin_pipe_[1], stdout_pipe_[0], stdout_pipe_[1]}) {
        if (fd > STDERR_FILENO) close(fd);
      }
      close(master_);
      if (slave_ > STDERR_FILENO) close(slave_);
      // LC_ALL would override LANG, so it is removed as well.
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      execl(path, path, static_cast<char*>(nullptr));
      _exit(127);
    }
    // Pump reads until nothing is left; on a blocking descriptor its last read would hang.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    CloseFd(stdin_pipe_[0]);
    CloseFd(stdout_pipe_[1]);
    if (stdout_pipe_[0] >= 0) fcntl(stdout_pipe_[0], F_SETFL, O_NONBLOCK);
  }

  // Bytes for a piped standard input, and its end.
  void Feed(std::string_view bytes) {
    [[maybe_unused]] const ssize_t n = write(stdin_pipe_[1], bytes.data(), bytes.size());
  }
  // The program sees end of file once it has read what was fed.
  void EndInput() { CloseFd(stdin_pipe_[1]); }
  const std::string& StdoutText() const { return stdout_; }

  ~PtySession() {
    // A set status_ means the child is already reaped and its pid may belong to another process.
    if (child_ > 0 && !status_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    for (int& fd : stdin_pipe_) CloseFd(fd);
    for (int& fd : stdout_pipe_) CloseFd(fd);
  }

  bool Started() const { return child_ > 0; }

  void Type(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads what the program wrote for up to `timeout_ms`; true if anything came.
  bool Pump(int timeout_ms) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {stdout_pipe_[0], POLLIN, 0}};
    if (poll(fds, stdout_pipe_[0] >= 0 ? 2 : 1, timeout_ms) <= 0) return false;
    char buffer[8192];
    bool any = false;
    while (stdout_pipe_[0] >= 0) {
      const ssize_t n = read(stdout_pipe_[0], buffer, sizeof buffer);
      if (n <= 0) break;
      stdout_.append(buffer, static_cast<std::size_t>(n));
    }
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      // Only terminal output counts: bytes from the stdout pipe alone leave the result false, so
      // WaitForQuiet measures the terminal's silence.
      any = true;
      output_.append(buffer, static_cast<std::size_t>(n));
      vt_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // A program that queries the terminal waits for these answers.
    const std::string replies = vt_.TakeOutput();
    if (!replies.empty()) Type(replies);
    return any;
  }

  // Pumps until `condition` holds or the deadline passes.
  bool WaitFor(const std::function<bool(const VtScreen&)>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = Clock::now() + deadline;
    // Tested before the deadline, so a condition that already holds succeeds even with a deadline
    // of zero.
    while (!condition(vt_)) {
      if (Clock::now() >= end) return false;
      Pump(50);
    }
    return true;
  }

  // Pumps until the program has written nothing for `quiet`.
  bool WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    // Silence counts from the call itself. With `quiet` at 100 ms and the last output 30 ms in,
    // the wait ends about 130 ms in.
    auto last = Clock::now();
    while (Clock::now() < end) {
      if (Pump(10)) last = Clock::now();
      if (Clock::now() - last >= quiet) return true;
    }
    return false;
  }

  // The exit status (128 + n when killed by signal n), or nothing at the deadline.
  std::optional<int> WaitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = Clock::now() + deadline;
    while (!status_ && Clock::now() < end) {
      // Draining in every round keeps the program from blocking on a full terminal buffer before
      // it can exit.
      Pump(20);
      int raw = 0;
      if (waitpid(child_, &raw, WNOHANG) == child_) {
        // Exit code 3 gives 3; death by SIGKILL (9) gives 137.
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
    }
    // Collects what was written between the last round and the exit.
    Pump(0);
    return status_;
  }

  // Reads through the slave side, which the session keeps open, so it also works after the program
  // has ended.
  bool TermiosAsBefore() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
           now.c_cflag == before_.c_cflag && now.c_lflag == before_.c_lflag &&
           std::memcmp(now.c_cc, before_.c_cc, sizeof now.c_cc) == 0;
  }
  termios CurrentTermios() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }

  // The kernel sends SIGWINCH to the foreground process group when the size changes. The emulator
  // keeps its own dimensions.
  void Resize(int rows, int columns) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void Signal(int signal_number) const { kill(child_, signal_number); }

  const VtScreen& Screen() const { return vt_; }
  const std::string& Output() const { return output_; }

 private:
  // Resetting to -1 makes a second close, such as the destructor's, do nothing.
  static void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }

  VtScreen vt_;
  int stdin_pipe_[2] = {-1, -1};
  int stdout_pipe_[2] = {-1, -1};
  std::string stdout_;
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  termios before_{};
  std::optional<int> status_;
  std::string output_;
};

// A run with no terminal at all: standard input and output are pipes.
struct HeadlessResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline HeadlessResult RunHeadless(const char* path, std::string_view input) {
  HeadlessResult result;
  int in[2];
  int out[2];
  int err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal: /dev/tty does not open
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  // While the parent held these write ends, the reads below would never report end of file.
  close(out[1]);
  close(err[1]);
  [[maybe_unused]] const ssize_t n = write(in[1], input.data(), input.size());
  close(in[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  char buffer[65536];
  for (int open_count = 2; open_count > 0;) {
    if (poll(fds, 2, 60000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished stream drops out while the other is
        // still read.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return result;
}

inline bool RowStartsWith(const VtScreen& vt, int row, std::string_view text) {
  return vt.RowText(row).starts_with(text);
}

// Rows count from 1, and the topmost match wins.
inline std::optional<int> FindRow(const VtScreen& vt, std::string_view text) {
  for (int row = 1; row <= vt.Rows(); ++row) {
    if (vt.RowText(row).find(text) != std::string::npos) return row;
  }
  return std::nullopt;
}

}  // namespace digipat::testing
