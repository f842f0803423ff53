// Closed standard descriptors opened on /dev/null; the start-up failure report.
#include "platform/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace digipat {

std::string OpenClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int mode = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
    // The lower descriptors are open by now, so this one takes the number.
    const int opened = open("/dev/null", mode | O_CLOEXEC);
    if (opened < 0) return DescribeFailure("/dev/null", errno);
    if (opened != fd) {
      dup3(opened, fd, O_CLOEXEC);
      close(opened);
    }
  }
  return {};
}

namespace {

bool WriteAll(int fd, std::string_view rest) {
  while (!rest.empty()) {
    const ssize_t written = write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void ReportStartupFailure(std::string_view what) {
  std::string line = "digipat: ";
  line += what;
  line += '\n';
  WriteAll(STDERR_FILENO, line);
}

bool WriteStandardOutput(std::string_view text) { return WriteAll(STDOUT_FILENO, text); }

std::string DescribeFailure(std::string_view what, int error) {
  std::string text(what);
  text += ": ";
  text += std::strerror(error);
  return text;
}

}  // namespace digipat
