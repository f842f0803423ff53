// ShellSession: an interactive job-control shell on a pseudo-terminal, driving the program.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_session.hpp"
#include "support/vterm_screen.hpp"

namespace digipat::testing {

// What the shell shows as its prompt: nothing else writes it.
inline constexpr std::string_view kShellPrompt = "<ready> ";

// bash, interactive and with job control, as the session leader of a
// pseudo-terminal whose output feeds a terminal emulator. The program is in
// its environment as $DIGIPAT. The destructor kills every process of the
// session.
class ShellSession {
 public:
  using Clock = std::chrono::steady_clock;

  ShellSession() : vt_(25, 80) {
    signal(SIGPIPE, SIG_IGN);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      no_pseudo_terminal_ = true;
      return;
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    environment_ = {"PS1=" + std::string(kShellPrompt),
                    "PS2=",
                    "HISTFILE=",
                    "TERM=xterm-256color",
                    "LANG=C.UTF-8",
                    "HOME=/tmp",
                    "PATH=/usr/local/bin:/usr/bin:/bin",
                    std::string("DIGIPAT=") + kProgramPath};
    std::vector<char*> environment;
    for (std::string& entry : environment_) environment.push_back(entry.data());
    environment.push_back(nullptr);
    shell_ = fork();
    if (shell_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
      close_range(3, ~0U, 0);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        signal(signal_number, SIG_DFL);
      }
      const std::array<const char*, 5> arguments = {"bash", "--norc", "--noprofile", "-i", nullptr};
      execve("/bin/bash", const_cast<char* const*>(arguments.data()), environment.data());
      _exit(127);
    }
  }

  ~ShellSession() {
    if (shell_ <= 0) return;
    for (const pid_t pid : SessionProcesses()) {
      kill(pid, SIGKILL);
    }
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
    close(master_);
    close(slave_);
  }
  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;

  bool Started() const { return shell_ > 0; }
  // No pseudo-terminal opened for the shell.
  bool NoPseudoTerminal() const { return no_pseudo_terminal_; }

  void Type(std::string_view keys) const {
    while (!keys.empty()) {
      const ssize_t n = write(master_, keys.data(), keys.size());
      if (n <= 0) return;
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // How many prompts the shell has shown so far.
  std::size_t Prompts() const { return Count(output_, kShellPrompt); }
  // Waits for the prompt after `count` earlier ones, then types `command`
  // and Enter.
  bool Command(std::string_view command, std::size_t prompts_before) {
    if (!WaitForPrompt(prompts_before + 1)) return false;
    Type(command);
    Type("\r");
    return true;
  }
  bool WaitForPrompt(std::size_t count,
                     std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    return WaitFor([&] { return Prompts() >= count; }, deadline);
  }

  bool WaitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    const auto end = Clock::now() + deadline;
    while (!condition()) {
      if (Clock::now() >= end) return false;
      Pump(10);
    }
    return true;
  }
  bool WaitForText(std::string_view text, std::size_t from = 0,
                   std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    return WaitFor([&] { return Since(from).find(text) != std::string_view::npos; }, deadline);
  }

  void Pump(int timeout_ms) {
    pollfd master{master_, POLLIN, 0};
    if (poll(&master, 1, timeout_ms) <= 0) return;
    std::array<char, 65536> buffer{};
    for (;;) {
      const ssize_t n = read(master_, buffer.data(), buffer.size());
      if (n <= 0) break;
      const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
      output_ += bytes;
      vt_.Feed(bytes);
    }
    const std::string replies = vt_.TakeOutput();
    if (!replies.empty()) Type(replies);
  }

  std::size_t Mark() const { return output_.size(); }
  std::string_view Since(std::size_t mark) const {
    return std::string_view(output_).substr(std::min(mark, output_.size()));
  }
  const std::string& Output() const { return output_; }
  const VtScreen& Screen() const { return vt_; }

  // The program's raw mode: no line editing and no signals from keys (the
  // shell's line editor keeps the signals).
  bool TerminalRaw() const {
    termios now{};
    return tcgetattr(slave_, &now) == 0 && (now.c_lflag & (ICANON | ISIG)) == 0;
  }

  // The one process of the session whose command name is `name`.
  std::optional<pid_t> FindProcess(std::string_view name) const {
    for (const pid_t pid : SessionProcesses()) {
      if (StatField(pid, 0) == name) return pid;
    }
    return std::nullopt;
  }
  // The state letter of /proc/PID/stat ('T': stopped); '?' when it is gone.
  static char ProcessState(pid_t pid) {
    const std::string state = StatField(pid, 1);
    return state.empty() ? '?' : state[0];
  }

 private:
  // Field `index` after the command name (0: the name itself) of /proc/PID/stat.
  static std::string StatField(pid_t pid, int index) {
    // Read with read(2): a process that ends meanwhile makes the read fail
    // (ESRCH), which a stream would throw for.
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::array<char, 1024> bytes{};
    const ssize_t count = read(fd, bytes.data(), bytes.size());
    close(fd);
    if (count <= 0) return {};
    const std::string text(bytes.data(), static_cast<std::size_t>(count));
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return {};
    if (index == 0) return text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 1));
    std::string field;
    for (int i = 0; i < index; ++i) rest >> field;
    return field;
  }

  std::vector<pid_t> SessionProcesses() const {
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return pids;
    while (const dirent* entry = readdir(proc)) {
      const auto pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid > 0 && pid != shell_ && getsid(pid) == shell_) pids.push_back(pid);
    }
    closedir(proc);
    return pids;
  }

  VtScreen vt_;
  int master_ = -1;
  int slave_ = -1;
  pid_t shell_ = -1;
  bool no_pseudo_terminal_ = false;
  std::vector<std::string> environment_;
  std::string output_;
};

}  // namespace digipat::testing
