// ProcessRun: the built program run as a process of its own, redirected or on a pseudo-terminal.
#include "program_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

namespace digipat::bench {
namespace {

constexpr auto kDeadline = std::chrono::seconds(120);
// The end of the seed question: the program is in raw mode by then, so the
// answer is neither echoed nor edited by the line discipline.
constexpr std::string_view kQuestionEnd = "32767)";

double CpuSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Waits for the child and takes its status and CPU time.
void Reap(pid_t child, ProcessRun& run) {
  int raw = 0;
  rusage usage{};
  if (wait4(child, &raw, 0, &usage) != child) return;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.cpu_seconds = CpuSeconds(usage);
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

[[noreturn]] void Exec(const char* program) {
  execl(program, program, static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

ProcessRun RunRedirected(const char* program, std::string_view input) {
  ProcessRun run;
  std::array<int, 2> in{-1, -1};
  if (pipe(in.data()) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal: /dev/tty does not open
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(in[0], STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    close(in[0]);
    close(in[1]);
    close(null_fd);
    Exec(program);
  }
  close(in[0]);
  WriteAll(in[1], input);
  close(in[1]);
  if (child > 0) Reap(child, run);
  return run;
}

ProcessRun RunOnTerminal(const char* program, std::string_view typed, int rows, int columns) {
  ProcessRun run;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) dup2(slave, fd);
    close(master);
    if (slave > STDERR_FILENO) close(slave);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    Exec(program);
  }
  close(slave);
  if (child < 0) {
    close(master);
    return run;
  }

  std::string seen;
  bool answered = false;
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  std::array<char, 8192> buffer{};
  while (std::chrono::steady_clock::now() < end) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    const ssize_t n = read(master, buffer.data(), buffer.size());
    if (n <= 0) break;  // every copy of the slave side is closed: the program has ended
    run.terminal_bytes += static_cast<std::size_t>(n);
    if (!answered) {
      seen.append(buffer.data(), static_cast<std::size_t>(n));
      if (seen.find(kQuestionEnd) != std::string::npos) {
        WriteAll(master, typed);
        answered = true;
      }
    }
  }
  if (std::chrono::steady_clock::now() >= end) kill(child, SIGKILL);
  Reap(child, run);
  close(master);
  return run;
}

}  // namespace digipat::bench
